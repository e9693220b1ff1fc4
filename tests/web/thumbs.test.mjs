// Controls sized for a thumb on a phone, and text readable with the phone
// turned sideways. On every screen and panel a reader reaches by touch, each
// control a tap reaches (the labelled buttons the page lays over the canvas,
// which stand where the game's hit test has them) is at least 48x48 CSS px
// and at least 8 px from its neighbours, in the phone's portrait viewport;
// turned to 869x411, the page line is drawn at 14 CSS px or more; and a pinch
// zooms the page without costing the game its taps.
//
//   node tests/web/thumbs.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
    PHONE, buildDirOf, servedGame, openGame, events, eventCount, pass, rectOf, touch, runUntil,
    runUntilActive, firstPageFromStart, turnPage, playToResult, lastPage, wrong,
} from "./play.mjs";

const game = servedGame(buildDirOf(process.argv[2]));
const THUMB = 48, APART = 8;

// The controls a tap reaches now, as the page lays them over the canvas.
async function controlsNow(page) {
    await pass(page, 300); // the layer follows the frames within 120 ms
    return page.evaluate(() => [...document.querySelectorAll("#a11y-controls button")].map((b) => {
        const r = b.getBoundingClientRect();
        return { name: b.dataset.name, x: r.x, y: r.y, w: r.width, h: r.height };
    }));
}

const contains = (a, b) => a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h;
// The empty space between two rectangles (negative where they overlap).
const gapBetween = (a, b) => Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h));
const size = (c) => `${c.w.toFixed(1)}x${c.h.toFixed(1)}`;

// Each control at least a thumb's size and clear of its neighbours; one that
// lies over a larger one (the menu control over the page's whole-canvas
// control) is the front one where they meet, which the hit test sees to.
async function checkThumbSized(page, where, expected) {
    const shown = await controlsNow(page);
    const names = shown.map((c) => c.name);
    for (const n of expected) assert.ok(names.includes(n), `${where}: ${n} is not among the controls a tap reaches (${names.join(", ")})`);
    for (const c of shown) {
        assert.ok(c.w >= THUMB && c.h >= THUMB, `${where}: ${c.name} is ${size(c)} CSS px`);
        // The labelled button stands where the game has the control.
        const r = await rectOf(page, c.name);
        assert.ok(r && Math.abs(r.x - c.x) < 1 && Math.abs(r.y - c.y) < 1 && Math.abs(r.width - c.w) < 1 &&
                  Math.abs(r.height - c.h) < 1, `${where}: ${c.name}'s button ${JSON.stringify(c)} is not on it ${JSON.stringify(r)}`);
    }
    for (let i = 0; i < shown.length; ++i) {
        for (let j = i + 1; j < shown.length; ++j) {
            const [a, b] = [shown[i], shown[j]];
            if (contains(a, b) || contains(b, a)) continue;
            const gap = gapBetween(a, b);
            assert.ok(gap >= APART, `${where}: ${a.name} and ${b.name} are ${gap.toFixed(1)} CSS px apart`);
        }
    }
    return shown;
}

const MENU = ["BacklogButton", "AutoButton", "SkipButton", "SettingsButton", "HideButton", "EndingsMenuButton", "MenuClose"];
const SETTINGS = ["TextSpeed", "AutoPause", "MusicVolume", "EffectsVolume", "TextSize", "SkipUnread"]
    .flatMap((s) => [`${s}Down`, `${s}Up`]).concat(["SettingsClose"]);
const RESULT = ["Yarinaoshi", "Day1", "EndingsButton", "OrvaneURL", "KelvoURL", "ReviewURL", "MyTwitterURL", "TOLVENURL", "PraivasyURL"];
const ENDINGS = ["EndingsBack", "Tab1", "Tab2", "Tab3", "Tab4", "Row01Replay"];

test("every control a reader taps, on every screen and panel, is thumb-sized and apart from its neighbours", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
    await firstPageFromStart(page);

    // The start's offer of a kept place: two pages on, kept, reloaded.
    await turnPage(page);
    await turnPage(page);
    await pass(page, 1500);
    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    await runUntilActive(page, "ResumeButton");
    await checkThumbSized(page, "the start's offer", ["ResumeButton", "FromStartButton"]);
    let from = await eventCount(page);
    await touch(page, "FromStartButton");
    await runUntil(page, from, (e) => e.ev === "page", "the day's first page");

    await pass(page, 300);
    await runUntilActive(page, "NextPage");
    await checkThumbSized(page, "a page", ["NextPage", "MenuButton"]);

    from = await eventCount(page);
    await touch(page, "MenuButton");
    await runUntil(page, from, (e) => e.ev === "menu" && e.open, "the menu");
    const menu = await checkThumbSized(page, "the menu", MENU);
    assert.ok(!menu.some((c) => c.name === "NextPage"), "the page's control reachable under the menu");

    await touch(page, "SettingsButton");
    await runUntilActive(page, "SettingsClose");
    await checkThumbSized(page, "the settings", SETTINGS);
    await touch(page, "SettingsClose");
    await pass(page, 100);

    // The backlog has no control of its own: a tap beside its panel closes it.
    if (!(await rectOf(page, "BacklogButton"))) {
        await touch(page, "MenuButton");
        await runUntilActive(page, "BacklogButton");
    }
    from = await eventCount(page);
    await touch(page, "BacklogButton");
    await runUntil(page, from, (e) => e.ev === "backlog" && e.open, "the backlog");
    const panel = await rectOf(page, "BacklogPanel");
    const all = await rectOf(page, "Backlog");
    const above = panel.y - all.y, below = all.y + all.height - (panel.y + panel.height);
    assert.ok(above >= THUMB, `the strip above the backlog is ${above.toFixed(1)} CSS px tall`);
    assert.ok(below >= THUMB, `the strip below the backlog is ${below.toFixed(1)} CSS px tall`);
    from = await eventCount(page);
    await page.touchscreen.tap(all.x + all.width / 2, all.y + above / 2);
    await runUntil(page, from, (e) => e.ev === "backlog" && !e.open, "the backlog closed by a tap above it");
    await pass(page, 100);
    if (await rectOf(page, "MenuClose")) await touch(page, "MenuClose");

    // A bad end: the result screen, then the endings screen from it.
    await pass(page, 300);
    await playToResult(page, wrong);
    await runUntilActive(page, "Yarinaoshi");
    await pass(page, 1200);
    await checkThumbSized(page, "the result screen", RESULT);
    from = await eventCount(page);
    await touch(page, "EndingsButton");
    await runUntil(page, from, (e) => e.ev === "endings", "the endings screen");
    await checkThumbSized(page, "the endings screen", ENDINGS);
    assert.deepEqual(problems, []);
    await context.close();
});

test("the failed banner's screen and the interstitial's × are thumb-sized too", async () => {
    const context = await game.browser.newContext(PHONE);
    {
        const { page, problems } = await openGame(context, `${game.base}?ads=banner=fail`);
        await runUntilActive(page, "Back");
        await checkThumbSized(page, "the error screen", ["Back"]);
        assert.deepEqual(problems, []);
        await page.close();
    }
    const { page, problems } = await openGame(context, `${game.base}?ads=banner=ok`);
    await firstPageFromStart(page);
    await playToResult(page, wrong);
    await runUntil(page, 0, (e) => e.ev === "ad" && e.event === "interstitial-shown", "the interstitial");
    await pass(page, 100);
    // The × is drawn on a light square in the panel's top right corner: its
    // rectangle on the screen, from the canvas's own pixels.
    const close = await page.evaluate(() => {
        const c = document.getElementById("game");
        const { data, width, height } = c.getContext("2d").getImageData(0, 0, c.width, c.height);
        let x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (let y = 0; y < height / 3; ++y) {
            for (let x = Math.floor(width / 2); x < width; ++x) {
                const k = (y * width + x) * 4;
                if (data[k] === 217 && data[k + 1] === 217 && data[k + 2] === 217) {
                    x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
                }
            }
        }
        const box = c.getBoundingClientRect(), k = box.width / c.width;
        return { name: "×", x: box.x + x0 * k, y: box.y + y0 * k, w: (x1 + 1 - x0) * k, h: (y1 + 1 - y0) * k };
    });
    assert.ok(close.w >= THUMB && close.h >= THUMB, `the interstitial's × is ${size(close)} CSS px`);
    const from = await eventCount(page);
    await page.touchscreen.tap(close.x + 3, close.y + 3); // its corner, not only its middle
    await runUntil(page, from, (e) => e.ev === "ad" && e.event === "interstitial-closed", "the interstitial closed by its corner");
    assert.deepEqual(problems, []);
    await context.close();
});

// Every letter the page draws on the game's canvas: its size and where, in
// device pixels.
const RECORD_LETTERS = () => {
    window.drawnLetters = [];
    const fill = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
        if (this.canvas.id === "game") window.drawnLetters.push({ text, px: parseFloat(this.font), x, y });
        return fill.call(this, text, x, y, ...rest);
    };
};

// The smallest size, in CSS px, of the letters of the page line drawn in the
// line's rectangle since the record was last cleared.
async function lineLetterSize(page) {
    const shown = await lastPage(page);
    const line = await rectOf(page, "qLabel");
    return page.evaluate(({ text, line }) => {
        const box = document.getElementById("game").getBoundingClientRect();
        const k = window.devicePixelRatio;
        const [x0, y0] = [(line.x - box.x) * k, (line.y - box.y) * k];
        const [x1, y1] = [x0 + line.width * k, y0 + line.height * k];
        const ofLine = new Set([...text]);
        const sizes = window.drawnLetters
            .filter((l) => ofLine.has(l.text) && l.x >= x0 - 1 && l.x <= x1 && l.y >= y0 - 1 && l.y <= y1)
            .map((l) => l.px);
        return { letters: sizes.length, css: Math.min(...sizes) / k };
    }, { text: shown.text, line });
}

test("turned sideways, the page line is drawn at 14 CSS px or more, and upright again as the layout has it", async () => {
    const context = await game.browser.newContext({ ...PHONE, viewport: { width: 869, height: 411 } });
    await context.addInitScript(RECORD_LETTERS);
    const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
    await firstPageFromStart(page);
    await pass(page, 300);
    await touch(page, "NextPage"); // the whole line at once
    await pass(page, 300);
    let drawn = await lineLetterSize(page);
    assert.ok(drawn.letters > 5, `only ${drawn.letters} letters of the line drawn`);
    assert.ok(drawn.css >= 14, `the line is drawn at ${drawn.css.toFixed(2)} CSS px sideways`);
    const box = await rectOf(page, "TextBox");
    const line = await rectOf(page, "qLabel");
    assert.ok(box.y <= line.y && box.y + box.height >= line.y + line.height, "the line stands outside its box");

    // Upright: the layout's own size (46 canvas pixels, 17.5 CSS px).
    await page.setViewportSize({ width: 411, height: 869 });
    await page.evaluate(() => { window.drawnLetters = []; });
    await pass(page, 300);
    drawn = await lineLetterSize(page);
    assert.ok(drawn.letters > 5 && Math.abs(drawn.css - 46 * 411 / 1080) < 0.6,
              `upright the line is drawn at ${drawn.css.toFixed(2)} CSS px`);
    // Sideways again, in the middle of the next page's reveal.
    const from = await eventCount(page);
    await touch(page, "NextPage");
    await runUntil(page, from, (e) => e.ev === "page", "the next page");
    await page.setViewportSize({ width: 869, height: 411 });
    await page.evaluate(() => { window.drawnLetters = []; });
    await pass(page, 3000);
    drawn = await lineLetterSize(page);
    assert.ok(drawn.letters > 5 && drawn.css >= 14, `sideways again the line is drawn at ${drawn.css.toFixed(2)} CSS px`);
    assert.deepEqual(problems, []);
    await context.close();
});

// The game's gestures take one finger; two are the browser's, to zoom. The
// page lets the browser zoom (its viewport allows it, and the canvas leaves
// pinches to the browser), and zoomed in a tap still lands on what it is on.
// (Headless Chromium does not zoom for a synthesized pinch, so the zoom is
// set through the protocol.)
test("the page may be zoomed, and zoomed in a touch still lands on the control under it", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`, { clock: false });
    await firstPageFromStart(page);
    await runUntilActive(page, "NextPage");
    const viewport = await page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
    assert.ok(!/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(\.0*)?\b/.test(viewport), viewport);
    const touchAction = await page.evaluate(() => getComputedStyle(document.getElementById("game")).touchAction);
    assert.equal(touchAction, "pinch-zoom");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setPageScaleFactor", { pageScaleFactor: 2 });
    await page.waitForFunction(() => window.visualViewport.scale === 2);
    // The touch at the menu control's place on the page (the protocol's
    // touches are given in the page's CSS pixels, zoomed or not).
    const m = await rectOf(page, "MenuButton");
    const from = await eventCount(page);
    await page.touchscreen.tap(m.x + m.width / 2, m.y + m.height / 2);
    await page.waitForFunction((k) => window.lumitera.events.slice(k).some((e) => e.ev === "tap"), from, { timeout: 5000 });
    const tap = (await events(page, from)).find((e) => e.ev === "tap");
    assert.equal(tap.target, "MenuButton");
    assert.deepEqual(problems, []);
    await context.close();
});
