// A static server for the browser build.
//   node tools/web/serve.mjs --root DIR [--port N] [--host ADDR]
// Loopback unless another address is given. Port 0 picks a free one; the
// address is printed as "serving http://HOST:PORT/".
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { join, normalize, extname, sep } from "node:path";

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
            const body = await readFile(file);
            res.writeHead(200, {
                "Content-Type": types[extname(file)] || "application/octet-stream",
                "Content-Length": body.length,
                "Cache-Control": "no-cache",
            });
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
