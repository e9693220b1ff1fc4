// A static server for the browser build.
//   node tools/web/serve.mjs --root DIR [--port N] [--host ADDR]
// Loopback unless another address is given. Port 0 picks a free one; the
// address is printed as "serving http://HOST:PORT/".
// The code, the page and the data go gzipped to a browser that takes it, as
// any web host sends them (the wasm comes to about a third of its size);
// pictures, sounds and the font are compressed already and go as they are.
// Only regular files inside the folder are served: a link is followed only
// where it stays inside, and a device, a FIFO or a socket is never opened. It
// serves at most `maxConnections` at once, and a request must arrive whole
// within `requestTimeout` ms (its headers within `headersTimeout`): a client
// that dawdles or opens connection after connection takes no more than that.
import { createServer } from "node:http";
import { constants, realpathSync } from "node:fs";
import { open, realpath, stat } from "node:fs/promises";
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
            try {
                body = await handle.readFile();
            } finally {
                await handle.close();
            }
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
