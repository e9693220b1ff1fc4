// A static server for the browser build.
//   node tools/web/serve.mjs --root DIR [--port N] [--host ADDR]
// Loopback unless another address is given. Port 0 picks a free one; the
// address is printed as "serving http://HOST:PORT/".
// The code, the page and the data go compressed to a browser that takes it,
// as any web host sends them: Brotli where the browser takes it (the wasm
// comes to about a quarter of its size), else gzip (about a third);
// pictures, sounds and the font are compressed already and go as they are.
// Every answer carries validators (ETag, Last-Modified), and a request that
// holds the current ones (If-None-Match, If-Modified-Since) is answered 304
// with no body, so an update fetches only the files that changed.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { join, normalize, extname, sep } from "node:path";
import { gzipSync, brotliCompressSync, constants as zlib } from "node:zlib";

const compressible = new Set([".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".wasm", ".data", ".txt"]);
const packedFiles = new Map();  // "encoding file" -> { mtimeMs, body }
const packers = {
    br: (body) => brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } }),
    gzip: (body) => gzipSync(body, { level: 9 }),
};

async function packedOf(encoding, file, body) {
    const { mtimeMs } = await stat(file);
    const key = `${encoding} ${file}`;
    const kept = packedFiles.get(key);
    if (kept && kept.mtimeMs === mtimeMs) return kept.body;
    const packed = packers[encoding](body);
    packedFiles.set(key, { mtimeMs, body: packed });
    return packed;
}

// The encoding to send: Brotli, else gzip, where the browser takes it.
function encodingFor(req, file) {
    if (!compressible.has(extname(file))) return "";
    const accepted = req.headers["accept-encoding"] || "";
    return /\bbr\b/.test(accepted) ? "br" : /\bgzip\b/.test(accepted) ? "gzip" : "";
}

// ---- validators ----

// The file's tag, from its size and time of change; each compressed form is
// another representation, with a tag of its own.
function validatorsOf(info, encoding) {
    const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? `-${encoding}` : ""}"`;
    return { "ETag": tag, "Last-Modified": new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString() };
}

// Whether the request's conditions say it holds this very representation.
// If-None-Match, when sent, decides alone; If-Modified-Since is for a
// client without a tag.
function notModified(req, validators) {
    const match = req.headers["if-none-match"];
    if (match !== undefined) {
        const bare = (t) => t.trim().replace(/^W\//, "");
        return match.trim() === "*" || match.split(",").some((t) => bare(t) === validators.ETag);
    }
    const since = Date.parse(req.headers["if-modified-since"] ?? "");
    return !Number.isNaN(since) && Date.parse(validators["Last-Modified"]) <= since;
}

const types = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
    ".json": "application/json", ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm", ".data": "application/octet-stream",
    ".png": "image/png", ".webp": "image/webp", ".woff2": "font/woff2",
    ".ogg": "audio/ogg", ".wav": "audio/wav", ".txt": "text/plain; charset=utf-8",
};

export function startServer({ root, port = 8080, host = "127.0.0.1" }) {
    const base = normalize(root + sep);
    const server = createServer(async (req, res) => {
        try {
            const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
            let file = normalize(join(base, path));
            if (!file.startsWith(base)) throw new Error("outside");
            if ((await stat(file)).isDirectory()) file = join(file, "index.html");
            const info = await stat(file);
            const encoding = encodingFor(req, file);
            const validators = validatorsOf(info, encoding);
            const headers = {
                "Content-Type": types[extname(file)] || "application/octet-stream",
                "Cache-Control": "no-cache",
                "Vary": "Accept-Encoding",
                ...validators,
            };
            if (notModified(req, validators)) {
                res.writeHead(304, headers);
                res.end();
                return;
            }
            let body = await readFile(file);
            if (encoding) {
                body = await packedOf(encoding, file, body);
                headers["Content-Encoding"] = encoding;
            }
            headers["Content-Length"] = body.length;
            res.writeHead(200, headers);
            res.end(req.method === "HEAD" ? undefined : body);
        } catch {
            res.writeHead(404, { "Content-Type": "text/plain" });
            res.end("not found\n");
        }
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, host, () => resolve(server));
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const args = process.argv.slice(2);
    const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
    const host = opt("--host", "127.0.0.1");
    const server = await startServer({ root: opt("--root", "build/web"), port: Number(opt("--port", "8080")), host });
    const shown = host.includes(":") ? `[${host}]` : host;
    console.log(`serving http://${shown}:${server.address().port}/`);
}
