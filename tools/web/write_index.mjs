// Writes build/web/assets.json (which file holds each picture and sound, so
// the page asks for what exists and knows a missing picture at once) and
// sw.js from its template, with the build's files and a version made from
// their contents.
//   node tools/web/write_index.mjs OUT_DIR
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { join, extname, basename } from "node:path";

const out = process.argv[2];
const pictures = {};
const sounds = {};
for (const file of readdirSync(join(out, "assets")).sort()) {
    const ext = extname(file);
    const name = basename(file, ext);
    if (ext === ".webp" || (ext === ".png" && !(name in pictures))) pictures[name] = `assets/${file}`;
    else if (ext === ".ogg" || ext === ".wav") sounds[name] = `assets/${file}`;
}
writeFileSync(join(out, "assets.json"), JSON.stringify({ pictures, sounds }, null, 1) + "\n");

const core = ["./", "index.html", "shell.js", "shell.css", "lumitera.js", "lumitera.wasm", "lumitera.data",
    "assets.json", "manifest.webmanifest", "fonts/lumitera-sans.woff2", "fonts/LICENSE-OFL.txt",
    "icons/icon-192.png", "icons/icon-512.png"];
const assets = [...Object.values(pictures), ...Object.values(sounds)];
const hash = createHash("sha256");
for (const f of [...core.slice(1), ...assets]) hash.update(f).update(readFileSync(join(out, f)));
const template = readFileSync(join(out, "sw.js.in"), "utf8");
writeFileSync(join(out, "sw.js"), template.replace("@VERSION@", hash.digest("hex").slice(0, 16))
    .replace("@CORE@", JSON.stringify(core)).replace("@ASSETS@", JSON.stringify(assets)));
