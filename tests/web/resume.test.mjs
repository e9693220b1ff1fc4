// The reader's place in the browser: a reload on a page of day 1 reached
// through a choice offers that page back, and 続きから returns to it.
//
//   node tests/web/resume.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { startServer } from "../../tools/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const rootDir = resolve(here, "../..");
const buildDir = resolve(process.argv[2] ?? join(rootDir, "build/web"));
const branches = JSON.parse(readFileSync(join(rootDir, "data/Bun01.branch.json"), "utf8"));

const PHONE = { viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

let server, browser, base;

before(async () => {
    server = await startServer({ root: buildDir, port: 0, host: "127.0.0.1" });
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    server?.close();
});

const events = (page, from = 0) => page.evaluate((k) => window.lumitera.events.slice(k), from);
const eventCount = (page) => page.evaluate(() => window.lumitera.events.length);
const rectOf = (page, name) => page.evaluate((n) => window.lumitera.rectOf(n), name);
const pass = (page, ms) => page.clock.runFor(ms);

async function touch(page, name) {
    const r = await rectOf(page, name);
    assert.ok(r, `${name} is not on the screen`);
    await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function runUntil(page, from, pred, what, maxMs = 20000) {
    for (let t = 0; t <= maxMs; t += 100) {
        const hit = (await events(page, from)).find(pred);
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

// One page on: a choice by `answer`, any other page by two taps.
async function onePageOn(page, answer) {
    const p = await lastPage(page);
    const from = await eventCount(page);
    if (p.choice) {
        await pass(page, 800);
        await touch(page, `Sentaku${answer}`);
    } else {
        await pass(page, 200);
        await runUntilActive(page, "NextPage");
        await touch(page, "NextPage");
        await pass(page, 20);
        if ((await events(page, from)).every((e) => e.ev !== "page")) await touch(page, "NextPage");
    }
    return runUntil(page, from, (e) => e.ev === "page", "next page");
}

test("a reload on a page offers it back, and 続きから returns to that page", async () => {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    await page.clock.install();
    await page.goto(base + "?ads=interstitial=never");
    await page.evaluate(() => window.lumitera.ready);
    await runUntil(page, 0, (e) => e.ev === "page", "first page");

    // Through the first choice by the answer that goes on, then a few pages more.
    const marker = branches.markers[0];
    const goesOn = marker.wrong === 1 ? 2 : 1;
    let shown = await lastPage(page);
    for (let n = 0; n < 200 && !shown.choice; ++n) shown = await onePageOn(page, goesOn);
    assert.ok(shown.choice, "no choice on day 1");
    for (let n = 0; n < 6; ++n) shown = await onePageOn(page, goesOn);
    assert.ok(!shown.choice && !shown.GameEndF && shown.line > marker.line, JSON.stringify(shown));
    await pass(page, 1500); // the place is saved a moment into the page

    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await runUntilActive(page, "ResumeButton");
    for (const name of ["ResumeButton", "FromStartButton"]) {
        const r = await rectOf(page, name);
        assert.ok(r.width >= 48 && r.height >= 48, `${name} is ${r.width}x${r.height} CSS px`);
    }
    assert.ok((await events(page)).every((e) => e.ev !== "page"), "the day began under the offer");

    const from = await eventCount(page);
    await touch(page, "ResumeButton");
    const back = await runUntil(page, from, (e) => e.ev === "page", "the kept page");
    const resume = (await events(page, from)).find((e) => e.ev === "resume");
    assert.deepEqual({ day: resume?.day, line: resume?.line }, { day: 1, line: shown.line });
    assert.equal(back.line, shown.line);
    assert.equal(back.text, shown.text);
    assert.deepEqual(back.slider, shown.slider);
    assert.deepEqual(problems, []);
    await context.close();
});
