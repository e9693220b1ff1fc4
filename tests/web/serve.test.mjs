// The build's static server: the code and data compressed for a browser that
// takes it (Brotli, else gzip; plain to one that takes neither), what is compressed already as it
// is, nothing outside the build's folder.
//
//   node tests/web/serve.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { gunzipSync, brotliCompressSync, brotliDecompressSync } from "node:zlib";
import { startServer } from "../../tools/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] ?? join(here, "../../build/web"));
let server, port;

before(async () => {
    server = await startServer({ root: buildDir, port: 0, host: "127.0.0.1" });
    port = server.address().port;
});
after(() => server?.close());

function get(path, headers = {}) {
    return new Promise((done, fail) => {
        const req = request({ host: "127.0.0.1", port, path, headers }, (res) => {
            const parts = [];
            res.on("data", (c) => parts.push(c));
            res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
        });
        req.on("error", fail);
        req.end();
    });
}

test("code and data go Brotli- or gzip-compressed as the browser takes it, and plain when it takes neither", async () => {
    const cases = [["gzip, deflate, br", "br", brotliDecompressSync], ["gzip, deflate", "gzip", gunzipSync]];
    for (const file of ["lumitera.wasm", "lumitera.js", "index.html", "lumitera.data"]) {
        const onDisk = readFileSync(join(buildDir, file));
        for (const [accepted, encoding, unpack] of cases) {
            const packed = await get(`/${file}`, { "Accept-Encoding": accepted });
            assert.equal(packed.status, 200, file);
            assert.equal(packed.headers["content-encoding"], encoding, `${file} ${accepted}`);
            assert.ok(packed.body.length < onDisk.length, `${file}: ${packed.body.length} >= ${onDisk.length}`);
            assert.ok(unpack(packed.body).equals(onDisk), `${file} does not unpack to itself`);
        }
        const plain = await get(`/${file}`);
        assert.equal(plain.headers["content-encoding"], undefined, file);
        assert.ok(plain.body.equals(onDisk), file);
    }
});

test("pictures, sounds and the font go as they are; nothing outside the build is served", async () => {
    for (const file of ["assets/Haikei01.webp", "assets/BGM01.ogg", "fonts/lumitera-sans.woff2"]) {
        const r = await get(`/${file}`, { "Accept-Encoding": "gzip" });
        assert.equal(r.status, 200, file);
        assert.equal(r.headers["content-encoding"], undefined, file);
        assert.ok(r.body.equals(readFileSync(join(buildDir, file))), file);
    }
    for (const path of ["/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt", "/no-such-file.js"])
        assert.equal((await get(path, { "Accept-Encoding": "gzip" })).status, 404, path);
});

test("answers carry validators, and a request holding them gets 304 with no body", async () => {
    for (const [file, enc] of [["lumitera.wasm", "gzip"], ["lumitera.wasm", ""], ["assets/Haikei01.webp", "gzip"]]) {
        const first = await get(`/${file}`, enc ? { "Accept-Encoding": enc } : {});
        const tag = first.headers.etag, modified = first.headers["last-modified"];
        assert.ok(tag && modified, `${file}: no validators`);
        const cases = [
            [{ "If-None-Match": tag }, 304],
            [{ "If-None-Match": `W/${tag}` }, 304],
            [{ "If-None-Match": `"other", ${tag}` }, 304],
            [{ "If-None-Match": '"other"' }, 200],
            // The tag decides when both are sent.
            [{ "If-None-Match": '"other"', "If-Modified-Since": modified }, 200],
            [{ "If-Modified-Since": modified }, 304],
            [{ "If-Modified-Since": new Date(Date.parse(modified) - 1000).toUTCString() }, 200],
            [{ "If-Modified-Since": "not a date" }, 200],
        ];
        for (const [conditions, status] of cases) {
            const r = await get(`/${file}`, { ...(enc ? { "Accept-Encoding": enc } : {}), ...conditions });
            assert.equal(r.status, status, `${file} ${enc} ${JSON.stringify(conditions)}`);
            if (status === 304) {
                assert.equal(r.body.length, 0);
                assert.equal(r.headers.etag, tag);
            } else {
                assert.ok(r.body.length > 0);
            }
        }
    }
    // The compressed and the plain forms are representations of their own, each its own tag.
    const packed = await get("/lumitera.wasm", { "Accept-Encoding": "gzip" });
    const plain = await get("/lumitera.wasm");
    assert.notEqual(packed.headers.etag, plain.headers.etag);
    assert.equal((await get("/lumitera.wasm", { "If-None-Match": packed.headers.etag })).status, 200);
});

// A folder of its own, with what a build never holds: links out of it, a
// link inside it, a FIFO, a device.
function hostileFolder() {
    const top = mkdtempSync(join(tmpdir(), "lumitera-serve-"));
    const root = join(top, "root");
    mkdirSync(join(root, "sub"), { recursive: true });
    writeFileSync(join(root, "index.html"), "<p>the page</p>\n");
    writeFileSync(join(root, "sub", "index.html"), "<p>sub</p>\n");
    writeFileSync(join(top, "secret.txt"), "outside\n");
    symlinkSync(join(top, "secret.txt"), join(root, "out.txt"));
    symlinkSync("..", join(root, "up"));
    symlinkSync("/dev/zero", join(root, "zero.data"));
    symlinkSync("index.html", join(root, "alias.html"));
    execFileSync("mkfifo", [join(root, "pipe.txt")]);
    return { top, root };
}

async function withServer(options, body) {
    const { top, root } = hostileFolder();
    const s = await startServer({ root, port: 0, host: "127.0.0.1", ...options });
    try {
        await body(s.address().port);
    } finally {
        s.closeAllConnections();
        s.close();
        rmSync(top, { recursive: true, force: true });
    }
}

function getFrom(p, path) {
    return new Promise((done, fail) => {
        const req = request({ host: "127.0.0.1", port: p, path, agent: false }, (res) => {
            const parts = [];
            res.on("data", (c) => parts.push(c));
            res.on("end", () => done({ status: res.statusCode, body: Buffer.concat(parts).toString() }));
        });
        req.on("error", fail);
        req.end();
    });
}

test("only regular files inside the folder: no link followed out, no FIFO or device opened", async () => {
    await withServer({}, async (p) => {
        assert.equal((await getFrom(p, "/")).body, "<p>the page</p>\n");
        assert.equal((await getFrom(p, "/sub/")).body, "<p>sub</p>\n");
        assert.equal((await getFrom(p, "/alias.html")).body, "<p>the page</p>\n", "a link that stays inside");
        for (const path of ["/out.txt", "/up/secret.txt", "/zero.data", "/pipe.txt", "/%2e%2e/secret.txt"]) {
            const r = await getFrom(p, path);
            assert.equal(r.status, 404, path);
            assert.doesNotMatch(r.body, /outside/, path);
        }
    });
});

// A connection to the server, and when it was closed by the server (or null).
function connection(p) {
    return new Promise((done, fail) => {
        const s = connect(p, "127.0.0.1", () => done(s));
        s.on("error", fail);
        s.closedAt = new Promise((closed) => s.on("close", () => closed(Date.now())));
        s.on("data", () => {});
    });
}

test("at most maxConnections at once, and a request that does not arrive whole in time is cut off", async () => {
    await withServer({ maxConnections: 3, headersTimeout: 400, requestTimeout: 400 }, async (p) => {
        // A client that opens connections and sends nothing.
        const idle = [await connection(p), await connection(p), await connection(p)];
        const extra = await connection(p);
        const cut = await Promise.race([extra.closedAt, new Promise((r) => setTimeout(() => r(null), 300))]);
        assert.ok(cut !== null, "a connection over the limit is served");
        // The idle ones are closed once their time is up, and the server serves again.
        const started = Date.now();
        const closed = await Promise.all(idle.map((s) => s.closedAt));
        assert.ok(Math.max(...closed) - started < 3000, "idle connections held for " + (Math.max(...closed) - started) + " ms");
        // A request trickled in, a header line at a time, is cut off at its time too.
        const slow = await connection(p);
        slow.write("GET / HTTP/1.1\r\nHost: x\r\n");
        const trickle = setInterval(() => slow.writable && slow.write("X-Slow: 1\r\n"), 100);
        const slowClosed = await Promise.race([slow.closedAt, new Promise((r) => setTimeout(() => r(null), 4000))]);
        clearInterval(trickle);
        assert.ok(slowClosed !== null, "a request trickled in is never cut off");
        assert.equal((await getFrom(p, "/")).body, "<p>the page</p>\n");
    });
});

test("the build's Brotli copy is sent where it is as new as its file, never through a link", async () => {
    const top = mkdtempSync(join(tmpdir(), "lumitera-serve-br-"));
    const root = join(top, "root");
    mkdirSync(root);
    writeFileSync(join(root, "a.js"), "let a = 1;\n".repeat(50));
    writeFileSync(join(root, "a.js.br"), brotliCompressSync(Buffer.from("let made = 'at build';\n")));
    writeFileSync(join(top, "secret.txt"), "outside\n");
    writeFileSync(join(root, "b.js"), "let b = 2;\n".repeat(50));
    symlinkSync(join(top, "secret.txt"), join(root, "b.js.br"));
    const s = await startServer({ root, port: 0, host: "127.0.0.1" });
    try {
        const at = (path) => new Promise((done, fail) => {
            const req = request({ host: "127.0.0.1", port: s.address().port, path, headers: { "Accept-Encoding": "br" }, agent: false }, (res) => {
                const parts = [];
                res.on("data", (c) => parts.push(c));
                res.on("end", () => done(brotliDecompressSync(Buffer.concat(parts)).toString()));
            });
            req.on("error", fail);
            req.end();
        });
        assert.equal(await at("/a.js"), "let made = 'at build';\n", "the build's copy");
        assert.equal(await at("/b.js"), "let b = 2;\n".repeat(50), "a link beside it is not followed");
    } finally {
        s.close();
        rmSync(top, { recursive: true, force: true });
    }
});
