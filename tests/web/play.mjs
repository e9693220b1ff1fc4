// What the browser tests share to play the game as a phone reader does: the
// phone's context, a page with its console watched, the trace, touches on
// an object's rectangle (window.lumitera.rectOf), the page's clock moved on
// between them, and day 1 played to its result.
import { before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { startServer } from "../../tools/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const rootDir = resolve(here, "../..");
export const buildDirOf = (arg) => resolve(arg ?? join(rootDir, "build/web"));
export const branches = JSON.parse(readFileSync(join(rootDir, "data/Bun01.branch.json"), "utf8"));

// The build in `buildDir` served on loopback and one Chromium, for the tests
// of one file: started before the first, ended after the last. The object's
// `browser` and `base` (the served address) are there once the tests run.
export function servedGame(buildDir, launch = {}) {
    const game = { server: null, browser: null, base: "" };
    before(async () => {
        game.server = await startServer({ root: buildDir, port: 0, host: "127.0.0.1" });
        game.base = `http://127.0.0.1:${game.server.address().port}/`;
        game.browser = await launchChromium(launch);
    });
    after(async () => {
        await game.browser?.close();
        game.server?.close();
    });
    return game;
}

export const PHONE = { viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

// A page of the game with its console watched (`problems` collects every
// error). `clock`: Playwright's clock, moved on by the test.
export async function openGame(context, url, { clock = true, ready = true } = {}) {
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    page.on("requestfailed", (r) => {
        if (r.failure()?.errorText !== "net::ERR_ABORTED") problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
    });
    if (clock) await page.clock.install();
    page.fakeClock = clock;
    await page.goto(url);
    if (ready) await page.evaluate(() => window.lumitera.ready);
    return { page, problems };
}

export const events = (page, from = 0) => page.evaluate((k) => window.lumitera.events.slice(k), from);
export const eventCount = (page) => page.evaluate(() => window.lumitera.events.length);
export const rectOf = (page, name) => page.evaluate((n) => window.lumitera.rectOf(n), name);
export const pass = (page, ms) => (page.fakeClock ? page.clock.runFor(ms) : page.waitForTimeout(ms));

export async function touch(page, name) {
    const r = await rectOf(page, name);
    assert.ok(r, `${name} is not on the screen`);
    await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

export async function runUntil(page, from, pred, what, maxMs = 20000) {
    for (let t = 0; t <= maxMs; t += 100) {
        const hit = (await events(page, from)).find(pred);
        if (hit) return hit;
        await pass(page, 100);
    }
    throw new Error(`no ${what} within ${maxMs} ms of page time`);
}

// The first page of a start: where a place in the day is kept it is offered
// first, and the day is begun at its first line, as on a fresh store.
export async function firstPageFromStart(page, what = "the first page") {
    const hit = await runUntil(page, 0, (e) => e.ev === "page" || e.ev === "resume-offer", what);
    if (hit.ev === "page") return hit;
    await touch(page, "FromStartButton");
    return runUntil(page, 0, (e) => e.ev === "page", what);
}

export async function runUntilActive(page, name, maxMs = 5000) {
    for (let t = 0; t <= maxMs; t += 50) {
        if (await rectOf(page, name)) return;
        await pass(page, 50);
    }
    throw new Error(`${name} did not appear within ${maxMs} ms`);
}

export const lastPage = (page) => page.evaluate(() => {
    const all = window.lumitera.events;
    for (let i = all.length - 1; i >= 0; --i) if (all[i].ev === "page") return all[i];
    return null;
});

// Turns the page shown now by touch: the first tap completes the line, the
// next turns it.
export async function turnPage(page) {
    const from = await eventCount(page);
    await pass(page, 200);
    await runUntilActive(page, "NextPage");
    await touch(page, "NextPage");
    await pass(page, 20);
    if ((await events(page, from)).every((e) => e.ev !== "page")) await touch(page, "NextPage");
    return runUntil(page, from, (e) => e.ev === "page" || e.ev === "result", "next page");
}

// Plays day 1 by touch from the page shown now until a `result` event,
// answering each choice as `answerOf(marker line)` says.
export async function playToResult(page, answerOf) {
    for (let pages = 0; pages < 600; ++pages) {
        const p = await lastPage(page);
        const from = await eventCount(page);
        if (p.GameEndF) return runUntil(page, from, (e) => e.ev === "result", "result screen");
        if (p.choice) {
            await pass(page, 800);
            await touch(page, `Sentaku${answerOf(p.line)}`);
            await runUntil(page, from, (e) => e.ev === "page" || e.ev === "result", "next page");
        } else {
            await turnPage(page);
        }
        const res = (await events(page, from)).find((e) => e.ev === "result");
        if (res) return res;
    }
    throw new Error("day 1 did not end within 600 pages");
}

export const right = (line) => { const m = branches.markers.find((k) => k.line === line); return m.wrong === 1 ? 2 : 1; };
export const wrong = (line) => branches.markers.find((k) => k.line === line).wrong;
