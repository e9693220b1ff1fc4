// The start of the game in the browser, as on a desktop: the page's address
// steers it as the desktop's options do (?screen= as --screen), a value that
// cannot be used is told on the console with what the desktop would say and
// the game starts with the default, and a build whose layouts lack one of
// the game's screens does not start.
//
//   node tests/web/start.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServer } from "../../tools/web/serve.mjs";
import { PHONE, buildDirOf, events, openGame, pass, runUntil, servedGame } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);

test("?screen=Credits starts on the staff roll, as --screen Credits does", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, `${game.base}?screen=Credits`);
    await runUntil(page, 0, (e) => e.ev === "credits" && e.event === "start", "the staff roll");
    const screens = (await events(page)).filter((e) => e.ev === "screen").map((e) => e.name);
    assert.deepEqual(screens, ["Credits"]);
    assert.deepEqual(problems, []);
    await context.close();
});

// Each value the game cannot use: one console line naming it, saying what
// the desktop says of it and what is taken instead; the game then starts
// from its first screen, the ad set-up, to the first page.
for (const { query, says } of [
    { query: "?screen=Nope", says: /screen=Nope: no layout for the first screen "Nope" in \/data\/layouts; the game starts on "StartAdmob"/ },
    { query: "?review=maybe", says: /review=maybe: unknown review setting 'maybe' .*; the review runs with the defaults/ },
    { query: "?review=ok,frames=0x10", says: /review=ok,frames=0x10: .*; the review runs with the defaults/ },
    { query: "?seed=-3", says: /seed=-3: a seed is a whole number of 0 or more; the game starts with one from the clock/ },
    { query: "?ads=banner=maybe", says: /ads=banner=maybe: unknown ads setting .*; the ads run with the defaults/ },
]) {
    test(`${query}: told on the console, and the game starts with the default`, async () => {
        const context = await game.browser.newContext(PHONE);
        const { page, problems } = await openGame(context, `${game.base}${query}`);
        await runUntil(page, 0, (e) => e.ev === "page", "the first page");
        const screens = (await events(page)).filter((e) => e.ev === "screen").map((e) => e.name);
        assert.deepEqual(screens, ["StartAdmob", "Main"]);
        assert.equal(problems.length, 1, problems.join("\n"));
        assert.match(problems[0], says);
        await context.close();
    });
}

test("the settings that can be used are taken beside one that cannot", async () => {
    const context = await game.browser.newContext(PHONE);
    const { page, problems } = await openGame(context, `${game.base}?seed=x&screen=Credits&ads=banner=fail`);
    await runUntil(page, 0, (e) => e.ev === "credits" && e.event === "start", "the staff roll");
    assert.equal(problems.length, 1, problems.join("\n"));
    assert.match(problems[0], /seed=x/);
    await context.close();
});

// The build with its result screen's layout taken out of the data package:
// the start refuses it as a desktop's does, naming the file, and no screen
// of the game is shown.
const broken = mkdtempSync(join(tmpdir(), "lumitera-web-start-"));
after(() => rmSync(broken, { recursive: true, force: true }));

test("a build whose layouts lack the result screen does not start, and says why", async () => {
    cpSync(buildDir, broken, { recursive: true });
    const js = readFileSync(join(buildDir, "lumitera.js"), "utf8");
    const listed = '"filename":"/data/layouts/Result.json"';
    assert.ok(js.includes(listed), "the data package lists the result screen's layout");
    // The same length, so that the package's offsets still hold.
    writeFileSync(join(broken, "lumitera.js"), js.replace(listed, '"filename":"/data/layouts/Result.jsox"'));
    rmSync(join(broken, "lumitera.js.br"), { force: true });
    const server = await startServer({ root: broken, port: 0, host: "127.0.0.1" });
    try {
        const context = await game.browser.newContext(PHONE);
        const { page, problems } = await openGame(context, `http://127.0.0.1:${server.address().port}/`, { ready: false });
        await page.evaluate(() => window.lumitera.ready.catch(() => {}));
        await pass(page, 500);
        assert.ok(problems.some((p) => p.includes('/data/layouts/Result.json: the file is missing; the game loads the screen "Result"')),
            problems.join("\n"));
        assert.ok(await page.locator("#failed").isVisible(), "the page says the game did not load");
        assert.deepEqual((await events(page)).filter((e) => e.ev === "screen" || e.ev === "page"), []);
        await context.close();
    } finally {
        server.close();
    }
});
