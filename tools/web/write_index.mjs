// Writes build/web/assets.json (which file holds each picture and sound, so
// the page asks for what exists and knows a missing picture at once), the
// sizes of what the first line needs into index.html (its loading view), and
// sw.js from its template, with the build's files and a version made from
// their contents.
//   node tools/web/write_index.mjs OUT_DIR
import { readdirSync, readFileSync, writeFileSync, statSync } from "node:fs";
import { createHash } from "node:crypto";
import { brotliCompressSync, constants as zlib } from "node:zlib";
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

// The page's loading view counts what the game needs before its first line.
const boot = ["lumitera.wasm", "lumitera.data", "fonts/lumitera-first.woff2", "assets.json"];
const sizes = Object.fromEntries(boot.map((f) => [f, statSync(join(out, f)).size]));
const page = readFileSync(join(out, "index.html"), "utf8");
if (page.includes("@BOOT_SIZES@"))
    writeFileSync(join(out, "index.html"), page.replace("@BOOT_SIZES@", JSON.stringify(sizes).replaceAll('"', "&quot;")));

const core = ["./", "index.html", "shell.js", "lumitera.js", "lumitera.wasm", "lumitera.data",
    "assets.json", "manifest.webmanifest", "fonts/lumitera-first.woff2", "fonts/lumitera-sans.woff2", "fonts/LICENSE-OFL.txt",
    "icons/icon-48.png", "icons/icon-192.png", "icons/icon-512.png", "icons/icon-maskable-512.png"];
const assets = [...Object.values(pictures), ...Object.values(sounds)];
// Each file by a hash of its contents: the worker stores a file once, and
// after an update fetches only the files whose hash changed.
const files = {};
const hash = createHash("sha256");
for (const f of [...core.slice(1), ...assets]) {
    const bytes = readFileSync(join(out, f));
    files[f] = createHash("sha256").update(bytes).digest("hex").slice(0, 16);
    hash.update(f).update(bytes);
}
files["./"] = files["index.html"];
const template = readFileSync(join(out, "sw.js.in"), "utf8");
writeFileSync(join(out, "sw.js"), template.replace("@VERSION@", hash.digest("hex").slice(0, 16))
    .replace("@CORE@", JSON.stringify(core)).replace("@ASSETS@", JSON.stringify(assets))
    .replace("@FILES@", JSON.stringify(files)));

// What the first line needs, packed at Brotli's best beside it, so that the
// server sends it at once (tools/web/serve.mjs); a host that serves
// precompressed files can take them as they are.
for (const f of ["index.html", "shell.js", "lumitera.js", "lumitera.wasm", "lumitera.data", "assets.json"]) {
    const bytes = readFileSync(join(out, f));
    writeFileSync(join(out, `${f}.br`), brotliCompressSync(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
}
