// Figures of the browser build in headless Chromium on this machine, served
// on loopback, in a phone's viewport (411x869 at 2.625):
//   - load to the first frame drawn (the first line starting), and to the
//     first page's picture being in;
//   - bytes transferred before the first line, and the whole build;
//   - main-thread time per frame while the first line is revealed;
//   - main-thread share of a core while the page waits, the line complete;
// the last two in all (the browser's own painting included: headless
// Chromium without a GPU paints on the CPU) and for the game's script alone.
//
//   tools/web.sh build && node bench/web_bench.mjs [BUILD_DIR] [--runs N]
import { readdirSync, statSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../tools/web/serve.mjs";
import { launchChromium } from "../tests/web/chromium.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const args = process.argv.slice(2);
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 5;
const buildDir = resolve(args.find((a, i) => !a.startsWith("--") && args[i - 1] !== "--runs") ?? join(here, "../build/web"));

function folderBytes(dir) {
    let n = 0;
    for (const e of readdirSync(dir, { withFileTypes: true }))
        n += e.isDirectory() ? folderBytes(join(dir, e.name)) : statSync(join(dir, e.name)).size;
    return n;
}

const server = await startServer({ root: buildDir, port: 0, host: "127.0.0.1" });
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const results = [];
for (let r = 0; r < runs; ++r) {
    const context = await browser.newContext({ viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true, serviceWorkers: "block" });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    await page.goto(url);
    await page.evaluate(() => window.lumitera.ready);
    await page.waitForFunction(() => window.lumitera.events.some((e) => e.ev === "shown"));
    const load = await page.evaluate(() => {
        const shown = window.lumitera.events.find((e) => e.ev === "shown").ms;
        const entries = performance.getEntriesByType("resource");
        const before = entries.filter((e) => e.responseEnd <= shown);
        const nav = performance.getEntriesByType("navigation")[0];
        const picture = entries.find((e) => /Haikei01\./.test(e.name));
        return {
            shown,
            pictureIn: picture ? picture.responseEnd : null,
            bytesBefore: before.reduce((n, e) => n + e.encodedBodySize, 0) + (nav ? nav.encodedBodySize : 0),
        };
    });
    // While the line is revealed (it takes several seconds): main-thread time per frame.
    const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    await page.waitForTimeout(300);
    const f0 = await page.evaluate(() => new Promise((res) => requestAnimationFrame(() => res(performance.now()))));
    const m0 = await metric();
    await page.waitForTimeout(1500);
    const m1 = await metric();
    const f1 = await page.evaluate(() => performance.now());
    const revealing = await page.evaluate(() => !window.lumitera.events.some((e) => e.ev === "reveal" && e.running === false));
    const frames = (f1 - f0) / (1000 / 60);
    const perFrame = ((m1.TaskDuration - m0.TaskDuration) * 1000) / frames;
    const scriptPerFrame = ((m1.ScriptDuration - m0.ScriptDuration) * 1000) / frames;
    // Waiting: the line complete, nothing changing on screen.
    await page.evaluate(() => window.lumitera.run("until reveal running=false max 30\nwait 0.5"));
    const i0 = await metric();
    await page.waitForTimeout(4000);
    const i1 = await metric();
    const idle = ((i1.TaskDuration - i0.TaskDuration) / 4) * 100;
    const idleScript = ((i1.ScriptDuration - i0.ScriptDuration) / 4) * 100;
    results.push({ ...load, perFrame, scriptPerFrame, revealing, idle, idleScript });
    await context.close();
}
await browser.close();
server.close();

const pick = (k) => median(results.map((x) => x[k]));
console.log(`runs: ${runs} (medians)`);
console.log(`load to the first frame drawn (first line starting): ${pick("shown").toFixed(0)} ms`);
console.log(`load to the first page's picture in: ${pick("pictureIn")?.toFixed(0)} ms`);
console.log(`bytes before the first line: ${(pick("bytesBefore") / 1024).toFixed(0)} KiB`);
console.log(`whole build (everything the game can load): ${(folderBytes(buildDir) / 1024).toFixed(0)} KiB`);
console.log(`main-thread time per frame while the line is revealed: ${pick("perFrame").toFixed(2)} ms, of which the game's script and wasm ${pick("scriptPerFrame").toFixed(2)} ms${results.every((x) => x.revealing) ? "" : " (the reveal ended inside the window in some runs)"}`);
console.log(`main thread while the page waits: ${pick("idle").toFixed(2)} % of a core, of which the game's script and wasm ${pick("idleScript").toFixed(2)} %`);
