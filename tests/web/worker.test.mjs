// The service worker as a reader's phone meets it: the first visit stores
// every file of the build once, fetching none of them twice, and an update
// of the build fetches only the files that changed.
//
//   node tests/web/worker.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync, appendFileSync, copyFileSync, unlinkSync, readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "./chromium.mjs";
import { startServer } from "../../tools/web/serve.mjs";
import { PHONE, buildDirOf, rootDir, openGame } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
let server, browser, base, served;
// What the server was asked for, path -> count.
let asked = new Map();

before(async () => {
    // A copy of the build, so that the test can change it as an update does.
    served = mkdtempSync(join(tmpdir(), "lumitera-worker-"));
    cpSync(buildDir, served, { recursive: true });
    server = await startServer({ root: served, port: 0, host: "127.0.0.1" });
    server.on("request", (req) => {
        const path = new URL(req.url, "http://x").pathname;
        asked.set(path, (asked.get(path) ?? 0) + 1);
    });
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    server?.close();
    if (served) rmSync(served, { recursive: true, force: true });
});

// Waits until the worker's cache of the build it names holds every file.
async function allStored(page) {
    await page.evaluate(() => navigator.serviceWorker.ready);
    for (let t = 0; ; t += 200) {
        const missing = await page.evaluate(async () => {
            const text = await (await fetch("sw.js", { cache: "no-store" })).text();
            const files = JSON.parse(text.match(/const FILES = (.*);/)[1]);
            const version = text.match(/const VERSION = "(.*)";/)[1];
            if (!(await caches.keys()).includes(`lumitera-${version}`)) return ["the cache itself"];
            const cache = await caches.open(`lumitera-${version}`);
            const out = [];
            for (const u of Object.keys(files)) if (!(await cache.match(u))) out.push(u);
            return out;
        });
        if (missing.length === 0) return;
        assert.ok(t < 30000, `not stored after 30 s: ${missing.slice(0, 5).join(" ")}`);
        await page.waitForTimeout(200);
    }
}

test("a first visit stores every file once, and an update fetches only what changed", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context, base, { clock: false });
    await allStored(page);
    // sw.js.in is left out of the build; sw.js is the browser's own business.
    const twice = [...asked].filter(([path, n]) => n > 1 && path !== "/sw.js");
    assert.deepEqual(twice, [], `fetched more than once: ${JSON.stringify(twice)}`);
    const files = JSON.parse(readFileSync(join(served, "sw.js"), "utf8").match(/const FILES = (.*);/)[1]);
    for (const f of Object.keys(files)) if (f !== "./") assert.ok(asked.has(`/${f}`) || f === "index.html", `${f} never fetched`);

    // An update: one picture changes, and the worker with it.
    const changed = "assets/Haikei02.webp";
    appendFileSync(join(served, changed), Buffer.from([0]));
    copyFileSync(join(rootDir, "src/frontends/web/shell/sw.js"), join(served, "sw.js.in"));
    execFileSync(process.execPath, [join(rootDir, "tools/web/write_index.mjs"), served]);
    unlinkSync(join(served, "sw.js.in"));
    // The browser's HTTP cache is small on a phone and long gone by the
    // next update: only the worker's own cache holds the build.
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.clearBrowserCache");
    asked = new Map();
    await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.update()));
    await allStored(page);
    const fetched = [...asked.keys()].filter((p) => p !== "/sw.js");
    assert.deepEqual(fetched, [`/${changed}`], `the update fetched ${JSON.stringify([...asked])}`);
    assert.equal(asked.get(`/${changed}`), 1);
    // The old build's cache is gone once the new one holds everything.
    for (let t = 0; (await page.evaluate(() => caches.keys())).length > 1; t += 200) {
        assert.ok(t < 10000, "the old cache stayed");
        await page.waitForTimeout(200);
    }
    assert.deepEqual(problems, []);
    await context.close();
});
