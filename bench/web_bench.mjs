// Figures of the browser build in headless Chromium on this machine, served
// on loopback, in a phone's viewport (411x869 at 2.625), each beside the
// same figure of a peer game (bench/web_peer: the same picture, lines and
// music in a pinned web visual-novel engine), the two measured alternately
// in one run, a fresh browser context each:
//   - load to the first frame drawn (the first line starting), and to the
//     first page's picture being in;
//   - bytes transferred before the first line (with the phone's own Japanese
//     font, as on this machine, and without one: the game's first-pages
//     subset, ours alone), and the whole build;
//   - main-thread time per frame while the first line is revealed;
//   - main-thread share of a core while the page waits, the line complete;
//   - a touch to the next page on screen, over several page turns: from the
//     touch's release (the event's time stamp; the finger held 80 ms, as a
//     tap is) to the display compositor's first frame on screen after the
//     page had drawn the new page (for ours the game's first draw after its
//     `page` event, for the peer its line set) and a frame from the page
//     had reached it, as Chromium's own trace records them;
// and, ours alone:
//   - on a throttled profile (400 kbit/s down, 400 ms latency, no worker):
//     the first paint (the loading view) after the page arrived, and load to
//     the first line;
//   - memory over a day's play: day 1 played by touch to its clear, music
//     on, the JS heap and the decoded sound sampled every ten pages (peak
//     and end);
// the main-thread figures in all (the browser's own painting included:
// headless Chromium without a GPU paints on the CPU) and for the script alone.
// Each figure is printed as ours, the peer's and their ratio (the median, with
// the range of the runs' ratios). --gpu draws through a GPU process on the CPU
// (SwiftShader) instead; --no-peer measures ours alone; --before DIR adds an
// earlier build of ours, measured alternately with the rest; --touch measures
// the touch alone. BENCH_VERBOSE=1 prints each run's turns, and for each the
// ms from the touch's release to: the page's code seeing it / the page event
// / the new page drawn; BENCH_TRACE=PREFIX keeps each run's trace in
// PREFIX-NAME.json.
//
//   tools/web.sh build && node bench/web_bench.mjs [BUILD_DIR] [--runs N] [--gpu] [--no-peer] [--before DIR] [--touch]
import { readdirSync, statSync, writeFileSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../tools/web/serve.mjs";
import { launchChromium } from "../tests/web/chromium.mjs";
import { peerSubject } from "./web_peer/subject.mjs";
import { PHONE, openGame, lastPage, eventCount, pass, touch, runUntil, turnPage, right } from "../tests/web/play.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const args = process.argv.slice(2);
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 5;
const gpu = args.includes("--gpu");
const withPeer = !args.includes("--no-peer");
const beforeAt = args.indexOf("--before");
const beforeDir = beforeAt >= 0 ? resolve(args[beforeAt + 1]) : null;
const touchOnly = args.includes("--touch");
const buildDir = resolve(args.find((a, i) => !a.startsWith("--") && !["--runs", "--before"].includes(args[i - 1])) ?? join(here, "../build/web"));
const kTurns = 6; // page turns timed in each run

function folderBytes(dir) {
    let n = 0;
    for (const e of readdirSync(dir, { withFileTypes: true }))
        // The build's Brotli copies are another form of files counted already.
        n += e.isDirectory() ? folderBytes(join(dir, e.name)) : e.name.endsWith(".br") ? 0 : statSync(join(dir, e.name)).size;
    return n;
}

// Until the line of the page shown last is revealed whole.
export const lineComplete = (page, hook) => page.waitForFunction((hook) => {
    const ev = window[hook].events;
    const last = ev.findLastIndex((e) => e.ev === "page");
    return last >= 0 && ev.slice(last).some((e) => e.ev === "reveal" && e.running === false);
}, hook, { timeout: 30000 });

const ours = {
    name: "ours",
    root: buildDir,
    hook: "lumitera",
    picture: /Haikei01\./,
    lineComplete: (page) => lineComplete(page, "lumitera"),
    shown: (page) => page.evaluate(() => window.lumitera.events.find((e) => e.ev === "shown").ms),
    waitShown: async (page) => {
        await page.evaluate(() => window.lumitera.ready);
        await page.waitForFunction(() => window.lumitera.events.some((e) => e.ev === "shown"));
    },
};
const subjects = [ours];
if (beforeDir) subjects.push({ ...ours, name: "before", root: beforeDir });
if (withPeer) subjects.push(await peerSubject(buildDir, lineComplete));
for (const s of subjects) {
    s.server = await startServer({ root: s.root, port: 0, host: "127.0.0.1" });
    s.url = `http://127.0.0.1:${s.server.address().port}/`;
}
const browser = await launchChromium({ gpu });

// Installed before the page's own code: the time each touch is let go and
// when the page's code changed the picture, each also marked in Chromium's
// trace (console.timeStamp), which says when the change was on screen. The
// probe asks for no animation frames of its own: a page at rest has none, and
// while a page has them Chromium holds input back until its next frame.
function probe() {
    const state = { releasedAt: 0, seenAt: 0, pageAt: 0, change: null, turns: 0, steps: [], waiting: false };
    window.__bench = state;
    window.addEventListener("pointerup", (e) => {
        if (!state.waiting) return;
        state.releasedAt = e.timeStamp;
        state.seenAt = performance.now();
        // For the trace: the release, as ms before this mark.
        console.timeStamp(`bench-release ${state.seenAt - state.releasedAt}`);
    }, { capture: true });
    state.noteChange = () => {
        if (!state.waiting || !state.pageAt || state.change) return;
        state.change = performance.now();
        console.timeStamp("bench-change");
        state.steps.push([state.seenAt, state.pageAt, state.change].map((x) => (x - state.releasedAt).toFixed(1)).join("/"));
        state.waiting = false;
        ++state.turns;
    };
    const proto = CanvasRenderingContext2D.prototype;
    for (const name of ["fillRect", "drawImage", "fillText", "putImageData"]) {
        const f = proto[name];
        proto[name] = function (...a) {
            if (state.drawIsChange) state.noteChange();
            return f.apply(this, a);
        };
    }
    state.await = () => {
        state.waiting = true;
        state.pageAt = 0;
        state.change = null;
    };
}

// The page events of a game, stamped with the time they came. Ours draws
// on a 2D canvas: the change is its first draw after the page event; the
// peer's line is the page's own text, set with the page event.
function watchPages(hook) {
    const state = window.__bench;
    const events = window[hook].events;
    const push = events.push.bind(events);
    state.drawIsChange = hook === "lumitera";
    events.push = (...items) => {
        for (const e of items)
            if (e.ev === "page" && state.waiting && !state.pageAt) {
                state.pageAt = performance.now();
                if (!state.drawIsChange) state.noteChange();
            }
        return push(...items);
    };
}

// A tap as a finger gives it: down, held a moment, let go.
const kHold = 80; // ms
async function fingerTap(cdp, x, y) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await new Promise((r) => setTimeout(r, kHold));
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// Chromium's own trace of the turns, browser-wide (the display compositor
// runs in another process).
async function startTrace() {
    const cdp = await browser.newBrowserCDPSession();
    const events = [];
    cdp.on("Tracing.dataCollected", (d) => events.push(...d.value));
    await cdp.send("Tracing.start", { traceConfig: { includedCategories: ["devtools.timeline", "viz", "disabled-by-default-display.framedisplayed"] }, transferMode: "ReportEvents" });
    return {
        async end() {
            const done = new Promise((r) => cdp.once("Tracing.tracingComplete", r));
            await cdp.send("Tracing.end");
            await done;
            await cdp.detach();
            return events;
        },
    };
}
// Each turn as the trace has it, ms after the release: the new page drawn
// (the page's first draw of it), and displayed: the display compositor's
// first frame put on screen (Display::FrameDisplayed) after a frame from
// the page reached it (Surface::CommitFrame) once the page had drawn.
function displayed(events) {
    const marks = events.filter((e) => e.name === "TimeStamp" && /^bench-/.test(e.args?.data?.message ?? "")).sort((a, b) => a.ts - b.ts);
    const commits = events.filter((e) => e.name === "Surface::CommitFrame").map((e) => e.ts).sort((a, b) => a - b);
    const shown = events.filter((e) => e.name === "Display::FrameDisplayed").map((e) => e.ts).sort((a, b) => a - b);
    const turns = [];
    for (let i = 0; i < marks.length; ++i) {
        const m = marks[i].args.data.message;
        if (!m.startsWith("bench-release")) continue;
        const release = marks[i].ts - Number(m.split(" ")[1]) * 1000;
        const change = marks.slice(i + 1).find((x) => x.args.data.message === "bench-change");
        if (!change) continue;
        const commit = commits.find((t) => t > change.ts);
        const on = commit !== undefined ? shown.find((t) => t > commit) : undefined;
        if (on !== undefined) turns.push({ changed: (change.ts - release) / 1000, displayed: (on - release) / 1000 });
    }
    return turns;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function measure(s) {
    const context = await browser.newContext({ viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true, serviceWorkers: "block" });
    await context.addInitScript(probe);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    await page.goto(s.url);
    await s.waitShown(page);
    const shown = await s.shown(page);
    const load = await page.evaluate(({ shown, picture }) => {
        const entries = performance.getEntriesByType("resource");
        const before = entries.filter((e) => e.responseEnd <= shown);
        const nav = performance.getEntriesByType("navigation")[0];
        const pic = entries.find((e) => new RegExp(picture).test(e.name));
        return {
            shown,
            pictureIn: pic ? pic.responseEnd : null,
            bytesBefore: before.reduce((n, e) => n + e.encodedBodySize, 0) + (nav ? nav.encodedBodySize : 0),
        };
    }, { shown, picture: s.picture.source });
    // While the line is revealed (it takes several seconds): main-thread time per frame.
    const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    let perFrame = NaN, scriptPerFrame = NaN, idle = NaN, idleScript = NaN;
    if (!touchOnly) {
        await page.waitForTimeout(300);
        const f0 = await page.evaluate(() => new Promise((res) => requestAnimationFrame(() => res(performance.now()))));
        const m0 = await metric();
        await page.waitForTimeout(1500);
        const m1 = await metric();
        const f1 = await page.evaluate(() => performance.now());
        const frames = (f1 - f0) / (1000 / 60);
        perFrame = ((m1.TaskDuration - m0.TaskDuration) * 1000) / frames;
        scriptPerFrame = ((m1.ScriptDuration - m0.ScriptDuration) * 1000) / frames;
        // Waiting: the line complete, nothing changing on screen.
        await s.lineComplete(page);
        await page.waitForTimeout(500);
        const i0 = await metric();
        await page.waitForTimeout(4000);
        const i1 = await metric();
        idle = ((i1.TaskDuration - i0.TaskDuration) / 4) * 100;
        idleScript = ((i1.ScriptDuration - i0.ScriptDuration) / 4) * 100;
    } else {
        await s.lineComplete(page);
        await page.waitForTimeout(500);
    }
    // Page turns by touch, each from a line complete and the page at rest.
    await page.evaluate(`(${watchPages.toString()})(${JSON.stringify(s.hook)})`);
    const x = 411 / 2, y = 869 / 2;
    const tracing = await startTrace();
    for (let i = 0; i < kTurns; ++i) {
        await page.evaluate(() => window.__bench.await());
        await fingerTap(cdp, x, y);
        await page.waitForFunction((n) => window.__bench.turns > n, i, { timeout: 5000, polling: 50 }).catch(async (e) => {
            const st = await page.evaluate(() => JSON.stringify(window.__bench));
            throw new Error(`${s.name}: no page turn drawn within 5 s of a touch (${st})`);
        });
        await page.waitForTimeout(400);
        await page.touchscreen.tap(x, y); // completes the line
        await s.lineComplete(page);
        await page.waitForTimeout(400);
    }
    const traced = await tracing.end();
    if (process.env.BENCH_TRACE) writeFileSync(`${process.env.BENCH_TRACE}-${s.name}.json`, JSON.stringify(traced));
    const onScreen = displayed(traced);
    if (onScreen.length !== kTurns) throw new Error(`${s.name}: ${onScreen.length} of ${kTurns} turns seen displayed in the trace`);
    const turns = onScreen.map((t) => t.displayed);
    if (process.env.BENCH_VERBOSE) console.error(s.name, "displayed", turns.map((t) => t.toFixed(1)).join(" "),
        "| seen/page event/drawn", await page.evaluate(() => window.__bench.steps.join(" ")));
    await context.close();
    if (errors.length) throw new Error(`${s.name}: ${errors.join("; ")}`);
    return { ...load, perFrame, scriptPerFrame, idle, idleScript, turn: median(turns), turnMax: Math.max(...turns), allTurns: turns };
}

const results = new Map(subjects.map((s) => [s.name, []]));
for (let r = 0; r < runs; ++r) {
    // Alternately: who goes first changes from one run to the next.
    const order = subjects.map((_, i) => subjects[(i + r) % subjects.length]);
    for (const s of order) results.get(s.name).push(await measure(s));
}
// A day's play: every page of day 1 to its clear, by touch, music playing.
async function dayOfPlay() {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context, `${ours.url}?ads=interstitial=never`);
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
    await page.goto(ours.url);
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
for (let r = 0; r < (touchOnly ? 0 : Math.min(runs, 3)); ++r) noSystemFont.push(await bytesWithoutSystemFont());

// A slow phone network: what the reader sees first, and when the first line comes.
async function throttled() {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 400, downloadThroughput: 50000, uploadThroughput: 50000 });
    await page.goto(ours.url, { waitUntil: "commit" });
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
for (let r = 0; r < (touchOnly ? 0 : Math.min(runs, 3)); ++r) slow.push(await throttled());
const day = touchOnly ? null : await dayOfPlay();
await browser.close();
for (const s of subjects) s.server.close();

const figures = [
    ["load to the first frame drawn (first line starting)", "shown", "ms", 0],
    ["load to the first page's picture in", "pictureIn", "ms", 0],
    ["bytes before the first line", "bytesBefore", "KiB", 0, 1 / 1024],
    ["main-thread time per frame while the line is revealed", "perFrame", "ms", 2],
    ["  of which script (and wasm)", "scriptPerFrame", "ms", 2],
    ["main thread while the page waits (% of a core)", "idle", "%", 2],
    ["  of which script (and wasm)", "idleScript", "%", 2],
    ["touch to the next page on screen (median of the runs' medians)", "turn", "ms", 1],
    ["  the slowest turn of each run, median", "turnMax", "ms", 1],
].filter(([, key]) => !touchOnly || ["turn", "turnMax"].includes(key));
const mine = results.get("ours"), theirs = results.get("peer"), earlier = results.get("before");
console.log(`runs: ${runs}, each ours${theirs ? " and the peer's alternately" : ""}, ${kTurns} page turns a run; Chromium ${gpu ? "with a GPU process drawn on the CPU (SwiftShader)" : "without a GPU (software compositing)"}`);
const fmt = (v, unit, digits) => (Number.isFinite(v) ? `${v.toFixed(digits)} ${unit}` : "not seen");
const medianOf = (xs, key, scale) => median(xs.map((x) => x[key]).filter((v) => v !== null)) * scale;
for (const [label, key, unit, digits, scale = 1] of figures) {
    let line = `${label}: ${fmt(medianOf(mine, key, scale), unit, digits)}`;
    if (theirs) {
        const ratios = mine.map((x, i) => x[key] / theirs[i][key]).filter((v) => Number.isFinite(v) && v > 0);
        line += `; peer ${fmt(medianOf(theirs, key, scale), unit, digits)}`;
        if (ratios.length) line += `; ratio ${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`;
    }
    if (earlier) line += `; before ${fmt(medianOf(earlier, key, scale), unit, digits)}`;
    console.log(line);
}
// Every turn of every run, pooled: the median and the spread.
const spread = (xs) => { const s = [...xs].sort((a, b) => a - b); const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))]; return `median ${at(0.5).toFixed(1)}, p10 ${at(0.1).toFixed(1)}, p90 ${at(0.9).toFixed(1)}, max ${s[s.length - 1].toFixed(1)} ms (${s.length} turns)`; };
for (const s of subjects) {
    const all = results.get(s.name);
    console.log(`${s.name}: every turn: ${spread(all.flatMap((x) => x.allTurns))}`);
}
if (touchOnly) process.exit(0);
console.log(`whole build (everything the game can load): ${(folderBytes(buildDir) / 1024).toFixed(0)} KiB` +
    (theirs ? `; peer ${(folderBytes(subjects.find((x) => x.name === "peer").root) / 1024).toFixed(0)} KiB` : ""));
console.log(`bytes before the first line without a Japanese font of the phone's own (ours, the first pages' letters with it): ${(median(noSystemFont) / 1024).toFixed(0)} KiB`);
const mb = (n) => (n / 1e6).toFixed(1);
console.log(`a day's play (day 1 to its clear by touch, ${day.pages} pages, music on): JS heap + decoded sound at peak ${mb(day.peak.total)} MB (heap ${mb(day.peak.heap)}, sound ${mb(day.peak.sound)}), at the end ${mb(day.end.total)} MB (heap ${mb(day.end.heap)}, sound ${mb(day.end.sound)})`);
const slowPick = (f) => median(slow.map(f));
console.log(`throttled (400 kbit/s, 400 ms latency; median of ${slow.length}): first paint (the title and the loading bar) ${slowPick((x) => x.paint - x.arrived).toFixed(0)} ms after the page arrived; load to the first line ${(slowPick((x) => x.shown) / 1000).toFixed(1)} s`);
