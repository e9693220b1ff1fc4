// Decoded sound in the browser does not grow with play: day 1 played by
// touch over three music tracks, the samples of a track no longer playing
// are let go.
//
//   node tests/web/sound.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame, openGame, lastPage, eventCount, pass, touch, runUntil, turnPage, right } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);

test("the samples of music no longer playing are let go", async () => {
    const context = await game.browser.newContext(PHONE);
    await context.addInitScript(() => {
        window.music = [];
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...a) {
            const b = this.buffer;
            if (this.loop) window.music.push(b.length * b.numberOfChannels * 4);
            return start.apply(this, a);
        };
    });
    const { page, problems } = await openGame(context, `${game.base}?ads=interstitial=never`);
    await runUntil(page, 0, (e) => e.ev === "page", "the first page");
    // Day 1's third track starts at line 120.
    while ((await lastPage(page)).line < 122) {
        const p = await lastPage(page);
        if (p.choice) {
            const from = await eventCount(page);
            await pass(page, 800);
            await touch(page, `Sentaku${right(p.line)}`);
            await runUntil(page, from, (e) => e.ev === "page", "next page");
        } else {
            await turnPage(page);
        }
    }
    await page.waitForFunction(() => window.music.length >= 3, null, { timeout: 20000 });
    const tracks = await page.evaluate(() => window.music);
    const held = await page.evaluate(() => window.lumitera.soundBytes());
    const playing = tracks.at(-1);
    assert.ok(tracks.slice(0, -1).reduce((a, b) => a + b, 0) > 8 << 20, `the earlier tracks are small: ${tracks}`);
    assert.ok(held <= playing + (8 << 20), `${held} bytes of samples held, the track playing has ${playing} (all: ${tracks})`);
    assert.deepEqual(problems, []);
    await context.close();
});
