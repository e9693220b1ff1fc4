// The build's static server: the code and data gzipped to a browser that
// takes it (and plain to one that does not), what is compressed already as it
// is, nothing outside the build's folder.
//
//   node tests/web/serve.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { request } from "node:http";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { gunzipSync } from "node:zlib";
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

test("code and data go gzipped when the browser takes it, and plain when it does not", async () => {
    for (const file of ["lumitera.wasm", "lumitera.js", "index.html", "lumitera.data"]) {
        const onDisk = readFileSync(join(buildDir, file));
        const packed = await get(`/${file}`, { "Accept-Encoding": "gzip, deflate, br" });
        assert.equal(packed.status, 200, file);
        assert.equal(packed.headers["content-encoding"], "gzip", file);
        assert.ok(packed.body.length < onDisk.length, `${file}: ${packed.body.length} >= ${onDisk.length}`);
        assert.ok(gunzipSync(packed.body).equals(onDisk), `${file} does not unpack to itself`);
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
