// The browser build in Chromium, in a phone's viewport, touched as a reader
// touches it: taps are touch events at the page point of an object's
// rectangle (window.lumitera.rectOf), so they go through the page's
// letterbox and the engine's hit test.
//
//   node tests/web/browser.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
//
// The page's clock is Playwright's: the tests move it on between taps, so a
// day of several hundred pages plays in seconds; the frames still come from
// requestAnimationFrame and the game sees the same frame times.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, mkdirSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { startServer } from "../../tools/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const rootDir = resolve(here, "../..");
const buildDir = resolve(process.argv[2] ?? join(rootDir, "build/web"));
const shotsDir = join(dirname(buildDir), "web-test");
const branches = JSON.parse(readFileSync(join(rootDir, "data/Bun01.branch.json"), "utf8"));

const PHONE = { viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

let server, browser, base;

before(async () => {
    server = await startServer({ root: buildDir, port: 0, host: "127.0.0.1" });
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await launchChromium();
    mkdirSync(shotsDir, { recursive: true });
});

after(async () => {
    await browser?.close();
    server?.close();
});

// A page of the game with its console watched: every error fails the test.
// `query` is the page address's settings (?ads=..., ?review=...).
async function openGame(context, { clock = true, query = "" } = {}) {
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    // A reload cancels the loads still under way: those are no failures.
    page.on("requestfailed", (r) => {
        if (r.failure()?.errorText !== "net::ERR_ABORTED") problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
    });
    if (clock) await page.clock.install();
    page.fakeClock = clock;
    await page.goto(base + query);
    await page.evaluate(() => window.lumitera.ready);
    return { page, problems };
}

const events = (page, from = 0) => page.evaluate((k) => window.lumitera.events.slice(k), from);
const eventCount = (page) => page.evaluate(() => window.lumitera.events.length);
const rectOf = (page, name) => page.evaluate((n) => window.lumitera.rectOf(n), name);

async function touch(page, name) {
    const r = await rectOf(page, name);
    assert.ok(r, `${name} is not on the screen`);
    await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

// Moves the page's clock on (or waits, on a page with the real clock).
const pass = (page, ms) => (page.fakeClock ? page.clock.runFor(ms) : page.waitForTimeout(ms));

// Runs the page's clock on until `pred` holds for the events since `from`.
async function runUntil(page, from, pred, what, maxMs = 20000) {
    for (let t = 0; t <= maxMs; t += 100) {
        const evs = await events(page, from);
        const hit = evs.find(pred);
        if (hit) return hit;
        await pass(page, 100);
    }
    throw new Error(`no ${what} within ${maxMs} ms of page time`);
}

async function runUntilActive(page, name, maxMs = 5000) {
    for (let t = 0; t <= maxMs; t += 50) {
        if (await rectOf(page, name)) return;
        await pass(page, 50);
    }
    throw new Error(`${name} did not appear within ${maxMs} ms`);
}

const lastPage = (page) => page.evaluate(() => {
    const all = window.lumitera.events;
    for (let i = all.length - 1; i >= 0; --i) if (all[i].ev === "page") return all[i];
    return null;
});

// Plays day 1 by touch from the page shown now until a `result` event:
// answers each choice as `answerOf(marker line)` says, turns every other
// page with two taps (the first completes the line). Returns the result.
async function playToResult(page, answerOf) {
    for (let pages = 0; pages < 600; ++pages) {
        const p = await lastPage(page);
        const from = await eventCount(page);
        if (p.GameEndF) {
            return runUntil(page, from, (e) => e.ev === "result", "result screen");
        }
        if (p.choice) {
            await pass(page, 800); // the answers are guarded for 0.7 s
            await touch(page, `Sentaku${answerOf(p.line)}`);
        } else {
            await pass(page, 200); // the page-turn control shows after 0.2 s
            await runUntilActive(page, "NextPage");
            await touch(page, "NextPage");
            await pass(page, 20);
            // A tap during the reveal completes the line; the next turns the page.
            if ((await events(page, from)).every((e) => e.ev !== "page")) await touch(page, "NextPage");
        }
        await runUntil(page, from, (e) => e.ev === "page" || e.ev === "result", "next page");
        const res = (await events(page, from)).find((e) => e.ev === "result");
        if (res) return res;
    }
    throw new Error("day 1 did not end within 600 pages");
}

const right = (line) => { const m = branches.markers.find((k) => k.line === line); return m.wrong === 1 ? 2 : 1; };
const wrong = (line) => branches.markers.find((k) => k.line === line).wrong;

// Pixels of the canvas as the reader sees them.
async function canvasStats(page, box) {
    return page.evaluate((b) => {
        const c = document.getElementById("game");
        const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        let bright = 0;
        if (b) {
            const r = c.getBoundingClientRect();
            const s = c.width / r.width;
            const x0 = Math.round((b.x - r.left) * s), y0 = Math.round((b.y - r.top) * s);
            const x1 = Math.round((b.x + b.width - r.left) * s), y1 = Math.round((b.y + b.height - r.top) * s);
            for (let y = y0; y < y1; ++y)
                for (let x = x0; x < x1; ++x) {
                    const i = (y * c.width + x) * 4;
                    if (data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 190) ++bright;
                }
        }
        return { colours: colours.size, bright, width: c.width, height: c.height };
    }, box);
}

// The canvas once the first page's picture has arrived (by need, so a busy
// machine may take a while) and its line has begun to show.
async function drawnPage(page) {
    let stats;
    for (let t = 0; t < 10000; t += 250) {
        stats = await canvasStats(page, await rectOf(page, "qLabel"));
        if (stats.colours >= 200 && stats.bright > 500) break;
        await page.waitForTimeout(250);
    }
    return stats;
}

test("the first page draws sharp in a phone's viewport, with the text in its box", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context, { clock: false });
    // The reveal runs on real frames here; the picture arrives by need.
    await page.evaluate(() => window.lumitera.run("wait 2.5"));
    const shown = (await events(page)).find((e) => e.ev === "shown");
    assert.ok(shown, "no frame reached the screen");
    const stats = await drawnPage(page);
    assert.equal(stats.width, Math.round(411 * 2.625), "the canvas is not drawn at the device's pixels");
    assert.ok(stats.colours >= 200, `only ${stats.colours} colours on the first page`);
    assert.ok(stats.bright > 500, `only ${stats.bright} text pixels in the text box`);
    await page.screenshot({ path: join(shotsDir, "page.png"), scale: "css" });
    // The first page of a fresh install schedules the reminder, kept in storage.
    const notify = (await events(page)).find((e) => e.ev === "notify");
    assert.equal(notify?.delay, 86400);
    const kept = await page.evaluate(() => localStorage.getItem("lumitera.reminders"));
    assert.equal(JSON.parse(kept.trim()).title, notify.title);
    // Due a day later, in seconds since 1970 as on a desktop.
    const due = JSON.parse(kept.trim()).due;
    assert.ok(Math.abs(due - (Date.now() / 1000 + 86400)) < 600, `due ${due}`);
    assert.deepEqual(problems, []);
    await context.close();
});

test("day 1 by touch: a bad end, the retry, on to the clear, and the unlocked day after a reload", async () => {
    const context = await browser.newContext(PHONE);
    // The story alone: the interstitials, which hold the screen until closed,
    // are ads.test.mjs's.
    const { page, problems } = await openGame(context, { query: "?ads=interstitial=never" });
    let from = 0;
    const first = await runUntil(page, from, (e) => e.ev === "page", "first page");
    assert.equal(first.day, 1);
    assert.equal(first.line, 0);

    // The first choice answered wrongly ends the run badly.
    const firstMarker = branches.markers[0].line;
    let res = await playToResult(page, (line) => (line === firstMarker ? wrong(line) : right(line)));
    assert.equal(res.retry, true, "a bad end offers the retry");
    assert.deepEqual(res.days, [1], "only day 1 is open");

    // The retry leads back to that choice.
    await runUntilActive(page, "Yarinaoshi");
    await pass(page, 1500); // the screen has faded in
    await page.screenshot({ path: join(shotsDir, "result.png"), scale: "css" });
    from = await eventCount(page);
    await touch(page, "Yarinaoshi");
    const back = await runUntil(page, from, (e) => e.ev === "page", "page after the retry");
    assert.equal(back.line, firstMarker, "the retry goes back to the choice that failed");
    assert.ok(back.choice);
    await page.screenshot({ path: join(shotsDir, "choice.png"), scale: "css" });

    // Every answer right from here on: the day is cleared and day 2 unlocked.
    res = await playToResult(page, right);
    assert.equal(res.retry, false);
    assert.deepEqual(res.days, [1, 2]);
    const unlocked = (await events(page)).filter((e) => e.ev === "store" && e.key === "DAYS").at(-1);
    assert.equal(unlocked.value, 2);

    // After a reload the store still holds day 2: the next result shows it.
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await runUntil(page, 0, (e) => e.ev === "page", "first page after the reload");
    res = await playToResult(page, (line) => (line === firstMarker ? wrong(line) : right(line)));
    assert.deepEqual(res.days, [1, 2], "the unlocked day did not survive the reload");

    // Day 2 by its button; its first page asks once for a review.
    await runUntilActive(page, "Day2");
    from = await eventCount(page);
    await touch(page, "Day2");
    const day2 = await runUntil(page, from, (e) => e.ev === "page", "day 2");
    assert.equal(day2.day, 2);
    await runUntil(page, from, (e) => e.ev === "review" && e.event === "done", "the review prompt");
    assert.deepEqual(problems, []);
    await context.close();
});

test("damaged stored progress: the newer intact slot wins; with none intact the defaults, the damage kept aside", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    // The first page build of a fresh store wrote PushF = 1 and saved.
    assert.ok((await events(page)).some((e) => e.ev === "store" && e.key === "PushF" && e.value === 1));

    const slots = () => page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
        .filter((k) => k.startsWith("lumitera.progress")).map((k) => [k, localStorage.getItem(k)])));
    // A second save (the page loop saves before the result screen), so that
    // both slots hold an entry.
    const firstMarker = branches.markers[0].line;
    await playToResult(page, (line) => (line === firstMarker ? wrong(line) : right(line)));
    let stored = await slots();
    assert.ok("lumitera.progress.0" in stored && "lumitera.progress.1" in stored, "a save did not go to the other slot");

    // Damage one byte of the newest entry's payload.
    const generation = (k) => Number(stored[k].split(":")[0]);
    const keys = Object.keys(stored).filter((k) => /\.[01]$/.test(k));
    const newest = keys.reduce((a, b) => (generation(a) > generation(b) ? a : b));
    const spoil = (text) => { const i = text.indexOf(":") + 20; return text.slice(0, i) + (text[i] === "A" ? "B" : "A") + text.slice(i + 1); };

    {
        await page.evaluate(([k, v]) => localStorage.setItem(k, v), [newest, spoil(stored[newest])]);
        await page.reload();
        await page.evaluate(() => window.lumitera.ready);
        // The older entry may hold a place in the day: it is offered first.
        await runUntil(page, 0, (e) => e.ev === "page" || e.ev === "resume-offer", "first page");
        if ((await events(page)).some((e) => e.ev === "resume-offer")) await touch(page, "FromStartButton");
        await runUntil(page, 0, (e) => e.ev === "page", "first page");
        const evs = await events(page);
        // The older entry is intact and has PushF: it is not written again.
        assert.ok(!evs.some((e) => e.ev === "store" && e.key === "PushF"), "the older intact entry did not win");
        const kept = Object.keys(await slots()).filter((k) => k.includes(".damaged-"));
        assert.equal(kept.length, 1, "the damaged entry was not kept aside");
    }

    // Every entry damaged: a fresh start, and each damaged entry kept. The
    // page's own save of its read line and place comes first, so that the
    // reload's flush has nothing left to write over the damage.
    await pass(page, 1000);
    stored = await slots();
    const before = Object.keys(stored).filter((k) => k.includes(".damaged-")).length;
    const live = Object.keys(stored).filter((k) => /\.[01]$/.test(k));
    for (const k of live) await page.evaluate(([key, v]) => localStorage.setItem(key, v), [k, spoil(stored[k])]);
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    const p = await runUntil(page, 0, (e) => e.ev === "page", "first page");
    assert.equal(p.day, 1);
    const evs = await events(page);
    assert.ok(evs.some((e) => e.ev === "store" && e.key === "PushF" && e.value === 1), "the defaults were not read");
    assert.ok(evs.some((e) => e.ev === "log" && /stored progress was damaged/.test(e.msg)));
    const after = await slots();
    const kept = Object.keys(after).filter((k) => k.includes(".damaged-"));
    assert.equal(kept.length, before + live.length);
    for (const k of live) assert.ok(kept.some((d) => after[d] === spoil(stored[k])), "a damaged entry was changed or lost");
    assert.deepEqual(problems, []);
    await context.close();
});

test("keys as in the window (Space, Enter, 2, Escape) and the script hook's errors", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context, { clock: false });
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    await runUntilActive(page, "NextPage");
    const from = await eventCount(page);
    await page.keyboard.press("Space");
    await page.keyboard.press("Enter");
    await runUntil(page, from, (e) => e.ev === "page", "page turned by the keyboard");
    const taps = (await events(page, from)).filter((e) => e.ev === "tap");
    assert.ok(taps.length >= 2 && taps.every((t) => t.name === "NextPage"));

    // On to the first choice by Space; 2 answers it with the second answer.
    const marker = branches.markers[0];
    for (let n = 0; n < 100 && !(await lastPage(page)).choice; ++n) {
        await page.keyboard.press("Space");
        await pass(page, 150);
    }
    assert.equal((await lastPage(page)).line, marker.line);
    await pass(page, 800);
    const at = await eventCount(page);
    await page.keyboard.press("Digit2");
    const next = await runUntil(page, at, (e) => e.ev === "page", "the page after the answer");
    assert.equal(next.line, marker.answer2);

    // The reader's keys reach the game as in the window: Escape opens the
    // menu and closes it again.
    for (const open of [true, false]) {
        const k = await eventCount(page);
        await page.keyboard.press("Escape");
        await runUntil(page, k, (e) => e.ev === "menu" && e.open === open, `the menu ${open ? "opened" : "closed"} by Escape`);
    }

    await assert.rejects(page.evaluate(() => window.lumitera.run("frames 1\nfly away")), /run:2: /);
    await assert.rejects(page.evaluate(() => window.lumitera.run("until screen name=Nowhere max 0.1")), /run:1: no 'screen' event/);
    assert.deepEqual(problems, []);
    await context.close();
});

test("after one visit the game starts with the network cut, and is installable", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context, { clock: false });
    const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        return (await fetch(link.href)).json();
    });
    assert.equal(manifest.orientation, "portrait");
    assert.ok(manifest.icons.some((i) => i.sizes === "512x512"));
    // An identity of its own, and an icon a launcher may cut to its shape.
    assert.equal(manifest.id, "./");
    assert.ok(manifest.icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"));
    // The worker has taken over and holds every file of the build.
    await page.evaluate(() => navigator.serviceWorker.ready);
    const index = await page.evaluate(() => fetch("assets.json").then((r) => r.json()));
    const wanted = [...Object.values(index.pictures), ...Object.values(index.sounds)];
    for (let t = 0; ; t += 200) {
        const missing = await page.evaluate(async (urls) => {
            const keys = await caches.keys();
            const cache = await caches.open(keys.find((k) => k.startsWith("lumitera-")));
            const out = [];
            for (const u of urls) if (!(await cache.match(u))) out.push(u);
            return out;
        }, wanted);
        if (missing.length === 0) break;
        assert.ok(t < 20000, `not cached after 20 s: ${missing.join(" ")}`);
        await page.waitForTimeout(200);
    }

    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await page.evaluate(() => window.lumitera.run("wait 1.5"));
    const evs = await events(page);
    assert.ok(evs.some((e) => e.ev === "page" && e.day === 1), "no page offline");
    assert.ok(evs.some((e) => e.ev === "shown"));
    const stats = await drawnPage(page);
    assert.ok(stats.colours >= 200 && stats.bright > 500, "the first page offline lacks its picture or its text");
    assert.deepEqual(problems, []);
    await context.close();
});

// Which sounds started, seen at Web Audio's own door; `refuse` makes the
// browser's decoder refuse Vorbis, as browsers without it do.
async function watchSound(context, refuse) {
    await context.addInitScript((refuseVorbis) => {
        window.startedSounds = [];
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...a) {
            window.startedSounds.push({ duration: this.buffer.duration, channels: this.buffer.numberOfChannels, loop: this.loop });
            return start.apply(this, a);
        };
        if (refuseVorbis)
            AudioContext.prototype.decodeAudioData = () => Promise.reject(new DOMException("no Vorbis here", "EncodingError"));
    }, refuse);
}

for (const refuse of [false, true]) {
    test(`music starts with the first touch (${refuse ? "decoded in wasm where the browser refuses Vorbis" : "decoded by the browser"})`, async () => {
        const context = await browser.newContext(PHONE);
        await watchSound(context, refuse);
        const { page, problems } = await openGame(context, { clock: false });
        await page.evaluate(() => window.lumitera.run("wait 0.5"));
        const music = (await events(page)).find((e) => e.ev === "sound" && e.event === "play" && e.loop);
        assert.ok(music, "the first page plays no music");
        assert.deepEqual(await page.evaluate(() => window.startedSounds), [], "sound before the reader touched the page");
        await touch(page, "NextPage");
        await page.waitForFunction(() => window.startedSounds.some((s) => s.loop), null, { timeout: 10000 });
        const started = await page.evaluate(() => window.startedSounds.find((s) => s.loop));
        assert.ok(started.duration > 1, `the music is ${started.duration} s long`);
        assert.deepEqual(problems, []);
        await context.close();
    });
}

test("turned sideways the canvas stays portrait, letterboxed, and touches still land", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context, { clock: false });
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    await page.setViewportSize({ width: 869, height: 411 });
    await page.waitForFunction(() => document.getElementById("game").width === Math.round(869 * 2.625));
    await page.evaluate(() => window.lumitera.run("frames 2"));
    // The whole-canvas control is the canvas: 411 points tall, 9:16, centred.
    const r = await rectOf(page, "NextPage") ?? (await runUntilActive(page, "NextPage"), await rectOf(page, "NextPage"));
    assert.ok(Math.abs(r.height - 411) < 1 && Math.abs(r.width - (411 * 1080) / 1920) < 1, JSON.stringify(r));
    assert.ok(Math.abs(r.x - (869 - r.width) / 2) < 1, "the canvas is not centred between bars");
    // The bars are black and take no taps.
    const bar = await page.evaluate(() => {
        const c = document.getElementById("game");
        return Array.from(c.getContext("2d").getImageData(10, 10, 1, 1).data.slice(0, 3));
    });
    assert.deepEqual(bar, [0, 0, 0]);
    let from = await eventCount(page);
    await page.touchscreen.tap(20, 200);
    await page.evaluate(() => window.lumitera.run("frames 2"));
    assert.ok((await events(page, from)).every((e) => e.ev !== "tap"), "a tap on a bar reached the scene");
    from = await eventCount(page);
    await touch(page, "NextPage");
    await page.evaluate(() => window.lumitera.run("frames 2"));
    const tap = (await events(page, from)).find((e) => e.ev === "tap");
    assert.equal(tap?.target, "NextPage");
    assert.deepEqual(problems, []);
    await context.close();
});

test("a damaged entry that cannot be kept aside is not written over", async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
        localStorage.setItem("lumitera.progress.0", "3:TE1UUlBST0c=:0123456789abcdef");
        localStorage.setItem("lumitera.progress.1", "not an entry");
        // The storage takes no new keys (as a full one does).
        const set = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
            if (String(key).includes(".damaged-")) throw new DOMException("full", "QuotaExceededError");
            return set.call(this, key, value);
        };
    });
    const { page, problems } = await openGame(context, { clock: false });
    const p = await runUntil(page, 0, (e) => e.ev === "page", "first page");
    assert.equal(p.day, 1);
    const evs = await events(page);
    assert.ok(evs.some((e) => e.ev === "store" && e.key === "PushF"), "the defaults were not read");
    // The save runs once the lock between tabs is held, a moment after the page.
    await runUntil(page, 0, (e) => e.ev === "log" && /not saving the progress/.test(e.msg), "the refused save");
    const stored = await page.evaluate(() => [localStorage.getItem("lumitera.progress.0"), localStorage.getItem("lumitera.progress.1")]);
    assert.deepEqual(stored, ["3:TE1UUlBST0c=:0123456789abcdef", "not an entry"]);
    assert.deepEqual(problems, []);
    await context.close();
});

test("a hidden page runs no frames and its sound waits; shown again it goes on", async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
        window.audioSwitches = [];
        for (const name of ["suspend", "resume"]) {
            const f = AudioContext.prototype[name];
            AudioContext.prototype[name] = function () { window.audioSwitches.push(name); return f.call(this); };
        }
    });
    const { page, problems } = await openGame(context, { clock: false });
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    await runUntilActive(page, "NextPage");
    await touch(page, "NextPage"); // sound is allowed from here on
    await page.waitForFunction(() => navigator.userActivation.hasBeenActive);
    const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    const whileHidden = await page.evaluate(() => Promise.race([
        window.lumitera.run("frames 1").then(() => "frame"),
        new Promise((res) => setTimeout(() => res("no frame"), 500)),
    ]));
    assert.equal(whileHidden, "no frame");
    assert.equal(await page.evaluate(() => window.audioSwitches.at(-1)), "suspend");
    await setHidden(false);
    await page.evaluate(() => window.lumitera.run("frames 2"));
    assert.equal(await page.evaluate(() => window.audioSwitches.at(-1)), "resume");
    assert.deepEqual(problems, []);
    await context.close();
});

// The game's frame count now, as a script's echo reports it.
async function frameNow(page) {
    const from = await eventCount(page);
    await page.evaluate(() => window.lumitera.run("echo now"));
    return (await events(page, from)).find((e) => e.ev === "echo").frame;
}

test("a page with nothing moving asks for no frames, and wakes for its timers and for input", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context);
    await runUntil(page, 0, (e) => e.ev === "reveal" && e.running === false, "the first line revealed");
    await pass(page, 500);
    const f0 = await frameNow(page);
    await pass(page, 3000);
    const ran = (await frameNow(page)) - f0;
    assert.ok(ran <= 3, `${ran} frames ran in 3 s on a page where nothing moves`);
    // Auto waits by a timer, not by frames: the page turns by itself.
    let from = await eventCount(page);
    await page.keyboard.press("KeyA");
    await runUntil(page, from, (e) => e.ev === "page", "auto's page turn", 6000);
    await page.keyboard.press("KeyA");
    await runUntil(page, from, (e) => e.ev === "auto" && e.on === false, "auto off");
    await runUntil(page, from, (e) => e.ev === "reveal" && e.running === false, "the next line revealed");
    // A touch wakes it: the tap reaches the game and the page turns.
    await pass(page, 500);
    from = await eventCount(page);
    await touch(page, "NextPage");
    await runUntil(page, from, (e) => e.ev === "page", "the page turned by a touch", 2000);
    assert.equal((await events(page, from)).filter((e) => e.ev === "tap").length, 1);
    assert.deepEqual(problems, []);
    await context.close();
});

// A one-finger touch gesture through the DevTools protocol, page points.
async function swipe(page, from, to, steps = 6) {
    const cdp = await page.context().newCDPSession(page);
    const at = (x, y) => [{ x, y, id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(from.x, from.y) });
    for (let i = 1; i <= steps; ++i) {
        const k = i / steps;
        await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k) });
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
}

test("a downward swipe on the text box opens the backlog and taps nothing; a drag inside it taps nothing either", async () => {
    const context = await browser.newContext(PHONE);
    const { page, problems } = await openGame(context);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    // Three pages, so that the backlog has lines.
    for (let i = 0; i < 3; ++i) {
        const from = await eventCount(page);
        await pass(page, 200);
        await runUntilActive(page, "NextPage");
        await touch(page, "NextPage");
        await pass(page, 20);
        if ((await events(page, from)).every((e) => e.ev !== "page")) await touch(page, "NextPage");
        await runUntil(page, from, (e) => e.ev === "page", "next page");
    }
    await pass(page, 300);
    const box = await rectOf(page, "TextBox");
    assert.ok(box, "no text box");
    let from = await eventCount(page);
    const x = box.x + box.width / 2, y = box.y + box.height * 0.2;
    await swipe(page, { x, y }, { x, y: y + box.height * 0.6 });
    const opened = await runUntil(page, from, (e) => e.ev === "backlog" && e.open === true, "the backlog opened by the swipe", 1000);
    assert.ok(opened.lines.length >= 3, JSON.stringify(opened));
    assert.ok((await events(page, from)).every((e) => e.ev !== "tap" && e.ev !== "page"), "the swipe also tapped");
    // A drag inside the open backlog scrolls it and is no tap: the backlog
    // stays open; the next plain touch is a tap again.
    from = await eventCount(page);
    await swipe(page, { x, y: 300 }, { x, y: 700 });
    await pass(page, 200);
    assert.ok((await events(page, from)).every((e) => e.ev !== "tap" && e.ev !== "backlog"), "the drag tapped or closed the backlog");
    await page.touchscreen.tap(x, 300);
    await runUntil(page, from, (e) => e.ev === "tap", "a tap after the drag", 1000);
    assert.deepEqual(problems, []);
    await context.close();
});

test("the canvas lies inside the safe area's insets, and touches still land on it", async () => {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    const cdp = await context.newCDPSession(page);
    const insets = { top: 48, left: 0, bottom: 34, right: 0 };
    await cdp.send("Emulation.setSafeAreaInsetsOverride", {
        insets: { ...insets, topMax: insets.top, leftMax: 0, bottomMax: insets.bottom, rightMax: 0 },
    });
    await page.goto(base);
    await page.evaluate(() => window.lumitera.ready);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    const stage = await page.evaluate(() => {
        const r = document.getElementById("game").getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, pixelH: document.getElementById("game").height };
    });
    assert.equal(stage.top, insets.top);
    assert.equal(stage.bottom, 869 - insets.bottom);
    assert.equal(stage.pixelH, Math.round((869 - insets.top - insets.bottom) * 2.625));
    // The game's canvas fills that box (letterboxed in it): the whole-canvas
    // control starts at or below the top inset and ends above the bottom one.
    await runUntilActive(page, "NextPage");
    const r = await rectOf(page, "NextPage");
    assert.ok(r.y >= insets.top - 0.5 && r.y + r.height <= 869 - insets.bottom + 0.5, JSON.stringify(r));
    const from = await eventCount(page);
    await touch(page, "NextPage");
    await runUntil(page, from, (e) => e.ev === "tap" && e.target === "NextPage", "a touch on the canvas", 2000);
    assert.deepEqual(problems, []);
    await context.close();
});
