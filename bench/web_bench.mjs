// Figures of the browser build in headless Chromium on this machine, served
// on loopback, in a phone's viewport (411x869 at 2.625):
//   - load to the first frame drawn (the first line starting), and to the
//     first page's picture being in;
//   - bytes transferred before the first line (with the phone's own Japanese
//     font, as on this machine, and without one: the game's first-pages
//     subset), and the whole build;
//   - main-thread time per frame while the first line is revealed;
//   - main-thread share of a core while the page waits, the line complete;
// the last two in all (the browser's own painting included: headless
// Chromium without a GPU paints on the CPU) and for the game's script alone;
//   - on a throttled profile (400 kbit/s down, 400 ms latency, no worker):
//     the first paint (the loading view) after the page arrived, and load to
//     the first line;
//   - memory over a day's play: day 1 played by touch to its clear, music
//     on, the JS heap and the decoded sound sampled every ten pages (peak
//     and end).
//
//   tools/web.sh build && node bench/web_bench.mjs [BUILD_DIR] [--runs N]
import { readdirSync, statSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../tools/web/serve.mjs";
import { launchChromium } from "../tests/web/chromium.mjs";
import { PHONE, openGame, lastPage, eventCount, pass, touch, runUntil, turnPage, right } from "../tests/web/play.mjs";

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

// A day's play: every page of day 1 to its clear, by touch, music playing.
async function dayOfPlay() {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context, `${url}?ads=interstitial=never`);
    const cdp = await context.newCDPSession(page);
    const sample = async () => {
        await cdp.send("HeapProfiler.collectGarbage");
        const heap = (await cdp.send("Runtime.getHeapUsage")).usedSize;
        const sound = await page.evaluate(() => window.lumitera.soundBytes());
        return { heap, sound, total: heap + sound };
    };
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    let peak = { total: 0 }, pages = 0;
    for (;;) {
        const p = await lastPage(page);
        if (p.GameEndF) break;
        const from = await eventCount(page);
        if (p.choice) {
            await pass(page, 800);
            await touch(page, `Sentaku${right(p.line)}`);
            await runUntil(page, from, (e) => e.ev === "page" || e.ev === "result", "next page");
        } else {
            await turnPage(page);
        }
        if (++pages % 10 === 0) {
            // The decoding of a track just asked for comes in real time.
            await page.waitForTimeout(300);
            const s = await sample();
            if (s.total > peak.total) peak = s;
        }
    }
    const end = await sample();
    await context.close();
    return { pages, peak, end };
}
// Without a Japanese font of the system's: the page falls back to the game's subset.
async function bytesWithoutSystemFont() {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
    await context.addInitScript(() => {
        const Real = window.FontFace;
        window.FontFace = function (family, source, d) {
            return new Real(family, typeof source === "string" && source.includes("local(") ? 'local("No Such Font Anywhere")' : source, d);
        };
        window.FontFace.prototype = Real.prototype;
    });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.lumitera && window.lumitera.events.some((e) => e.ev === "shown"));
    const bytes = await page.evaluate(() => {
        const shown = window.lumitera.events.find((e) => e.ev === "shown").ms;
        const nav = performance.getEntriesByType("navigation")[0];
        return performance.getEntriesByType("resource").filter((e) => e.responseEnd <= shown)
            .reduce((n, e) => n + e.encodedBodySize, 0) + (nav ? nav.encodedBodySize : 0);
    });
    await context.close();
    return bytes;
}
const noSystemFont = [];
for (let r = 0; r < Math.min(runs, 3); ++r) noSystemFont.push(await bytesWithoutSystemFont());

// A slow phone network: what the reader sees first, and when the first line comes.
async function throttled() {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 400, downloadThroughput: 50000, uploadThroughput: 50000 });
    await page.goto(url, { waitUntil: "commit" });
    await page.waitForFunction(() => window.lumitera && window.lumitera.events.some((e) => e.ev === "shown"), null, { timeout: 120000 });
    const t = await page.evaluate(() => ({
        arrived: performance.getEntriesByType("navigation")[0].responseEnd,
        paint: performance.getEntriesByName("first-contentful-paint")[0]?.startTime,
        shown: window.lumitera.events.find((e) => e.ev === "shown").ms,
    }));
    await context.close();
    return t;
}
const slow = [];
for (let r = 0; r < Math.min(runs, 3); ++r) slow.push(await throttled());
const day = await dayOfPlay();
await browser.close();
server.close();

const pick = (k) => median(results.map((x) => x[k]));
console.log(`runs: ${runs} (medians)`);
console.log(`load to the first frame drawn (first line starting): ${pick("shown").toFixed(0)} ms`);
console.log(`load to the first page's picture in: ${pick("pictureIn")?.toFixed(0)} ms`);
console.log(`bytes before the first line: ${(pick("bytesBefore") / 1024).toFixed(0)} KiB with the phone's own Japanese font, ${(median(noSystemFont) / 1024).toFixed(0)} KiB without one`);
console.log(`whole build (everything the game can load): ${(folderBytes(buildDir) / 1024).toFixed(0)} KiB`);
console.log(`main-thread time per frame while the line is revealed: ${pick("perFrame").toFixed(2)} ms, of which the game's script and wasm ${pick("scriptPerFrame").toFixed(2)} ms${results.every((x) => x.revealing) ? "" : " (the reveal ended inside the window in some runs)"}`);
console.log(`main thread while the page waits: ${pick("idle").toFixed(2)} % of a core, of which the game's script and wasm ${pick("idleScript").toFixed(2)} %`);
const mb = (n) => (n / 1e6).toFixed(1);
console.log(`a day's play (day 1 to its clear by touch, ${day.pages} pages, music on): JS heap + decoded sound at peak ${mb(day.peak.total)} MB (heap ${mb(day.peak.heap)}, sound ${mb(day.peak.sound)}), at the end ${mb(day.end.total)} MB (heap ${mb(day.end.heap)}, sound ${mb(day.end.sound)})`);
const slowPick = (f) => median(slow.map(f));
console.log(`throttled (400 kbit/s, 400 ms latency; median of ${slow.length}): first paint (the title and the loading bar) ${slowPick((x) => x.paint - x.arrived).toFixed(0)} ms after the page arrived; load to the first line ${(slowPick((x) => x.shown) / 1000).toFixed(1)} s`);
