// The reader's hands in Chromium, row by row of the README's input table:
// a finger and the mouse (where a tap lands, what is no tap), the wheel both
// ways, keys held down while the system repeats them, and the reader's keys
// inside the backlog. Each test would fail on a wrong mapping of its row.
//
//   node tests/web/input.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
//
// The page keeps its real clock: frames come from requestAnimationFrame as a
// reader's would.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { startServer } from "../../tools/web/serve.mjs";
import * as played from "./play.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] ?? join(here, "../../build/web"));

const PHONE = { viewport: { width: 411, height: 869 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };
// A desktop browser: a mouse with a wheel, and a keyboard.
const DESKTOP = { viewport: { width: 900, height: 700 } };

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

// A page of the game on its first page, its console watched; `insets` are
// the safe area's (a phone's notch and home bar), which move the canvas.
async function openGame(kind, insets = null) {
    const context = await browser.newContext(kind);
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    if (insets) {
        const cdp = await context.newCDPSession(page);
        await cdp.send("Emulation.setSafeAreaInsetsOverride", {
            insets: { ...insets, topMax: insets.top, leftMax: insets.left, bottomMax: insets.bottom, rightMax: insets.right },
        });
    }
    await page.goto(base);
    await page.evaluate(() => window.lumitera.ready);
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    return { context, page, problems };
}

const events = (page, from = 0) => page.evaluate((k) => window.lumitera.events.slice(k), from);
const eventCount = (page) => page.evaluate(() => window.lumitera.events.length);
const rectOf = (page, name) => page.evaluate((n) => window.lumitera.rectOf(n), name);
const script = (page, text) => page.evaluate((t) => window.lumitera.run(t), text);

async function runUntil(page, from, pred, what, maxMs = 10000) {
    for (let t = 0; t <= maxMs; t += 50) {
        const hit = (await events(page, from)).find(pred);
        if (hit) return hit;
        await page.waitForTimeout(50);
    }
    throw new Error(`no ${what} within ${maxMs} ms`);
}

// Nothing matching `pred` in the next `ms` (a key's repeats, say, are done by then).
async function noneFor(page, from, pred, what, ms = 400) {
    await page.waitForTimeout(ms);
    const hit = (await events(page, from)).filter(pred);
    assert.equal(hit.length, 0, `${what}: ${JSON.stringify(hit)}`);
}

// Until the page shown has its line whole and its page-turn control up, so
// that a tap turns it at once (a tap by the script hook completes a line
// still being revealed); on a choice, at once.
async function readyToTurn(page) {
    let tapped = -1;
    for (let t = 0; t < 100; ++t) {
        const evs = await events(page);
        let at = evs.length - 1;
        while (at >= 0 && evs[at].ev !== "page") --at;
        if (at >= 0 && evs[at].choice) return;  // a choice has its answers instead
        const whole = evs.slice(at).some((e) => e.ev === "reveal" && e.running === false);
        if (await rectOf(page, "NextPage")) {
            if (whole) return;
            if (tapped !== at) {
                tapped = at;
                await script(page, "tap NextPage\nframes 1");
                continue;
            }
        }
        await page.waitForTimeout(50);
    }
    throw new Error("the page's line never came whole with its page-turn control");
}

const lastPage = async (page) => (await events(page)).filter((e) => e.ev === "page").pop();

// Turns pages by the script hook until line `line` (or a choice) is shown,
// then waits as readyToTurn does.
async function turnTo(page, line) {
    for (let n = 0; n < 50; ++n) {
        await readyToTurn(page);
        const p = await lastPage(page);
        if (p.line >= line || p.choice) return;
        const from = await eventCount(page);
        await script(page, "tap NextPage\nframes 1");
        await runUntil(page, from, (e) => e.ev === "page", "the next page");
    }
    throw new Error(`line ${line} not reached`);
}

// Where a page point lies on the 1080x1920 canvas: the whole-canvas control
// (NextPage) spans it.
const canvasPointOf = (c, x, y) => ({ x: ((x - c.x) * 1080) / c.width, y: ((y - c.y) * 1920) / c.height });

// A one-finger touch through the DevTools protocol, down, along `path`, up.
async function touchAlong(page, points) {
    const cdp = await page.context().newCDPSession(page);
    const at = (p) => [{ x: p.x, y: p.y, id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(points[0]) });
    for (const p of points.slice(1)) await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(p) });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
}

test("click, touch: a finger or the mouse taps the canvas point under it, when let go near where it went down", async () => {
    const notch = { top: 48, left: 0, bottom: 34, right: 0 };
    for (const [kind, how, insets] of [[PHONE, "finger", notch], [PHONE, "finger"], [DESKTOP, "mouse"]]) {
        const { context, page, problems } = await openGame(kind, insets);
        await readyToTurn(page);
        const c = await rectOf(page, "NextPage");
        // Points near the canvas's corners and its middle: a point scaled by
        // the wrong side, or offset by the bars, lands far from these.
        for (const [fx, fy] of [[0.15, 0.25], [0.85, 0.78], [0.5, 0.5], [0.3, 0.65]]) {
            const x = c.x + c.width * fx, y = c.y + c.height * fy;
            const want = canvasPointOf(c, x, y);
            const from = await eventCount(page);
            if (how === "finger") await page.touchscreen.tap(x, y);
            else await page.mouse.click(x, y);
            const tap = await runUntil(page, from, (e) => e.ev === "tap", `the ${how}'s tap at ${fx},${fy}`);
            assert.ok(Math.abs(tap.x - want.x) < 3 && Math.abs(tap.y - want.y) < 3,
                `the ${how}'s tap at ${fx},${fy} of the canvas landed at ${tap.x},${tap.y}, not ${want.x},${want.y}`);
            await page.waitForTimeout(100);
        }
        // Down, out past the slop and back: the browser follows the pointer on
        // the way, so this is no tap.
        const x = c.x + c.width / 2, y = c.y + c.height * 0.4, far = (60 * c.height) / 1920;
        let from = await eventCount(page);
        if (how === "finger") {
            await touchAlong(page, [{ x, y }, { x: x + far, y }, { x, y }]);
        } else {
            await page.mouse.move(x, y);
            await page.mouse.down();
            await page.mouse.move(x + far, y, { steps: 3 });
            await page.mouse.move(x, y, { steps: 3 });
            await page.mouse.up();
        }
        await noneFor(page, from, (e) => e.ev === "tap", `the ${how} went beyond the slop and back, and tapped`);
        // Within the slop all the way: a tap.
        from = await eventCount(page);
        if (how === "finger") await touchAlong(page, [{ x, y }, { x: x + far / 3, y: y + far / 3 }]);
        else {
            await page.mouse.move(x, y);
            await page.mouse.down();
            await page.mouse.move(x + far / 3, y + far / 3, { steps: 2 });
            await page.mouse.up();
        }
        await runUntil(page, from, (e) => e.ev === "tap", `the ${how}'s tap that wobbled within the slop`);
        assert.deepEqual(problems, []);
        await context.close();
    }
});

// The page's clock stopped (Playwright's): no animation frame runs unless the
// test moves it on, so whatever a tap or key shows at once came from a frame
// run in its own handler.
const atOnce = [
    { how: "a touch", act: (page) => played.touch(page, "NextPage") },
    { how: "Space", act: (page) => page.keyboard.press("Space") },
];
for (const { how, act } of atOnce) {
    test(`${how} turns the page in its own handler: the next page is built and drawn before any animation frame`, async () => {
        const context = await browser.newContext(PHONE);
        const { page, problems } = await played.openGame(context, base);
        await played.firstPageFromStart(page);
        await played.pass(page, 300);
        await played.touch(page, "NextPage"); // completes the line
        await played.runUntil(page, 0, (e) => e.ev === "reveal" && e.running === false, "the line whole");
        await played.pass(page, 500);
        const from = await eventCount(page);
        await page.evaluate(() => {
            window.drawsSince = 0;
            const proto = CanvasRenderingContext2D.prototype, f = proto.fillText;
            proto.fillText = function (...a) { ++window.drawsSince; return f.apply(this, a); };
        });
        await act(page);
        const since = await events(page, from);
        assert.ok(since.some((e) => e.ev === "page" && e.line === 1), JSON.stringify(since));
        assert.ok(await page.evaluate(() => window.drawsSince) > 0, "the new page was not drawn");
        assert.deepEqual(problems, []);
        await context.close();
    });
}

test("H and the right button hide the text box; any tap brings it back without turning the page", async () => {
    const { context, page, problems } = await openGame(DESKTOP);
    await turnTo(page, 1);
    const c = await rectOf(page, "NextPage");
    for (const hide of ["KeyH", "right button"]) {
        assert.equal(await rectOf(page, "ShowBox"), null, "the box is hidden before it was hidden");
        if (hide === "KeyH") await page.keyboard.press("KeyH");
        else await page.mouse.click(c.x + c.width / 2, c.y + c.height / 3, { button: "right" });
        for (let t = 0; t < 40 && !(await rectOf(page, "ShowBox")); ++t) await page.waitForTimeout(50);
        assert.ok(await rectOf(page, "ShowBox"), `${hide} did not hide the text box`);
        const from = await eventCount(page);
        await page.mouse.click(c.x + c.width / 2, c.y + c.height / 2);
        await runUntil(page, from, (e) => e.ev === "tap" && e.target === "ShowBox", "the tap on the hidden box");
        await noneFor(page, from, (e) => e.ev === "page", `the tap that showed the box after ${hide} turned the page`);
        assert.equal(await rectOf(page, "ShowBox"), null, `the box did not come back after ${hide}`);
    }
    assert.deepEqual(problems, []);
    await context.close();
});

test("the wheel: up opens the backlog, down scrolls on and past its newest line closes it; down with it closed does nothing", async () => {
    const { context, page, problems } = await openGame(DESKTOP);
    await turnTo(page, 3);
    const c = await rectOf(page, "NextPage");
    await page.mouse.move(c.x + c.width / 2, c.y + c.height / 2);
    let from = await eventCount(page);
    await page.mouse.wheel(0, 120);
    await noneFor(page, from, (e) => e.ev === "backlog" || e.ev === "tap", "the wheel down with the backlog closed");
    await page.mouse.wheel(0, -120);
    const opened = await runUntil(page, from, (e) => e.ev === "backlog", "the backlog opened by the wheel up");
    assert.equal(opened.open, true, "the wheel up closed the backlog instead of opening it");
    assert.ok(opened.lines.length >= 4, JSON.stringify(opened));
    from = await eventCount(page);
    await page.mouse.wheel(0, 120);
    const closed = await runUntil(page, from, (e) => e.ev === "backlog", "the backlog closed by the wheel down");
    assert.equal(closed.open, false);
    assert.ok((await events(page, from)).every((e) => e.ev !== "tap" && e.ev !== "page"), "the wheel tapped");
    assert.deepEqual(problems, []);
    await context.close();
});

test("Page Up/Down and Up/Down inside the backlog: one line back or on, a page on, past the newest closed", async () => {
    const { context, page, problems } = await openGame(DESKTOP);
    // More lines than the backlog shows at once (ten): the first choice
    // (line 7), answered by its key 1, and five pages after it.
    await turnTo(page, 7);
    assert.equal((await lastPage(page)).line, 7, "not on the first choice");
    await script(page, "frames 45");
    let from = await eventCount(page);
    await page.keyboard.press("Digit1");
    const answered = await runUntil(page, from, (e) => e.ev === "page", "the page after the answer 1");
    assert.equal(answered.line, 8, "the key 1 did not take the first answer");
    await turnTo(page, 13);

    const start = await eventCount(page);
    const backlog = async (keys) => {
        const at = await eventCount(page);
        for (const k of keys) await page.keyboard.press(k);
        await page.waitForTimeout(300);
        return (await events(page, at)).filter((e) => e.ev === "backlog").map((e) => e.open);
    };
    assert.deepEqual(await backlog(["PageDown"]), [], "Page Down with the backlog closed");
    // Opened at its newest line: Down stays there, so Page Down closes it.
    assert.deepEqual(await backlog(["PageUp"]), [true], "Page Up did not open the backlog");
    assert.deepEqual(await backlog(["ArrowDown", "PageDown"]), [false],
        "at the newest line Down should stay and Page Down close");
    // Up a line: the first Page Down scrolls back to the newest, the second closes.
    assert.deepEqual(await backlog(["PageUp", "ArrowUp", "PageDown"]), [true],
        "one line up, Page Down should scroll on, not close");
    assert.deepEqual(await backlog(["PageDown"]), [false], "past the newest line Page Down should close it");
    // Page Up twice: opened, then a page back, so one Page Down stays open.
    assert.deepEqual(await backlog(["PageUp", "PageUp", "PageDown"]), [true],
        "Page Up inside the backlog should scroll back");
    assert.deepEqual(await backlog(["PageDown"]), [false]);
    assert.ok((await events(page, start)).every((e) => e.ev !== "page"), "a backlog key turned the page");
    assert.deepEqual(problems, []);
    await context.close();
});

test("a key held down acts once however long the system repeats it", async () => {
    const { context, page, problems } = await openGame(DESKTOP);
    // Playwright sends a key pressed again before it is let go as a repeat.
    // Held for about half a second: longer than the page-turn control stays
    // away after a turn, and an even number of presses, so that a repeat
    // taken for a press would show.
    const hold = async (key, repeats = 11) => {
        for (let i = 0; i <= repeats; ++i) {
            await page.keyboard.down(key);
            await page.waitForTimeout(40);
        }
        await page.keyboard.up(key);
        await page.waitForTimeout(200);
    };
    for (const key of ["Space", "Enter", "NumpadEnter"]) {
        await readyToTurn(page);
        const from = await eventCount(page);
        await hold(key);
        const taps = (await events(page, from)).filter((e) => e.ev === "tap");
        assert.equal(taps.length, 1, `${key} held pressed the page-turn control ${taps.length} times`);
        assert.equal(taps[0].name, "NextPage");
        await runUntil(page, from, (e) => e.ev === "page", `the page turned by ${key}`);
    }
    for (const [key, ev] of [["Escape", "menu"], ["KeyA", "auto"]]) {
        // Held: on once; pressed again: off.
        let from = await eventCount(page);
        await hold(key);
        let seen = (await events(page, from)).filter((e) => e.ev === ev);
        assert.deepEqual(seen.map((e) => e.open ?? e.on), [true], `${key} held`);
        from = await eventCount(page);
        await page.keyboard.press(key);
        await runUntil(page, from, (e) => e.ev === ev && (e.open ?? e.on) === false, `${key} again`);
    }
    // H held hides the box once: it stays hidden.
    await hold("KeyH");
    assert.ok(await rectOf(page, "ShowBox"), "H held hid the text box and showed it again");
    await page.keyboard.press("KeyH");
    for (let t = 0; t < 20 && (await rectOf(page, "ShowBox")); ++t) await page.waitForTimeout(50);
    assert.equal(await rectOf(page, "ShowBox"), null, "H again did not bring the box back");
    // Ctrl held skips while it is down (read lines or not, it starts) and
    // the repeats start nothing more.
    const from = await eventCount(page);
    await hold("Control");
    const skips = (await events(page, from)).filter((e) => e.ev === "skip" && e.on === true);
    assert.equal(skips.length, 1, `Ctrl held started the skip ${skips.length} times`);
    assert.deepEqual(problems, []);
    await context.close();
});

test("Ctrl held skips until it is let go", async () => {
    const { context, page, problems } = await openGame(DESKTOP);
    // Skip passes unread lines too (a setting), so that it runs from the
    // first choice's second answer (line 26) on towards the next choice, 20
    // pages on: let go at once, it stops long before.
    await script(page, "frames 13\ntap MenuButton\ntap SettingsButton\ntap SkipUnreadUp\ntap SettingsClose\nframes 1");
    await turnTo(page, 7);
    await script(page, "frames 45\ntap Sentaku2\nframes 1");
    await turnTo(page, 26);
    const from = await eventCount(page);
    await page.keyboard.down("Control");
    const on = await runUntil(page, from, (e) => e.ev === "skip", "the skip begun by Ctrl");
    assert.equal(on.on, true, "Ctrl did not start the skip");
    await page.keyboard.up("Control");
    const off = await runUntil(page, from, (e) => e.ev === "skip" && e.on === false, "the skip's end");
    assert.equal(off.reason, "tap", `the skip ended for ${off.reason}, not because Ctrl was let go`);
    assert.ok((await lastPage(page)).line < 46, "the skip ran on to the next choice");
    assert.deepEqual(problems, []);
    await context.close();
});
