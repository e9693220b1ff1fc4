// The ads stand-in in the browser build, in Chromium in a phone's viewport,
// touched as a reader touches it: the banner strip along the bottom, the
// interstitial over the result screen of a bad end, which takes every tap
// until its × control (or a script's close-ad) closes it, and the page's
// ads= setting.
//
//   node tests/web/ads.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
//
// Taps are touch events at page points found with window.lumitera.rectOf; the
// page's clock is Playwright's, moved on between taps.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, dirname } from "node:path";
import { PHONE, buildDirOf, branches, servedGame, openGame as openPage, events, eventCount, rectOf, pass, touch,
         runUntil, runUntilActive, lastPage } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const shotsDir = join(dirname(buildDir), "web-test");

// The stand-in's drawing (src/frontends/ads/ads_layer.cpp), in canvas units
// and 8-bit colours.
const CLOSE = { x: 900, y: 40, w: 140, h: 140 };
const INK = [23, 23, 31], CARD = [56, 56, 77], CLOSE_FACE = [217, 217, 217];
const STRIP = [41, 41, 51], TAG = [245, 199, 66];

const game = servedGame(buildDir);
mkdirSync(shotsDir, { recursive: true });

// A page of the game at `query`, its console watched, on Playwright's clock.
const openGame = (context, query = "") => openPage(context, game.base + query);
const adEvents = async (page, from = 0) => (await events(page, from)).filter((e) => e.ev === "ad").map((e) => e.event);

// Plays day 1 by touch from the page shown now, each choice answered as
// `answerOf(marker line)` says, until `stop(page event)` holds for a page just
// built (returned) or a result comes (returned when `stop` is none).
async function play(page, answerOf, stop) {
    for (let pages = 0; pages < 600; ++pages) {
        const p = await lastPage(page);
        const from = await eventCount(page);
        if (stop?.(p)) return p;
        if (p.GameEndF) {
            const res = await runUntil(page, from, (e) => e.ev === "result", "result screen");
            if (!stop) return res;
            // The day is over without the page sought: its interstitial closed,
            // day 1 again (a new run, new draws).
            await runUntil(page, from, (e) => e.ev === "ad" && e.event === "interstitial-shown", "the result's interstitial");
            await page.evaluate(() => window.lumitera.run("close-ad"));
            await runUntilActive(page, "Day1");
            await pass(page, 1000);
            const again = await eventCount(page);
            await touch(page, "Day1");
            await runUntil(page, again, (e) => e.ev === "page", "day 1 again");
            continue;
        }
        if (p.choice) {
            await pass(page, 800); // the answers are guarded for 0.7 s
            await touch(page, `Sentaku${answerOf(p.line)}`);
        } else {
            await pass(page, 200);
            await runUntilActive(page, "NextPage");
            await touch(page, "NextPage");
            await pass(page, 20);
            // A tap during the reveal completes the line; the next turns the page.
            if ((await events(page, from)).every((e) => e.ev !== "page")) await touch(page, "NextPage");
        }
        await runUntil(page, from, (e) => e.ev === "page" || e.ev === "result", "next page");
    }
    throw new Error("no end within 600 pages");
}

const right = (line) => { const m = branches.markers.find((k) => k.line === line); return m.wrong === 1 ? 2 : 1; };

// Into the bad end behind day 1's first choice; returns the result event.
async function playToFirstBadEnd(page) {
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    return play(page, () => branches.markers[0].wrong);
}

// The page point of a canvas point, through an object that spans the whole
// canvas (the result screen's Backdrop, the page's NextPage).
function pagePoint(whole, x, y) {
    return { x: whole.x + (x * whole.width) / 1080, y: whole.y + (y * whole.height) / 1920 };
}

// The colours of the canvas element at canvas points (as [r, g, b]).
async function coloursAt(page, whole, points) {
    const at = points.map(([x, y]) => pagePoint(whole, x, y));
    return page.evaluate((pts) => {
        const c = document.getElementById("game");
        const r = c.getBoundingClientRect();
        const s = c.width / r.width;
        const ctx = c.getContext("2d");
        return pts.map((p) => Array.from(ctx.getImageData(Math.floor((p.x - r.left) * s), Math.floor((p.y - r.top) * s), 1, 1).data.slice(0, 3)));
    }, at);
}

const near = (got, want, tolerance = 3) => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);

function assertColours(got, want, what) {
    got.forEach((c, i) => assert.ok(near(c, want[i]), `${what[i]}: ${c} where ${want[i]} was drawn`));
}

// The interstitial's panel: its backdrop, card, close control and its ×.
const PANEL = [[40, 300], [200, 1300], [CLOSE.x + 8, CLOSE.y + 8], [CLOSE.x + CLOSE.w / 2, CLOSE.y + CLOSE.h / 2]];
const PANEL_COLOURS = [INK, CARD, CLOSE_FACE, INK];
const PANEL_PARTS = ["the panel's backdrop", "its card", "the close control", "the × on it"];

const closings = [
    { how: "a touch on its × control", close: async (page, whole) => {
        const p = pagePoint(whole, CLOSE.x + CLOSE.w / 2, CLOSE.y + CLOSE.h / 2);
        await page.touchscreen.tap(p.x, p.y);
    } },
    { how: "close-ad in a script", close: (page) => page.evaluate(() => window.lumitera.run("close-ad")) },
];

for (const { how, close } of closings) {
    test(`after a bad end the interstitial takes every tap until ${how} closes it; the retry then goes on to the choice`, async () => {
        const context = await game.browser.newContext(PHONE);
        const { page, problems } = await openGame(context);
        const result = await playToFirstBadEnd(page);
        assert.equal(result.retry, true);

        // The result screen shows the interstitial loaded at the ad set-up.
        await runUntil(page, 0, (e) => e.ev === "ad" && e.event === "interstitial-shown", "the interstitial");
        const ads = await adEvents(page);
        assert.ok(ads.indexOf("interstitial-loaded") < ads.indexOf("interstitial-shown"), ads.join(" "));
        await pass(page, 100);
        const whole = await rectOf(page, "Backdrop");
        assert.ok(whole, "not on the result screen");
        assertColours(await coloursAt(page, whole, PANEL), PANEL_COLOURS, PANEL_PARTS);
        await page.screenshot({ path: join(shotsDir, "interstitial.png"), scale: "css" });

        // Touches on the retry and on the page under the panel reach nothing.
        const before = await eventCount(page);
        await touch(page, "Yarinaoshi");
        const corner = pagePoint(whole, 100, 1800);
        await page.touchscreen.tap(corner.x, corner.y);
        await pass(page, 1000);
        let since = await events(page, before);
        const taps = since.filter((e) => e.ev === "tap");
        assert.equal(taps.length, 2);
        for (const t of taps) assert.equal(t.target, "Interstitial", "a tap reached the page under the panel");
        assert.ok(!since.some((e) => e.ev === "screen" || e.ev === "page"), "the screen changed under the panel");
        assert.ok(!since.some((e) => e.ev === "ad" && e.event === "interstitial-closed"));

        const closing = await eventCount(page);
        await close(page, whole);
        await runUntil(page, closing, (e) => e.ev === "ad" && e.event === "interstitial-destroyed", "the interstitial closed");
        assert.deepEqual(await adEvents(page, closing), ["interstitial-closed", "interstitial-destroyed"]);
        await pass(page, 100);
        const after = await coloursAt(page, whole, PANEL);
        assert.ok(!after.every((c, i) => near(c, PANEL_COLOURS[i])), "the panel is still drawn");
        since = await events(page, closing);
        assert.ok(!since.some((e) => e.ev === "screen"), "closing it left the result screen");

        // The retry is reached again and leads back to the choice that failed.
        const retry = await eventCount(page);
        await touch(page, "Yarinaoshi");
        const back = await runUntil(page, retry, (e) => e.ev === "page", "the page after the retry");
        assert.equal((await events(page, retry)).find((e) => e.ev === "tap")?.target, "Yarinaoshi");
        assert.equal(back.line, branches.markers[0].line);
        assert.ok(back.choice, "the retry did not lead to the choice");
        assert.deepEqual(problems, []);
        await context.close();
    });
}

test("over a checkpoint's page the interstitial lets no key through; closed, the page comes back and keys work", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    // A checkpoint page shows the interstitial when its draw is 2.
    const at = await play(page, right, (p) => p.checkpoint && p.inter === 2);
    await runUntil(page, 0, (e) => e.ev === "ad" && e.event === "interstitial-shown", "the checkpoint's interstitial");
    await pass(page, 300);

    const before = await eventCount(page);
    for (const key of ["Space", "Escape", "KeyA", "PageUp"]) {
        await page.keyboard.press(key);
        await pass(page, 100);
    }
    const since = await events(page, before);
    assert.deepEqual(since.filter((e) => ["tap", "menu", "auto", "backlog", "page"].includes(e.ev)), [],
        "a key reached the page under the panel");

    const closing = await eventCount(page);
    await page.evaluate(() => window.lumitera.run("close-ad"));
    // Its close goes through the ad set-up again, back to the same page.
    const back = await runUntil(page, closing, (e) => e.ev === "page", "the page again");
    assert.equal(back.line, at.line);
    assert.ok((await events(page, closing)).some((e) => e.ev === "screen" && e.name === "StartAdmob"));
    const menu = await eventCount(page);
    await page.keyboard.press("Escape");
    await runUntil(page, menu, (e) => e.ev === "menu" && e.open, "the menu by Escape", 300);
    assert.deepEqual(problems, []);
    await context.close();
});

test("close-ad with no interstitial up fails the run with the runner's message", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    await assert.rejects(page.evaluate(() => window.lumitera.run("frames 1\nclose-ad")),
        /run:2: close-ad: no interstitial is showing/);
    assert.deepEqual(problems, []);
    await context.close();
});

// The strip as drawn at the first page: its badge at the left, its ground at
// the right edge of the bottom line.
const STRIP_POINTS = [[28, 1840], [1070, 1915]];

for (const { query, loads } of [{ query: "", loads: true }, { query: "?ads=banner=fail", loads: false }]) {
    test(`${query || "the defaults"}: ${loads ? "the banner strip along the bottom" : "no strip, and the Error screen"}`, async () => {
        const context = await game.browser.newContext(PHONE);
        const { page, problems } = await openGame(context, query);
        await runUntil(page, 0, (e) => e.ev === "page", "first page");
        await runUntil(page, 0, (e) => e.ev === "ad" && /^banner-(loaded|failed)$/.test(e.event), "the banner's load");
        await pass(page, 500);
        const ads = await adEvents(page);
        assert.equal(ads.includes("banner-loaded"), loads, ads.join(" "));
        assert.equal(ads.includes("banner-failed"), !loads, ads.join(" "));
        if (!loads) await runUntil(page, 0, (e) => e.ev === "screen" && e.name === "Error", "the Error screen");
        await pass(page, 500);
        // A full-canvas rectangle of either screen.
        const whole = (await rectOf(page, "NextPage")) ?? (await rectOf(page, "Backdrop"));
        assert.ok(whole, "no object spans the canvas");
        const colours = await coloursAt(page, whole, STRIP_POINTS);
        const drawn = near(colours[0], TAG) && near(colours[1], STRIP);
        assert.equal(drawn, loads, `at the bottom: ${JSON.stringify(colours)}`);
        assert.deepEqual(problems, []);
        await context.close();
    });
}

// Every kind of ads= value, as --ads takes it on a desktop: a good one steers
// the stand-in; an empty one is the defaults; a malformed or out-of-range one
// is one console error that names it and the defaults, with which the game plays.
const DEFAULTS = /banner=ok,interstitial=ok,latency=0\.5,close=manual/;
for (const { query, after, malformed } of [
    { query: "?ads=", after: ["banner-loaded", "interstitial-loaded"] },
    { query: "?ads=interstitial=fail", after: ["banner-loaded", "interstitial-failed"] },
    { query: "?ads=interstitial=never", after: ["banner-loaded"] },
    { query: "?ads=latency=86400", after: [] },
    { query: "?ads=banner=maybe", malformed: true },
    { query: "?ads=latency=0x10", malformed: true },
    { query: "?ads=latency=86401", malformed: true },
    { query: "?ads=close=inf", malformed: true },
    { query: "?ads=banner=ok,,close=1", malformed: true },
]) {
    test(`${query}: ${malformed ? "named on the console, and the defaults" : after.join(", ") || "nothing loads"}`, async () => {
        const context = await game.browser.newContext(PHONE);
        const { page, problems } = await openGame(context, query);
        await runUntil(page, 0, (e) => e.ev === "page", "first page");
        await pass(page, 1000);
        const loads = (await adEvents(page)).filter((e) => !/-created$/.test(e));
        if (malformed) {
            assert.deepEqual(loads, ["banner-loaded", "interstitial-loaded"], "the defaults");
            assert.equal(problems.length, 1, problems.join("\n"));
            assert.ok(problems[0].includes(query.slice(1)), problems[0]);
            assert.match(problems[0], DEFAULTS);
        } else {
            assert.deepEqual(loads, after);
            assert.deepEqual(problems, []);
        }
        await context.close();
    });
}
