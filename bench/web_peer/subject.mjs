// The peer game as the browser bench measures it (see web_bench.mjs): built
// by vite from the packages pinned here (npm ci) into a folder beside the
// build, never into it, and driven as ours is.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

export async function peerSubject(buildDir, lineComplete) {
    if (!existsSync(join(here, "node_modules", "@drincs", "pixi-vn")))
        execFileSync("npm", ["ci", "--no-audit", "--no-fund"], { cwd: here, stdio: "inherit" });
    const root = join(dirname(buildDir), "web-peer");
    const { buildPeer } = await import("./build.mjs");
    await buildPeer(buildDir, root);
    return {
        name: "peer",
        root,
        hook: "peer",
        picture: /Haikei01\./,
        lineComplete: (page) => lineComplete(page, "peer"),
        shown: (page) => page.evaluate(() => window.peer.events.find((e) => e.ev === "page").at),
        waitShown: (page) => page.waitForFunction(() => window.peer.events.some((e) => e.ev === "page")),
    };
}
