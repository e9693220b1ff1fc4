// Debian's Chromium as the browser tests and the benchmark start it: found on
// PATH, headless, without the background traffic that a closed network
// refuses, and without its sandbox as root (where it does not run).
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

export function chromiumPath() {
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
        } catch { /* next */ }
    }
    throw new Error("no chromium on PATH (tools/install-deps.sh installs it)");
}

// gpu: a GPU process drawn on the CPU (SwiftShader), closer to a phone than
// software compositing.
export function launchChromium({ gpu = false } = {}) {
    const args = [...(gpu ? ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] : ["--disable-gpu"]), "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--no-first-run", "--disable-default-apps", "--disable-dev-shm-usage"];
    if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
    return chromium.launch({ executablePath: chromiumPath(), args });
}
