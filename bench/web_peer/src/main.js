// The peer game: the first picture of day 1, its music, and its opening lines
// one a page, revealed letter by letter at the pace of ours (0.05 s a letter),
// a tap completing the line or turning the page. The line is drawn by the
// page (the engine leaves the interface to the page). window.peer reports to
// the bench as window.lumitera does for ours.
import { Game, narration, newLabel, showImage, sound } from "@drincs/pixi-vn";

const LINES = __PEER_LINES__;
const events = [];
const emit = (e) => events.push({ ...e, at: performance.now() });
window.peer = { events, ready: null };

const line = document.getElementById("line");
let text = "", shown = 0, started = 0, revealing = false;
const kLetter = 50; // ms a letter
function reveal(t) {
    if (!revealing) return;
    const n = Math.min(text.length, Math.floor((t - started) / kLetter) + 1);
    if (n !== shown) { shown = n; line.textContent = text.slice(0, n); }
    if (n >= text.length) { revealing = false; emit({ ev: "reveal", running: false }); return; }
    requestAnimationFrame(reveal);
}
function showLine(s) {
    text = s;
    shown = 0;
    started = performance.now();
    revealing = true;
    line.textContent = "";
    emit({ ev: "page", text: s });
    requestAnimationFrame(reveal);
}

const steps = LINES.map((s, i) => async () => {
    if (i === 0) {
        await showImage("bg", __PEER_PICTURE__);
        sound.add("bgm", __PEER_MUSIC__);
        sound.play("bgm", { loop: true }).catch(() => {});
    }
    narration.dialogue = s;
    showLine(s);
});
newLabel("start", steps);

window.peer.ready = (async () => {
    await Game.init(document.getElementById("root"), { width: 1080, height: 1920, backgroundColor: "#000000" });
    await Game.start("start", {});
    emit({ ev: "shown" });
})();

window.addEventListener("pointerup", () => {
    if (revealing) {
        revealing = false;
        shown = text.length;
        line.textContent = text;
        emit({ ev: "reveal", running: false });
        return;
    }
    if (narration.canContinue) narration.continue({});
});
