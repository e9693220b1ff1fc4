// The reader's progress in the browser's storage when the browser will not
// keep it: full, or blocked for the site. Played by touch in a phone's
// viewport; the trace, the notice on the canvas and a reload show what was
// kept.
//
//   node tests/web/store.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame, branches, openGame, events, eventCount, runUntil, runUntilActive, touch, firstPageFromStart,
    pass, turnPage, playToResult, right, wrong } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);

// How each refusal is made, and how it is lifted. Both hold for the page's
// whole session (a reload too) until lifted.
const refusals = {
    // Filled to the quota before the game starts.
    full: {
        says: /full \(QuotaExceededError/,
        init: () => {
            if (sessionStorage.getItem("filled")) return;
            sessionStorage.setItem("filled", "1");
            let n = 0;
            for (let size = 1 << 20; size >= 1; size >>= 1) {
                const chunk = "x".repeat(size);
                try { for (;;) localStorage.setItem(`filler${n++}`, chunk); } catch { /* full at this size */ }
            }
        },
        lift: () => { for (const k of Object.keys(localStorage)) if (k.startsWith("filler")) localStorage.removeItem(k); },
    },
    // As a browser's "block site data" does: every use throws.
    blocked: {
        says: /does not let this site store data \(SecurityError/,
        init: () => {
            const real = Object.getOwnPropertyDescriptor(window, "localStorage");
            Object.defineProperty(window, "localStorage", {
                configurable: true,
                get() {
                    if (!sessionStorage.getItem("lifted")) throw new DOMException("The operation is insecure.", "SecurityError");
                    return real.get.call(window);
                },
            });
        },
        lift: () => sessionStorage.setItem("lifted", "1"),
    },
};

const noticeStates = (evs) => evs.filter((e) => e.ev === "active" && e.name === "SaveNotice").map((e) => e.on);

for (const [name, refusal] of Object.entries(refusals)) {
    test(`storage ${name}: every refused save is said and shown, and the next good save writes all of it`, async () => {
        const context = await game.browser.newContext(PHONE);
        await context.addInitScript(refusal.init);
        const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
        const refused = await runUntil(page, 0, (e) => e.ev === "save", "the first save");
        assert.equal(refused.ok, false, JSON.stringify(refused));
        assert.match(refused.error, refusal.says);
        assert.deepEqual(noticeStates(await events(page)), [true]);

        // A run to a bad end: its ending is reached and not saved.
        const firstMarker = branches.markers[0].line;
        const res = await playToResult(page, (line) => (line === firstMarker ? wrong(line) : right(line)));
        const saves = (await events(page)).filter((e) => e.ev === "save");
        assert.ok(saves.length >= 3 && saves.every((s) => s.ok === false), JSON.stringify(saves.slice(0, 3)));

        // The storage takes writes again: the next save (the retry's page's
        // read lines) writes everything reached, and the notice goes.
        await page.evaluate(refusal.lift);
        await runUntilActive(page, "Yarinaoshi");
        let from = await eventCount(page);
        await touch(page, "Yarinaoshi");
        const choice = await runUntil(page, from, (e) => e.ev === "page", "the page after the retry");
        assert.equal(choice.line, firstMarker);
        await pass(page, 800);
        await touch(page, `Sentaku${right(firstMarker)}`);
        await turnPage(page);
        const good = await runUntil(page, from, (e) => e.ev === "save" && e.ok, "a save that succeeds");
        assert.ok(good);
        assert.deepEqual(noticeStates(await events(page)), [true, false]);

        // After a reload all of it is there: no reminder scheduled again, and
        // the bad end is one already seen.
        await page.reload();
        await page.evaluate(() => window.lumitera.ready);
        await firstPageFromStart(page, "the first page after the reload");
        let evs = await events(page);
        assert.ok(!evs.some((e) => e.ev === "store" && e.key === "PushF"), "the reminder's flag was lost");
        const again = await playToResult(page, (line) => (line === firstMarker ? wrong(line) : right(line)));
        assert.deepEqual(again.ending, { ...res.ending, first: false }, JSON.stringify([res.ending, again.ending]));
        evs = await events(page);
        assert.ok(evs.filter((e) => e.ev === "save").every((s) => s.ok), "a save failed after the storage came back");
        assert.deepEqual(noticeStates(evs), []);
        assert.deepEqual(problems, []);
        await context.close();
    });
}

test("the browser is asked to keep the site's storage", async () => {
    const context = await game.browser.newContext(PHONE);
    await context.addInitScript(() => {
        window.persistAsked = 0;
        navigator.storage.persisted = async () => false;
        navigator.storage.persist = async () => { ++window.persistAsked; return false; };
    });
    const { page, problems } = await openGame(context, game.base, { clock: false });
    await page.waitForFunction(() => window.lumitera.events.some((e) => e.ev === "persist"));
    assert.equal(await page.evaluate(() => window.persistAsked), 1);
    assert.deepEqual((await events(page)).find((e) => e.ev === "persist"), { ev: "persist", granted: false });
    assert.deepEqual(problems, []);
    await context.close();
});

test("damaged stored progress is told on the canvas for a while", async () => {
    const context = await game.browser.newContext(PHONE);
    await context.addInitScript(() => {
        if (!sessionStorage.getItem("spoilt")) localStorage.setItem("lumitera.progress.0", "3:TE1UUlBST0c=:0123456789abcdef");
        sessionStorage.setItem("spoilt", "1");
    });
    const { page, problems } = await openGame(context, game.base);
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    const shown = (evs) => evs.filter((e) => e.ev === "active" && e.name === "DamagedNotice").map((e) => e.on);
    assert.deepEqual(shown(await events(page)), [true]);
    await runUntil(page, 0, (e) => e.ev === "active" && e.name === "DamagedNotice" && !e.on, "the notice gone", 12000);
    // A start on the entry saved since tells nothing.
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await firstPageFromStart(page, "the first page after the reload");
    assert.deepEqual(shown(await events(page)), []);
    assert.deepEqual(problems, []);
    await context.close();
});

test("lines turned just before the page is closed are kept as read", async () => {
    const context = await game.browser.newContext(PHONE);
    let { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    // Two pages turned, each within half a second, and the page closed at once.
    for (let n = 0; n < 2; ++n) await turnPage(page);
    assert.equal((await events(page)).filter((e) => e.ev === "page").at(-1).line, 2);
    await page.close({ runBeforeUnload: true });
    assert.deepEqual(problems, []);

    // Skip runs over every line read and stops at the first one not shown.
    ({ page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`));
    await firstPageFromStart(page);
    await pass(page, 300);
    const from = await eventCount(page);
    await page.keyboard.down("Control");
    const stop = await runUntil(page, from, (e) => e.ev === "skip" && e.on === false, "the skip's stop");
    await page.keyboard.up("Control");
    assert.equal(stop.reason, "unread");
    assert.equal((await events(page)).filter((e) => e.ev === "page").at(-1).line, 3);
    assert.deepEqual(problems, []);
    await context.close();
});
