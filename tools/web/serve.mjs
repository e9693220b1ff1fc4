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
// Only regular files inside the folder are served: a link is followed only
// where it stays inside, and a device, a FIFO or a socket is never opened. It
// serves at most `maxConnections` at once, and a request must arrive whole
// within `requestTimeout` ms (its headers within `headersTimeout`): a client
// that dawdles or opens connection after connection takes no more than that.
import { createServer } from "node:http";
import { constants, realpathSync } from "node:fs";
import { lstat, open, readFile, realpath, stat } from "node:fs/promises";
import { join, normalize, extname, sep } from "node:path";
import { gzipSync, brotliCompressSync, constants as zlib } from "node:zlib";

const compressible = new Set([".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".wasm", ".data", ".txt"]);
const packedFiles = new Map();  // "encoding file" -> { mtimeMs, body }
const packers = {
    br: (body) => brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } }),
    gzip: (body) => gzipSync(body, { level: 9 }),
};

// The build leaves FILE.br beside each file the first line needs, packed at
// Brotli's best (which takes a second or more for the code): taken when it
// is as new as the file; anything else is packed at the first request.
async function packedOf(encoding, file, body) {
    const { mtimeMs } = await stat(file);
    const key = `${encoding} ${file}`;
    const kept = packedFiles.get(key);
    if (kept && kept.mtimeMs === mtimeMs) return kept.body;
    if (encoding === "br") {
        try {
            // Not followed if a link: only a regular file beside it is taken.
            const ready = await lstat(`${file}.br`);
            if (ready.isFile() && ready.mtimeMs >= mtimeMs) {
                const packed = await readFile(`${file}.br`);
                packedFiles.set(key, { mtimeMs, body: packed });
                return packed;
            }
        } catch { /* none: packed here */ }
    }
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

// The file a request names, opened: a regular file whose real path is inside
// `base` (itself a real path ending in the separator); else it throws.
async function openInside(base, path) {
    let file = normalize(join(base, path));
    if (!file.startsWith(base)) throw new Error("outside");
    file = await realpath(file);
    if ((await stat(file)).isDirectory()) file = await realpath(join(file, "index.html"));
    if (!file.startsWith(base)) throw new Error("a link out of the folder");
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    const handle = await open(file, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK);
    try {
        if (!(await handle.stat()).isFile()) throw new Error("not a regular file");
        return { file, handle };
    } catch (e) {
        await handle.close();
        throw e;
    }
}

export function startServer({
    root, port = 8080, host = "127.0.0.1",
    maxConnections = 64, headersTimeout = 10_000, requestTimeout = 30_000, idleTimeout = 30_000,
}) {
    const base = realpathSync(root) + sep;
    const server = createServer({
        headersTimeout, requestTimeout,
        // How often the two above are looked at (Node's default is 30 s).
        connectionsCheckingInterval: Math.min(1000, headersTimeout, requestTimeout),
    }, async (req, res) => {
        try {
            const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
            const { file, handle } = await openInside(base, path);
            let body;
            let encoding, validators;
            try {
                encoding = encodingFor(req, file);
                validators = validatorsOf(await handle.stat(), encoding);
                if (!notModified(req, validators)) body = await handle.readFile();
            } finally {
                await handle.close();
            }
            const headers = {
                "Content-Type": types[extname(file)] || "application/octet-stream",
                "Cache-Control": "no-cache",
                "Vary": "Accept-Encoding",
                ...validators,
            };
            if (body === undefined) {
                res.writeHead(304, headers);
                res.end();
                return;
            }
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
    server.maxConnections = maxConnections;
    server.keepAliveTimeout = Math.min(5_000, idleTimeout);
    // A connection that sends nothing and reads nothing for this long is closed.
    server.setTimeout(idleTimeout, (socket) => socket.destroy());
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
