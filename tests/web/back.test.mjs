// The phone's back button in the game: it closes the topmost panel or the
// menu, and on a page opens the menu, and the game stays.
//
//   node tests/web/back.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame, openGame, eventCount, pass, runUntil, touch, runUntilActive } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);
// Pages without an interstitial between the test's runs (one test asks for the ads apart).
const quiet = () => `${game.base}?ads=interstitial=never`;

test("back opens the menu on a page and closes the panel up or the menu, and never leaves the game", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, quiet());
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    await pass(page, 300);
    const back = async () => {
        const from = await eventCount(page);
        await page.evaluate(() => history.back());
        await pass(page, 100);
        return from;
    };
    let from = await back();
    await runUntil(page, from, (e) => e.ev === "menu" && e.open, "the menu opened by back");
    await runUntilActive(page, "BacklogButton");
    await touch(page, "BacklogButton");
    await runUntil(page, from, (e) => e.ev === "backlog" && e.open, "the backlog");
    from = await back();
    await runUntil(page, from, (e) => e.ev === "backlog" && !e.open, "the backlog closed by back");
    // The backlog was opened in place of the menu: on the page again, back
    // opens the menu, and closes it.
    from = await back();
    await runUntil(page, from, (e) => e.ev === "menu" && e.open, "the menu opened again by back");
    from = await back();
    await runUntil(page, from, (e) => e.ev === "menu" && !e.open, "the menu closed by back");
    // Again and again: still the game, on its page.
    for (let i = 0; i < 3; ++i) await back();
    assert.equal(new URL(page.url()).pathname, "/");
    assert.ok(await page.evaluate(() => !!window.lumitera));
    assert.deepEqual(problems, []);
    await context.close();
});
