// The game for a reader who cannot see the screen, as a phone's screen
// reader meets it: the page's accessibility tree (read with the DevTools
// protocol) holds the line shown and a labelled button for each control a
// tap reaches, and pressing such a button (the screen reader's activation)
// plays as a touch does; 「読み上げ」 reads each line aloud (a stand-in for the
// browser's speech synthesis records what it is asked to say).
//
//   node tests/web/access.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame, branches, openGame, events, eventCount, lastPage, pass, runUntil, right, wrong, playToResult, firstPageFromStart } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);
// Pages without an interstitial between the test's runs (one test asks for the ads apart).
const quiet = () => `${game.base}?ads=interstitial=never`;

// The accessibility tree as a screen reader gets it.
async function tree(page) {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const press = async (node) => {
        const { object } = await cdp.send("DOM.resolveNode", { backendNodeId: node.backendDOMNodeId });
        await cdp.send("Runtime.callFunctionOn", { objectId: object.objectId, functionDeclaration: "function () { this.click(); }" });
    };
    const name = (n) => n.name?.value ?? "";
    const role = (n) => n.role?.value ?? "";
    return {
        nodes,
        buttons: nodes.filter((n) => role(n) === "button" && !n.ignored).map((n) => ({ name: name(n), node: n })),
        // The text under the live region.
        live: () => {
            const region = nodes.find((n) => role(n) === "status");
            if (!region) return null;
            const byId = new Map(nodes.map((n) => [n.nodeId, n]));
            const texts = [];
            const walk = (n) => { if (role(n) === "StaticText") texts.push(name(n)); for (const c of n.childIds ?? []) walk(byId.get(c)); };
            walk(region);
            return { text: texts.join(""), live: region.properties?.find((p) => p.name === "live")?.value?.value };
        },
        press,
        done: () => cdp.detach(),
    };
}

// Presses the button named `label` in the tree, as the screen reader does.
async function pressNamed(page, label) {
    const t = await tree(page);
    const b = t.buttons.find((x) => x.name === label);
    assert.ok(b, `no button "${label}" in ${JSON.stringify(t.buttons.map((x) => x.name))}`);
    await t.press(b.node);
    await t.done();
}

// Waits for the page's buttons to follow the game (they follow it a moment
// after each frame that drew).
async function settled(page) {
    await pass(page, 300);
}

test("the line, the choice and every control are in the accessibility tree, and its buttons play the game", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, quiet());
    const first = await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    await pass(page, 300);
    await settled(page);
    let t = await tree(page);
    assert.deepEqual(t.live(), { text: first.text, live: "polite" });
    assert.ok(t.buttons.some((b) => b.name === "次へ") && t.buttons.some((b) => b.name === "メニュー"), JSON.stringify(t.buttons.map((b) => b.name)));
    await t.done();

    // Pressed twice (the first completes the line), 次へ turns the page.
    let from = await eventCount(page);
    await pressNamed(page, "次へ");
    await pass(page, 50);
    if ((await events(page, from)).every((e) => e.ev !== "page")) await pressNamed(page, "次へ");
    const second = await runUntil(page, from, (e) => e.ev === "page", "the page turned by the button");
    assert.equal(second.line, 1);
    await settled(page);
    t = await tree(page);
    assert.equal(t.live().text, second.text);
    await t.done();

    // On to the first choice: its question in the live region, its answers as buttons.
    const marker = branches.markers[0].line;
    while ((await lastPage(page)).line < marker) {
        // 次へ wherever the page has it (a page that ends a scene moves on by itself).
        from = await eventCount(page);
        for (let t = 0; t < 3000 && (await events(page, from)).every((e) => e.ev !== "page"); t += 250) {
            await pass(page, 250);
            const t2 = await tree(page);
            const next = t2.buttons.find((b) => b.name === "次へ");
            if (next) await t2.press(next.node);
            await t2.done();
        }
        await runUntil(page, from, (e) => e.ev === "page", "next page");
    }
    const choice = (await lastPage(page)).choice;
    assert.ok(choice, "no choice at the first marker");
    await pass(page, 800);
    await settled(page);
    t = await tree(page);
    assert.ok(t.live().text.includes(choice.q), t.live().text);
    const names = t.buttons.map((b) => b.name);
    assert.ok(names.includes(choice.a1) && names.includes(choice.a2), JSON.stringify(names));
    assert.ok(!names.includes("次へ"), "the page's own control is offered under the choice");
    await t.done();
    from = await eventCount(page);
    const answer = right(marker);
    await pressNamed(page, answer === 1 ? choice.a1 : choice.a2);
    const after = await runUntil(page, from, (e) => e.ev === "page", "the page after the answer");
    assert.equal(after.line, answer === 1 ? marker + 1 : branches.markers[0].answer2);

    // The menu's controls, by their labels, once it is open.
    await pressNamed(page, "メニュー");
    await settled(page);
    t = await tree(page);
    for (const label of ["バックログ", "オート", "スキップ", "設定", "閉じる"])
        assert.ok(t.buttons.some((b) => b.name === label), `${label} missing: ${JSON.stringify(t.buttons.map((b) => b.name))}`);
    await t.done();
    assert.deepEqual(problems, []);
    await context.close();
});

// The buttons over the canvas: all but the page's own 読み上げ setting.
const canvasButtons = (t) => t.buttons.map((b) => b.name).filter((n) => !n.startsWith("読み上げ"));

test("over the interstitial its close control is the one button, and pressing it closes the panel", async () => {
    const context = await game.browser.newContext(PHONE);
    // The ads as they come by default: the interstitial over a bad end's result.
    const { page, problems } = await openGame(context, game.base);
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    await playToResult(page, wrong);
    await runUntil(page, 0, (e) => e.ev === "ad" && e.event === "interstitial-shown", "the interstitial");
    await settled(page);
    let t = await tree(page);
    // Nothing under the panel is offered: a tap there would reach only the panel.
    assert.deepEqual(canvasButtons(t), ["広告を閉じる"]);
    await t.done();

    const from = await eventCount(page);
    await pressNamed(page, "広告を閉じる");
    await runUntil(page, from, (e) => e.ev === "ad" && e.event === "interstitial-destroyed", "the interstitial closed");
    const since = await events(page, from);
    assert.deepEqual(since.filter((e) => e.ev === "ad").map((e) => e.event), ["interstitial-closed", "interstitial-destroyed"]);
    assert.equal(since.find((e) => e.ev === "tap")?.name, "InterstitialClose");
    await settled(page);
    t = await tree(page);
    const names = canvasButtons(t);
    assert.ok(!names.includes("広告を閉じる"), JSON.stringify(names));
    assert.ok(names.includes("選択肢からやり直す"), JSON.stringify(names));
    await t.done();
    assert.deepEqual(problems, []);
    await context.close();
});

// The browser's speech synthesis, replaced: it records what it is asked to
// say, with which language and voice.
function standInSpeech(context, voiceLangs) {
    return context.addInitScript((langs) => {
        window.spoken = [];
        const voices = langs.map((lang, i) => ({ name: `voice${i}`, lang, voiceURI: `voice${i}`, localService: true, default: i === 0 }));
        window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; this.lang = ""; this.voice = null; } };
        Object.defineProperty(window, "speechSynthesis", {
            configurable: true,
            value: {
                speak(u) { window.spoken.push({ text: u.text, lang: u.lang, voice: u.voice?.lang ?? null }); },
                cancel() {},
                getVoices: () => voices,
                addEventListener() {},
            },
        });
    }, voiceLangs);
}

const toggleOf = (t) => t.buttons.find((b) => b.name.startsWith("読み上げ"));

test("読み上げ reads each line aloud in a Japanese voice, and is kept across a reload", async () => {
    const context = await game.browser.newContext(PHONE);
    await standInSpeech(context, ["en-US", "ja-JP"]);
    const { page, problems } = await openGame(context, quiet());
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    let t = await tree(page);
    assert.equal(toggleOf(t)?.name, "読み上げ: オフ");
    await t.done();
    assert.deepEqual(await page.evaluate(() => window.spoken), [], "spoken while off");
    await pressNamed(page, "読み上げ: オフ");
    t = await tree(page);
    assert.equal(toggleOf(t)?.name, "読み上げ: オン");
    await t.done();

    const from = await eventCount(page);
    await pass(page, 300);
    await pressNamed(page, "次へ");
    await pass(page, 50);
    if ((await events(page, from)).every((e) => e.ev !== "page")) await pressNamed(page, "次へ");
    const next = await runUntil(page, from, (e) => e.ev === "page", "the next page");
    assert.deepEqual(await page.evaluate(() => window.spoken), [{ text: next.text, lang: "ja-JP", voice: "ja-JP" }]);

    await page.reload();
    await page.evaluate(() => window.lumitera.ready);
    const first = await firstPageFromStart(page, "the first page after the reload");
    await pass(page, 100);
    assert.deepEqual(await page.evaluate(() => window.spoken), [{ text: first.text, lang: "ja-JP", voice: "ja-JP" }]);
    assert.deepEqual(problems, []);
    await context.close();
});

test("where the device has no Japanese voice, 読み上げ says so", async () => {
    const context = await game.browser.newContext(PHONE);
    await standInSpeech(context, ["en-US"]);
    const { page, problems } = await openGame(context, quiet());
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    const t = await tree(page);
    assert.equal(toggleOf(t)?.name, "読み上げ: オフ（この端末には日本語の音声がありません）");
    await t.done();
    assert.deepEqual(problems, []);
    await context.close();
});
