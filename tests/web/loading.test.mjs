// What a reader sees while the game loads on a slow network: from the first
// paint the title and a bar of what has come, growing, until the game's first
// frame takes its place.
//
//   node tests/web/loading.test.mjs [BUILD_DIR]   (default build/web; ctest runs it)
import { test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, buildDirOf, servedGame } from "./play.mjs";

const buildDir = buildDirOf(process.argv[2]);
const game = servedGame(buildDir);

test("on a slow network the title and a growing bar show from the first paint until the first line", async () => {
    const context = await game.browser.newContext({ ...PHONE, serviceWorkers: "block" });
    // Every value the bar takes while the view is up, seen in the page.
    await context.addInitScript(() => {
        window.barValues = [];
        document.addEventListener("DOMContentLoaded", () => {
            const bar = document.querySelector("#loading [role=progressbar]");
            new MutationObserver(() => {
                if (!document.getElementById("loading").hidden) window.barValues.push(Number(bar.getAttribute("aria-valuenow")));
            }).observe(bar, { attributes: true, attributeFilter: ["aria-valuenow"] });
        });
    });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    // A slow phone network: 1.6 Mbit/s down, 150 ms each way.
    await cdp.send("Network.emulateNetworkConditions", {
        offline: false, latency: 300, downloadThroughput: 200000, uploadThroughput: 100000,
    });
    await page.goto(game.base, { waitUntil: "commit" });
    await page.waitForSelector("#loading h1", { state: "visible" });
    // The page paints its title without waiting for another file: nothing
    // blocks its rendering, and the first paint comes before the code has.
    const paint = await page.evaluate(() => new Promise((done) => {
        const look = () => {
            const fcp = performance.getEntriesByName("first-contentful-paint")[0];
            const wasm = performance.getEntriesByType("resource").find((e) => e.name.endsWith("lumitera.wasm"));
            if (!fcp || !wasm) return setTimeout(look, 20);
            done({
                fcp: fcp.startTime, wasm: wasm.responseEnd,
                blocking: performance.getEntriesByType("resource").filter((e) => e.renderBlockingStatus === "blocking").map((e) => e.name),
            });
        };
        look();
    }));
    assert.deepEqual(paint.blocking, []);
    assert.ok(paint.fcp < paint.wasm, JSON.stringify(paint));
    assert.equal(await page.textContent("#loading h1"), "ルミテラ");

    // The bar grows while the files come, and the first frame takes its place.
    await page.waitForFunction(() => (window.lumitera?.events ?? []).some((e) => e.ev === "shown"), null, { timeout: 60000 });
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => document.getElementById("loading").hidden), true, "the loading view stayed over the game");
    const values = await page.evaluate(() => window.barValues);
    const growing = values.every((v, i) => i === 0 || v >= values[i - 1]);
    assert.ok(values.length >= 4 && growing && values.some((v) => v > 0 && v < 100), `the bar showed ${values}`);
    assert.deepEqual(problems, []);
    await context.close();
});

// Makes every face the page asks for by name among the system's fonts
// missing, as on a phone without a Japanese font of its own.
const noSystemFont = () => {
    const Real = window.FontFace;
    window.FontFace = function (family, source, descriptors) {
        return new Real(family, typeof source === "string" && source.includes("local(") ? 'local("No Such Font Anywhere")' : source, descriptors);
    };
    window.FontFace.prototype = Real.prototype;
};

for (const system of [true, false]) {
    test(`the first line ${system ? "in the phone's own Japanese font, no font fetched" : "in the first pages' letters, the whole font after it"}`, async () => {
        const context = await game.browser.newContext({ ...PHONE, serviceWorkers: "block" });
        if (!system) await context.addInitScript(noSystemFont);
        const page = await context.newPage();
        const problems = [];
        page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
        page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
        const fonts = [];
        page.on("request", (r) => { if (r.url().includes("/fonts/")) fonts.push(r.url().replace(/.*\/fonts\//, "")); });
        await page.goto(game.base);
        await page.evaluate(() => window.lumitera.ready);
        const order = async () => (await page.evaluate(() => window.lumitera.events))
            .filter((e) => e.ev === "font" || e.ev === "shown").map((e) => (e.ev === "font" ? e.source : e.ev));
        if (system) {
            await page.waitForFunction(() => window.lumitera.events.some((e) => e.ev === "shown"));
            await page.waitForTimeout(500);
            assert.deepEqual(await order(), ["system", "shown"]);
            assert.deepEqual(fonts, []);
        } else {
            await page.waitForFunction(() => window.lumitera.events.some((e) => e.ev === "font" && e.source === "whole"));
            assert.deepEqual(await order(), ["first", "shown", "whole"]);
            assert.deepEqual(fonts, ["lumitera-first.woff2", "lumitera-sans.woff2"]);
        }
        // The line is drawn in it: bright letters in the text box.
        await page.evaluate(() => window.lumitera.run("wait 2"));
        const bright = await page.evaluate(() => {
            const c = document.getElementById("game");
            const r = window.lumitera.rectOf("qLabel");
            const s = c.width / c.getBoundingClientRect().width;
            const data = c.getContext("2d").getImageData(Math.round(r.x * s), Math.round(r.y * s), Math.round(r.width * s), Math.round(r.height * s)).data;
            let n = 0;
            for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 190) ++n;
            return n;
        });
        assert.ok(bright > 500, `${bright} text pixels`);
        assert.deepEqual(problems, []);
        await context.close();
    });
}
