// The reader's place in the browser: a reload on a page of day 1 reached
// through a choice offers that page back, and 続きから returns to it.
//
//   node tests/web/resume.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame, branches, openGame, events, eventCount, rectOf, pass, touch, runUntil,
    runUntilActive, lastPage, turnPage } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);

// One page on: a choice by `answer`, any other page by two taps.
async function onePageOn(page, answer) {
    const p = await lastPage(page);
    if (!p.choice) return turnPage(page);
    const from = await eventCount(page);
    await pass(page, 800);
    await touch(page, `Sentaku${answer}`);
    return runUntil(page, from, (e) => e.ev === "page", "next page");
}

test("a reload on a page offers it back, and 続きから returns to that page", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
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
