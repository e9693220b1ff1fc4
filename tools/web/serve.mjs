// A static server for the browser build.
//   node tools/web/serve.mjs --root DIR [--port N] [--host ADDR]
// Loopback unless another address is given. Port 0 picks a free one; the
// address is printed as "serving http://HOST:PORT/".
// The code, the page and the data go gzipped to a browser that takes it, as
// any web host sends them (the wasm comes to about a third of its size);
// pictures, sounds and the font are compressed already and go as they are.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { join, normalize, extname, sep } from "node:path";
import { gzipSync } from "node:zlib";

const compressible = new Set([".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".wasm", ".data", ".txt"]);
const gzipped = new Map();  // file -> { mtimeMs, body }

async function gzipOf(file, body) {
    const { mtimeMs } = await stat(file);
    const kept = gzipped.get(file);
    if (kept && kept.mtimeMs === mtimeMs) return kept.body;
    const packed = gzipSync(body, { level: 9 });
    gzipped.set(file, { mtimeMs, body: packed });
    return packed;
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
            let body = await readFile(file);
            const headers = {
                "Content-Type": types[extname(file)] || "application/octet-stream",
                "Cache-Control": "no-cache",
                "Vary": "Accept-Encoding",
            };
            if (compressible.has(extname(file)) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
                body = await gzipOf(file, body);
                headers["Content-Encoding"] = "gzip";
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
