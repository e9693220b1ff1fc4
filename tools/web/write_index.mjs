// Writes build/web/assets.json: which file holds each picture and sound, so
// the page asks for what exists and knows a missing picture at once.
//   node tools/web/write_index.mjs OUT_DIR
import { readdirSync, writeFileSync } from "node:fs";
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
