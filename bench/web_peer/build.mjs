// Builds the peer game into OUT (never into the shipped build): its code by
// vite from the pinned packages here, its picture, music and font copied
// from our browser build in WEB, its lines the opening of day 1.
//   node bench/web_peer/build.mjs WEB OUT
import { build } from "vite";
import { cpSync, mkdirSync, readFileSync } from "node:fs";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export async function buildPeer(web, out) {
    const assets = JSON.parse(readFileSync(join(web, "assets.json"), "utf8"));
    const picture = assets.pictures.Haikei01, music = assets.sounds.BGM14;
    const lines = readFileSync(join(here, "../../data/Bun01.txt"), "utf8").split("\n").filter(Boolean).slice(0, 7);
    await build({
        root: here,
        logLevel: "error",
        base: "./",
        define: { __PEER_LINES__: JSON.stringify(lines), __PEER_PICTURE__: JSON.stringify(picture), __PEER_MUSIC__: JSON.stringify(music) },
        build: { outDir: out, emptyOutDir: true },
    });
    mkdirSync(join(out, "fonts"), { recursive: true });
    // The same picture and music files as ours loads.
    for (const file of [picture, music]) {
        mkdirSync(dirname(join(out, file)), { recursive: true });
        cpSync(join(web, file), join(out, file));
    }
    cpSync(join(web, "fonts", "lumitera-sans.woff2"), join(out, "fonts", "lumitera-sans.woff2"));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await buildPeer(resolve(process.argv[2]), resolve(process.argv[3]));
