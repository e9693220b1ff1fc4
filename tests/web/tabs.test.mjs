// Two tabs of the browser build in one browser profile: their saves merge as
// two desktop instances' do, a save waits for the lock between tabs, and a
// save still waiting when its page is closed is written all the same.
//
//   node tests/web/tabs.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
//
// Set up with the shared play helpers (play.mjs): a phone's viewport, touches at the page point
// of an object's rectangle, and each page's clock moved on by the test (so
// a page runs no frames while the test moves the other's).
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, branches, servedGame, openGame as openPage, events, eventCount, rectOf, pass,
         touch as tap, runUntil, runUntilActive, playToResult, right, wrong } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
// The lock between tabs, named as the store's keys are.
const LOCK = "lumitera.progress";

const served = servedGame(buildDir);

// A tab of the game with its console watched, its clock in the test's hands;
// no interstitial comes between the tabs' runs and their saves.
async function openGame(context) {
    const { page, problems } = await openPage(context, `${served.base}?ads=interstitial=never`);
    page.problems = problems;
    await runUntil(page, 0, (e) => e.ev === "page", "first page");
    return page;
}

async function reload(page) {
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await runUntil(page, 0, (e) => e.ev === "page", "first page after the reload");
}

// Touches the object once it is on the screen.
async function touch(page, name, maxMs = 5000) {
    await runUntilActive(page, name, maxMs);
    await tap(page, name);
}

const firstMarker = branches.markers[0].line;
const failFirstChoice = (line) => (line === firstMarker ? wrong(line) : right(line));

// The large text size, chosen from the menu's settings on a page.
async function chooseLargeText(page) {
    const from = await eventCount(page);
    await touch(page, "MenuButton");
    await touch(page, "SettingsButton");
    await touch(page, "TextSizeUp");
    await runUntil(page, from, (e) => e.ev === "settings" && e.textSize === "large", "the large text size");
    await touch(page, "SettingsClose");
}

// What the endings screen shows, opened from the menu of a page or from the
// result screen: per day, the endings reached and whether it is locked.
async function endingsSeen(page, opener) {
    const from = await eventCount(page);
    if (opener === "menu") {
        await touch(page, "MenuButton");
        await touch(page, "EndingsMenuButton");
    } else {
        await touch(page, "EndingsButton");
    }
    const shown = await runUntil(page, from, (e) => e.ev === "endings", "the endings screen");
    return Object.fromEntries(shown.days.map((d) => [d.day, { reached: d.reached, locked: d.locked }]));
}

// The slots of the stored progress as the storage holds them now.
const slots = (page) => page.evaluate(() => [0, 1].map((n) => localStorage.getItem(`lumitera.progress.${n}`)));

test("two tabs: a day cleared in one, a setting and a bad end in the other; each sees the other's unlocks, and reloaded both see all of it", async () => {
    const context = await served.browser.newContext(PHONE);
    const a = await openGame(context);
    const b = await openGame(context);

    // Tab B chooses the large text; then tab A, which has not read it, clears day 1.
    await chooseLargeText(b);
    const cleared = await playToResult(a, right);
    assert.deepEqual(cleared.days, [1, 2]);
    const clearTitle = cleared.ending.title;

    // B saved nothing since: its endings screen has A's clear and day 2
    // open, taken up when the storage told it of A's write.
    const seenByB = await endingsSeen(b, "menu");
    assert.ok(seenByB[1].reached.includes(clearTitle), `tab B's endings lack the clear: ${JSON.stringify(seenByB[1])}`);
    assert.equal(seenByB[2].locked, false, "tab B does not see day 2 open");
    const back = await eventCount(b);
    await pass(b, 1000); // the screen has faded in
    await touch(b, "EndingsBack");
    await runUntil(b, back, (e) => e.ev === "page", "the page again");
    // The page comes back with the menu it was left by.
    await pass(b, 300);
    if (await rectOf(b, "MenuClose")) await touch(b, "MenuClose");

    // B reaches a bad end and saves last, from a store that never had day 2 of its own.
    const failed = await playToResult(b, failFirstChoice);
    assert.equal(failed.retry, true);
    assert.deepEqual(failed.days, [1, 2], "tab B's result screen lacks the day tab A unlocked");
    const badTitle = failed.ending.title;

    for (const [name, page] of [["A", a], ["B", b]]) {
        await reload(page);
        const evs = await events(page);
        assert.ok(evs.some((e) => e.ev === "settings" && e.textSize === "large"), `tab ${name} lost the large text`);
        const seen = await endingsSeen(page, "menu");
        assert.ok(seen[1].reached.includes(clearTitle), `tab ${name} lost the clear of day 1`);
        assert.ok(seen[1].reached.includes(badTitle), `tab ${name} lost the bad end`);
        assert.equal(seen[2].locked, false, `tab ${name} lost day 2`);
        assert.deepEqual(page.problems, []);
    }
    await context.close();
});

test("a save waits while another tab holds the lock, and is written when its page is closed first", async () => {
    const context = await served.browser.newContext(PHONE);
    const game = await openGame(context);
    // The first page's save of a fresh store is in; nothing else waits.
    await runUntil(game, 0, (e) => e.ev === "store" && e.key === "PushF", "the first save");
    await game.waitForFunction(() => localStorage.getItem("lumitera.progress.0") !== null);

    // Another page of the site holds the lock, as a tab in the middle of its save does.
    const holder = await context.newPage();
    await holder.goto(`${served.base}manifest.webmanifest`);
    await holder.evaluate((name) => new Promise((held) => {
        navigator.locks.request(name, () => { held(); return new Promise((r) => { window.letGo = r; }); });
    }), LOCK);

    const before = await slots(game);
    await chooseLargeText(game);
    await pass(game, 500);
    await game.waitForTimeout(300); // the lock's answer is no timer: real time for it
    assert.deepEqual(await slots(game), before, "saved while another tab held the lock");

    await game.close({ runBeforeUnload: true });
    // The closed tab's write reaches this one a moment later.
    await holder.waitForFunction((was) => localStorage.getItem("lumitera.progress.1") !== was[1] ||
        localStorage.getItem("lumitera.progress.0") !== was[0], before, { timeout: 5000 })
        .catch(() => assert.fail("the waiting save was lost with its page"));
    await holder.evaluate(() => window.letGo());

    const again = await openGame(context);
    assert.ok((await events(again)).some((e) => e.ev === "settings" && e.textSize === "large"), "the large text did not survive the close");
    assert.deepEqual(game.problems, []);
    assert.deepEqual(again.problems, []);
    await context.close();
});

test("without Web Locks the tabs' saves still merge at each save", async () => {
    const context = await served.browser.newContext(PHONE);
    await context.addInitScript(() => {
        Object.defineProperty(Navigator.prototype, "locks", { configurable: true, get: () => undefined });
    });
    const a = await openGame(context);
    const b = await openGame(context);
    assert.equal(await a.evaluate(() => navigator.locks), undefined);

    await chooseLargeText(a);
    const failed = await playToResult(b, failFirstChoice);
    const badTitle = failed.ending.title;

    for (const [name, page] of [["A", a], ["B", b]]) {
        await reload(page);
        assert.ok((await events(page)).some((e) => e.ev === "settings" && e.textSize === "large"), `tab ${name} lost the large text`);
        const seen = await endingsSeen(page, "menu");
        assert.ok(seen[1].reached.includes(badTitle), `tab ${name} lost the bad end`);
        assert.deepEqual(page.problems, []);
    }
    await context.close();
});
