// The page around the game's wasm: the canvas and its size, the frame loop,
// pointer and key input, pictures, the font, sound, storage, and the test
// hook window.lumitera. The C++ side calls in through `host` (browser.cpp).
"use strict";
(() => {
    // The phone's own Japanese font where it has one (a face of the system's
    // found by name); else the game's subset, first the letters of the first
    // pages (LumiteraFirst), then all of it, loaded once the first line shows.
    const FONT = "LumiteraSans";
    const FIRST_FONT = "LumiteraFirst";
    const FONTS = `${FONT}, ${FIRST_FONT}`;
    const SYSTEM_FONTS = ["Hiragino Sans W3", "HiraginoSans-W3", "Hiragino Kaku Gothic ProN W3", "HiraKakuProN-W3",
        "Noto Sans CJK JP Regular", "NotoSansCJKjp-Regular", "Noto Sans JP Regular", "NotoSansJP-Regular",
        "Source Han Sans JP Regular", "SourceHanSansJP-Regular", "Yu Gothic Regular", "YuGothic-Regular",
        "Meiryo", "MS Gothic"].map((n) => `local("${n}")`).join(", ");
    const canvas = document.getElementById("game");
    // Desynchronized: drawn straight to the screen, not copied through the
    // compositor each frame (a few ms a frame where the browser paints on the CPU).
    const ctx = canvas.getContext("2d", { alpha: false, desynchronized: true });
    const measure = document.createElement("canvas").getContext("2d");

    let mod = null;
    let index = { pictures: {}, sounds: {} };
    const pictures = new Map(); // id -> { name, img, missing, tinted }
    const ascents = new Map();
    const events = [];
    const runs = new Map();
    let nextRun = 1;
    const screenshots = {};

    // ---- drawing ----

    const colour = (r, g, b) => `rgb(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)})`;

    function ascentOf(px) {
        let a = ascents.get(px);
        if (a === undefined) {
            measure.font = `${px}px ${FONTS}`;
            const m = measure.measureText("あ");
            a = m.fontBoundingBoxAscent ?? px * 1.16;
            ascents.set(px, a);
        }
        return a;
    }

    // A picture multiplied by a colour, as the window's colour modulation.
    function tinted(p, r, g, b) {
        const key = `${r},${g},${b}`;
        p.tinted ??= new Map();
        let c = p.tinted.get(key);
        if (!c) {
            c = document.createElement("canvas");
            c.width = p.img.naturalWidth;
            c.height = p.img.naturalHeight;
            const t = c.getContext("2d");
            t.drawImage(p.img, 0, 0);
            t.globalCompositeOperation = "multiply";
            t.fillStyle = colour(r, g, b);
            t.fillRect(0, 0, c.width, c.height);
            t.globalCompositeOperation = "destination-in";
            t.drawImage(p.img, 0, 0);
            p.tinted.set(key, c);
        }
        return c;
    }

    function draw(cmd) {
        const n = cmd.length;
        let i = 0;
        while (i < n) {
            switch (cmd[i]) {
                case 1: // clear w h
                    ctx.globalAlpha = 1;
                    ctx.fillStyle = "#000";
                    ctx.fillRect(0, 0, cmd[i + 1], cmd[i + 2]);
                    i += 3;
                    break;
                case 2: // fill x y w h r g b a
                    ctx.globalAlpha = cmd[i + 8];
                    ctx.fillStyle = colour(cmd[i + 5], cmd[i + 6], cmd[i + 7]);
                    ctx.fillRect(cmd[i + 1], cmd[i + 2], cmd[i + 3], cmd[i + 4]);
                    i += 9;
                    break;
                case 3: { // picture id x y w h r g b a
                    const p = pictures.get(cmd[i + 1]);
                    const [x, y, w, h, r, g, b, a] = cmd.subarray(i + 2, i + 10);
                    ctx.globalAlpha = a;
                    if (p && p.img) {
                        const white = r === 1 && g === 1 && b === 1;
                        ctx.drawImage(white ? p.img : tinted(p, r, g, b), x, y, w, h);
                    } else if (!p || p.missing) {
                        // No such picture: a flat rectangle of its colour.
                        ctx.fillStyle = colour(r, g, b);
                        ctx.fillRect(x, y, w, h);
                    }
                    i += 10;
                    break;
                }
                case 4: { // text px r g b n (cp x y a)*n
                    const px = cmd[i + 1];
                    const count = cmd[i + 5];
                    ctx.font = `${px}px ${FONTS}`;
                    ctx.fillStyle = colour(cmd[i + 2], cmd[i + 3], cmd[i + 4]);
                    ctx.textBaseline = "alphabetic";
                    const ascent = ascentOf(px);
                    let k = i + 6;
                    for (let j = 0; j < count; ++j, k += 4) {
                        ctx.globalAlpha = cmd[k + 3];
                        ctx.fillText(String.fromCodePoint(cmd[k]), cmd[k + 1], cmd[k + 2] + ascent);
                    }
                    i = k;
                    break;
                }
                case 5: // clip x y w h (blacked first)
                    ctx.save();
                    ctx.beginPath();
                    ctx.rect(cmd[i + 1], cmd[i + 2], cmd[i + 3], cmd[i + 4]);
                    ctx.clip();
                    ctx.globalAlpha = 1;
                    ctx.fillStyle = "#000";
                    ctx.fillRect(cmd[i + 1], cmd[i + 2], cmd[i + 3], cmd[i + 4]);
                    i += 5;
                    break;
                case 6:
                    ctx.restore();
                    i += 1;
                    break;
                case 7: // quad x0 y0 x1 y1 x2 y2 x3 y3 r g b a
                    ctx.globalAlpha = cmd[i + 12];
                    ctx.fillStyle = colour(cmd[i + 9], cmd[i + 10], cmd[i + 11]);
                    ctx.beginPath();
                    ctx.moveTo(cmd[i + 1], cmd[i + 2]);
                    for (let k = 3; k < 9; k += 2) ctx.lineTo(cmd[i + k], cmd[i + k + 1]);
                    ctx.closePath();
                    ctx.fill();
                    i += 13;
                    break;
                default:
                    throw new Error(`unknown drawing command ${cmd[i]} at ${i}`);
            }
        }
        ctx.globalAlpha = 1;
    }

    function definePicture(id, name) {
        const url = index.pictures[name];
        const p = { name, img: null, missing: !url };
        pictures.set(id, p);
        if (!url) return;
        // Loaded when first drawn; the scene is drawn again once it is here.
        const img = new Image();
        img.decoding = "async";
        img.src = url;
        img.decode().then(() => {
            p.img = img;
            if (mod) { mod._lumi_redraw(); wake(); }
        }, () => {
            p.missing = true;
            if (mod) { mod._lumi_redraw(); wake(); }
        });
    }

    // As the window's font library gives it: ascent and descent, whole pixels.
    function fontHeight(px) {
        measure.font = `${px}px ${FONTS}`;
        const m = measure.measureText("あ");
        return Math.round((m.fontBoundingBoxAscent ?? px * 1.16) + (m.fontBoundingBoxDescent ?? px * 0.29));
    }
    function advance(cp, px) {
        measure.font = `${px}px ${FONTS}`;
        return Math.round(measure.measureText(String.fromCodePoint(cp)).width);
    }

    // ---- sound ----

    // Ogg Vorbis to an AudioBuffer with the wasm side's decoder; null when
    // the data is no Vorbis.
    function decodeVorbis(data, context) {
        const bytes = new Uint8Array(data);
        const p = mod._malloc(bytes.length);
        const info = mod._malloc(8);
        const out = mod._malloc(4);
        try {
            mod.HEAPU8.set(bytes, p);
            const frames = mod._lumi_decode_vorbis(p, bytes.length, info, out);
            if (frames < 0) return null;
            const channels = mod.HEAP32[info >> 2], rate = mod.HEAP32[(info >> 2) + 1];
            const samples = mod.HEAP32[out >> 2];
            try {
                const buffer = context.createBuffer(channels, Math.max(1, frames), rate);
                const pcm = mod.HEAP16.subarray(samples >> 1, (samples >> 1) + frames * channels);
                for (let c = 0; c < channels; ++c) {
                    const ch = buffer.getChannelData(c);
                    for (let i = 0; i < frames; ++i) ch[i] = pcm[i * channels + c] / 32768;
                }
                return buffer;
            } finally {
                mod._free(samples);
            }
        } finally {
            mod._free(p);
            mod._free(info);
            mod._free(out);
        }
    }

    // Decoded sound is large (a minute of music is about 21 MB of samples):
    // a clip's samples are kept while a voice plays it, and past that only
    // the clips used last, within kSpareSound bytes, so that memory does not
    // grow with every track of a day. A clip let go is fetched (from the
    // worker's cache) and decoded again when it is next played.
    const kSpareSound = 8 << 20;
    const sound = {
        context: null,
        buffers: new Map(), // clip -> { promise: Promise<AudioBuffer|null>, bytes, used }
        voices: new Map(), // id -> { source, gain, clip }
        uses: 0,
        unlock() {
            if (!this.context) {
                const Ctx = window.AudioContext || window.webkitAudioContext;
                if (!Ctx) return;
                this.context = new Ctx();
            }
            if (this.context.state === "suspended" && !document.hidden) this.context.resume().catch(() => {});
        },
        buffer(clip) {
            let b = this.buffers.get(clip);
            if (!b) {
                const url = index.sounds[clip];
                if (!url || !this.context) return Promise.resolve(null);
                // The browser decodes what it can; Vorbis where it cannot is
                // decoded by the wasm side.
                const entry = { promise: null, bytes: 0, used: 0 };
                entry.promise = fetch(url).then((r) => r.arrayBuffer())
                    .then((data) => this.context.decodeAudioData(data.slice(0)).catch(() => decodeVorbis(data, this.context)))
                    .catch(() => null)
                    .then((buf) => {
                        entry.bytes = buf ? buf.length * buf.numberOfChannels * 4 : 0;
                        this.trim();
                        return buf;
                    });
                this.buffers.set(clip, entry);
                b = entry;
            }
            b.used = ++this.uses;
            return b.promise;
        },
        // Lets go of the samples of clips no voice plays, the least recently
        // used first, until those kept are within kSpareSound.
        trim() {
            const playing = new Set();
            for (const v of this.voices.values()) playing.add(v.clip);
            const idle = [...this.buffers].filter(([clip, b]) => !playing.has(clip) && b.bytes > 0)
                .sort((a, b) => a[1].used - b[1].used);
            let spare = idle.reduce((n, [, b]) => n + b.bytes, 0);
            for (const [clip, b] of idle) {
                if (spare <= kSpareSound) break;
                this.buffers.delete(clip);
                spare -= b.bytes;
            }
        },
        // Bytes of decoded samples held now (for the benchmark).
        decodedBytes() {
            let n = 0;
            for (const b of this.buffers.values()) n += b.bytes;
            return n;
        },
        play(id, clip, volume, loop) {
            this.stop(id, false);
            const voice = { clip, volume, loop, source: null, gain: null, stopped: false };
            this.voices.set(id, voice);
            this.trim(); // the clip this voice played before may go
            if (!this.context) return; // no tap yet: browsers allow sound only after one
            this.buffer(clip).then((buf) => {
                if (!buf || voice.stopped) return;
                voice.gain = this.context.createGain();
                voice.gain.gain.value = voice.volume;
                voice.gain.connect(this.context.destination);
                voice.source = this.context.createBufferSource();
                voice.source.buffer = buf;
                voice.source.loop = loop;
                voice.source.connect(voice.gain);
                voice.source.onended = () => {
                    if (loop || this.voices.get(id) !== voice) return;
                    this.voices.delete(id);
                    this.trim();
                };
                voice.source.start();
                wake();
            });
        },
        stop(id, trim = true) {
            const v = this.voices.get(id);
            if (!v) return;
            v.stopped = true;
            try { v.source?.stop(); } catch { /* never started */ }
            v.gain?.disconnect();
            this.voices.delete(id);
            if (trim) this.trim();
        },
        volume(id, volume) {
            const v = this.voices.get(id);
            if (!v) return;
            v.volume = volume;
            if (v.gain) v.gain.gain.value = volume;
        },
        // The music that should be playing starts once sound is allowed.
        resumeLooping() {
            // A snapshot: play() puts a new voice in the map.
            for (const [id, v] of [...this.voices]) if (v.loop && !v.source && !v.stopped) this.play(id, v.clip, v.volume, v.loop);
        },
    };

    // ---- storage ----

    function storageGet(key) {
        try { return localStorage.getItem(key); } catch { return null; }
    }
    // True, or why the browser refused the write.
    function storageSet(key, value) {
        try {
            localStorage.setItem(key, value);
            return true;
        } catch (e) {
            const name = e && e.name ? e.name : "Error";
            const what = name === "QuotaExceededError" ? "the browser's storage for this site is full"
                : name === "SecurityError" ? "the browser does not let this site store data"
                : "the browser's storage is not available";
            return `${what} (${name}${e && e.message ? `: ${e.message}` : ""})`;
        }
    }
    function storageRemove(key) {
        try { localStorage.removeItem(key); } catch { /* nothing to do */ }
    }

    // A save of the progress runs inside a lock that every tab of the game
    // asks for, after reading what the others saved; without Web Locks the
    // store saves at once.
    function requestSaveLock(name) {
        if (!navigator.locks) return false;
        const save = () => mod._lumi_save_progress();
        navigator.locks.request(name, save).catch(save);
        return true;
    }
    // A page hidden or closed may never run again: the lines read and a save
    // still waiting for the lock are saved at once, without it.
    const pageLeaving = () => { if (mod) mod._lumi_page_leaving(); };
    window.addEventListener("pagehide", pageLeaving);
    document.addEventListener("visibilitychange", () => { if (document.hidden) pageLeaving(); });
    // Asks the browser to keep the site's storage when it runs short of
    // space; where it says no, the progress may be cleared with the site's
    // other data under pressure (the README says so).
    function askToKeepStorage() {
        const storage = navigator.storage;
        if (!storage || !storage.persist) return;
        (storage.persisted ? storage.persisted() : Promise.resolve(false)).then((kept) => (kept ? true : storage.persist()))
            .then((kept) => events.push({ ev: "persist", granted: !!kept }), () => {});
    }
    // Another tab wrote: the store takes up what it saved.
    window.addEventListener("storage", (e) => {
        if (mod && e.storageArea === localStorage) withString(e.key ?? "", (p) => mod._lumi_storage_changed(p));
    });

    // ---- for readers who cannot see the screen ----

    // The line shown now in a live region (a screen reader reads it as it
    // changes), each control a tap reaches as a labelled button over it
    // (a screen reader's activation presses it), and the setting 「読み上げ」,
    // which reads each line aloud with the browser's speech synthesis.
    const access = {
        line: document.getElementById("a11y-line"),
        layer: document.getElementById("a11y-controls"),
        toggle: document.getElementById("a11y-speech"),
        shown: "",
        refreshTimer: 0,
        speaking: (() => { try { return localStorage.getItem("lumitera.speech") === "1"; } catch { return false; } })(),
        voice: null,
        voices: false,
        say(text) {
            if (this.line) this.line.textContent = text;
            if (!this.speaking || !window.speechSynthesis || !text) return;
            speechSynthesis.cancel();
            const u = new SpeechSynthesisUtterance(text);
            u.lang = "ja-JP";
            if (this.voice) u.voice = this.voice;
            speechSynthesis.speak(u);
        },
        page(e) {
            const c = e.choice;
            this.say(c ? `${c.q}　1: ${c.a1}　2: ${c.a2}` : e.text);
        },
        pickVoice() {
            const all = window.speechSynthesis ? speechSynthesis.getVoices() : [];
            this.voices = all.length > 0;
            this.voice = all.find((v) => /^ja([-_]|$)/i.test(v.lang)) ?? null;
            this.label();
        },
        label() {
            if (!this.toggle) return;
            const state = this.speaking ? "オン" : "オフ";
            this.toggle.disabled = !window.speechSynthesis;
            this.toggle.setAttribute("aria-pressed", String(this.speaking));
            this.toggle.textContent = !window.speechSynthesis ? "読み上げ（このブラウザでは使えません）"
                : this.voice ? `読み上げ: ${state}`
                : `読み上げ: ${state}（この端末には日本語の音声がありません）`;
        },
        // The controls as the game has them now, soon after a frame drew.
        refreshSoon() {
            if (this.refreshTimer || !this.layer) return;
            this.refreshTimer = setTimeout(() => { this.refreshTimer = 0; this.refresh(); }, 120);
        },
        refresh() {
            const p = mod._lumi_controls();
            const json = mod.UTF8ToString(p);
            mod._free(p);
            if (json === this.shown) return;
            this.shown = json;
            const buttons = JSON.parse(json).map((c) => {
                const b = document.createElement("button");
                b.type = "button";
                b.className = "control";
                b.dataset.name = c.name;
                b.textContent = c.label || c.name;
                Object.assign(b.style, { left: `${c.x}px`, top: `${c.y}px`, width: `${c.w}px`, height: `${c.h}px` });
                b.addEventListener("click", () => {
                    sound.unlock();
                    sound.resumeLooping();
                    withString(c.name, (n) => mod._lumi_press_control(n));
                    wake();
                });
                return b;
            });
            this.layer.replaceChildren(...buttons);
        },
    };
    access.toggle?.addEventListener("click", () => {
        access.speaking = !access.speaking;
        try { localStorage.setItem("lumitera.speech", access.speaking ? "1" : "0"); } catch { /* kept for this visit */ }
        if (!access.speaking) window.speechSynthesis?.cancel();
        access.label();
    });
    if (window.speechSynthesis) speechSynthesis.addEventListener?.("voiceschanged", () => access.pickVoice());
    access.pickVoice();

    // ---- the host the wasm calls ----

    const host = {
        draw,
        advance,
        fontHeight,
        definePicture,
        emit(json) {
            const e = JSON.parse(json);
            events.push(e);
            if (e.ev === "shown") loadingDone();
            else if (e.ev === "page") access.page(e);
            else if (e.ev === "result") access.say(e.text);
        },
        runFinished(id, status, message) {
            const r = runs.get(id);
            if (!r) return;
            runs.delete(id);
            if (status === 0) r.resolve();
            else r.reject(new Error(message || `run ended with status ${status}`));
        },
        screenshot(name) { screenshots[name] = canvas.toDataURL("image/png"); },
        storageGet,
        storageSet,
        storageRemove,
        requestSaveLock,
        vibrate(ms) {
            // Browsers allow it only after the reader has touched the page.
            if (navigator.vibrate && navigator.userActivation?.hasBeenActive) navigator.vibrate(ms);
        },
        openInNewTab(url) { window.open(url, "_blank", "noopener,noreferrer"); },
        playSound: (id, clip, volume, loop) => sound.play(id, clip, volume, loop),
        stopSound: (id) => sound.stop(id),
        setSoundVolume: (id, volume) => sound.volume(id, volume),
    };

    // ---- size, frames, input ----

    let size = null;
    function measureSize() {
        const r = canvas.getBoundingClientRect();
        const ratio = window.devicePixelRatio || 1;
        return { cssW: r.width, cssH: r.height, ratio,
                 pixelW: Math.max(1, Math.round(r.width * ratio)), pixelH: Math.max(1, Math.round(r.height * ratio)) };
    }
    function applySize() {
        const s = measureSize();
        if (size && s.pixelW === size.pixelW && s.pixelH === size.pixelH && s.cssW === size.cssW) return;
        size = s;
        canvas.width = s.pixelW;
        canvas.height = s.pixelH;
        if (mod) mod._lumi_resize(s.pixelW, s.pixelH, s.cssW, s.cssH, s.ratio);
    }
    let resized = false;
    window.addEventListener("resize", () => { resized = true; });
    // The canvas's box changes without a resize of the window too (the safe
    // area's insets).
    new ResizeObserver(() => { resized = true; wake(); }).observe(canvas);

    // Frames run on requestAnimationFrame while anything moves. Once a frame
    // draws nothing and the game says nothing changes for a while, the page
    // sleeps: no frames until a timer at the game's next change, or until
    // input, a resize, the page shown again, a picture or sound arriving or a
    // script run wakes it. A frame after a sleep moves the clock on by the
    // time slept, as the frames it stood for would have; but a script run
    // that wakes the page begins with an ordinary frame, so that its frames
    // and their times are those of a page that never slept.
    let frameHandle = 0;
    let last = 0;
    let sleeping = false;
    let sleepTimer = 0;
    let slept = 0; // seconds the last sleep was meant for (Infinity: until woken)
    const kFrame = 1 / 60;
    function tick(t) {
        frameHandle = 0;
        if (document.hidden) return;
        if (resized) { resized = false; applySize(); }
        const cap = 0.25 + slept;
        slept = 0;
        // An animation frame's time may come before that of a frame just run
        // by input in its handler.
        const dt = last ? Math.min(cap, Math.max(0, t - last) / 1000) : kFrame;
        last = Math.max(last, t);
        const drawn = mod._lumi_frame(dt);
        if (drawn) access.refreshSoon();
        const quiet = drawn ? 0 : mod._lumi_quiet_for();
        // Due within about a frame: simply the next frame.
        if (quiet <= 1.5 * kFrame) { frameHandle = requestAnimationFrame(tick); return; }
        sleeping = true;
        slept = quiet;
        if (quiet !== Infinity) sleepTimer = setTimeout(wake, Math.max(0, quiet * 1000 - 1000 * kFrame));
    }
    function startFrames() {
        if (!frameHandle) { last = 0; frameHandle = requestAnimationFrame(tick); }
    }
    // Ends a sleep: the next frame comes at the display's next refresh.
    function wake() {
        if (!sleeping || !mod) return;
        sleeping = false;
        clearTimeout(sleepTimer);
        sleepTimer = 0;
        if (!frameHandle && !document.hidden) frameHandle = requestAnimationFrame(tick);
    }
    // Input gets its frame at once, in its handler, rather than at the next
    // animation frame: the canvas is desynchronized, so what this frame draws
    // goes to the screen without waiting for the page's next frame (a refresh
    // sooner). The frame's time is the time since the last, as any frame's.
    function frameNow() {
        if (!mod || document.hidden) return;
        if (frameHandle) cancelAnimationFrame(frameHandle);
        frameHandle = 0;
        sleeping = false;
        clearTimeout(sleepTimer);
        sleepTimer = 0;
        tick(performance.now());
    }
    function wakeForScript() {
        if (sleeping) last = 0;
        wake();
    }
    // Not a press: it changes nothing on screen, and an animation frame asked
    // for meanwhile would make the browser hold the release back until that
    // frame (input waits for a frame the page has asked for).
    for (const type of ["keydown", "keyup", "wheel", "pointerup", "pointercancel", "resize", "blur"])
        window.addEventListener(type, wake, { capture: true, passive: true });
    document.addEventListener("visibilitychange", () => {
        if (!mod) return;
        if (document.hidden) {
            if (frameHandle) cancelAnimationFrame(frameHandle);
            frameHandle = 0;
            clearTimeout(sleepTimer);
            sleeping = false;
            sound.context?.suspend().catch(() => {});
        } else {
            sound.context?.resume().catch(() => {});
            mod._lumi_redraw();
            startFrames();
        }
    });

    // Touches and the left button go to the shared recogniser, which tells a
    // tap (decided when let go) from a drag or swipe, as in the window. The
    // canvas keeps the pointer while it is down, so a drag may end anywhere.
    const pointerAt = (phase, e, id = e.pointerId) => {
        const r = canvas.getBoundingClientRect();
        mod._lumi_pointer(phase, id, e.clientX - r.left, e.clientY - r.top);
    };
    let pointerDown = null;
    canvas.addEventListener("pointerdown", (e) => {
        // The right button hides the text box, as in the window.
        if (mod && e.button === 2 && e.pointerType === "mouse") {
            e.preventDefault();
            withString("h", (p) => mod._lumi_reader_key(p));
            frameNow();
            return;
        }
        // A second finger begins nothing.
        if (!mod || e.button !== 0 || !e.isPrimary) return;
        e.preventDefault();
        sound.unlock();
        sound.resumeLooping();
        // A press whose release never came (the pointer was taken away) ends here.
        if (pointerDown !== null) pointerAt(3, e, pointerDown);
        pointerDown = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch { /* the pointer is gone already */ }
        pointerAt(0, e);
    });
    canvas.addEventListener("pointermove", (e) => {
        if (e.pointerId === pointerDown) pointerAt(1, e);
    });
    canvas.addEventListener("pointerup", (e) => {
        if (e.pointerId !== pointerDown) return;
        pointerDown = null;
        // Touch grants sound on the release, not on the press.
        sound.unlock();
        sound.resumeLooping();
        pointerAt(2, e);
        frameNow();
    });
    canvas.addEventListener("pointercancel", (e) => {
        if (e.pointerId !== pointerDown) return;
        pointerDown = null;
        pointerAt(3, e);
    });
    // No zoom by pinching or tapping twice (Safari ignores the viewport's say).
    for (const type of ["gesturestart", "dblclick"]) document.addEventListener(type, (e) => e.preventDefault());
    document.addEventListener("touchstart", (e) => { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });
    document.addEventListener("contextmenu", (e) => e.preventDefault());

    // The game's keys by KeyboardEvent.code, as the game has them (the same
    // as the window's): true for a key held, told when let go as well (Ctrl
    // skips while held).
    let gameKeys = null;
    const gameKey = (code) => {
        if (!gameKeys) {
            const p = mod._lumi_keys();
            gameKeys = new Map(Object.entries(JSON.parse(mod.UTF8ToString(p))));
            mod._free(p);
        }
        return gameKeys.get(code);
    };
    const held = new Set();
    const key = (code, down) => withString(code, (p) => mod._lumi_key(p, down ? 1 : 0));
    const readerKey = (name) => withString(name, (p) => mod._lumi_reader_key(p));
    window.addEventListener("keydown", (e) => {
        if (!mod || e.repeat) return;
        const isHeld = gameKey(e.code);
        if (isHeld === undefined) return;
        if (isHeld) {
            held.add(e.code);
            key(e.code, true);
            return;
        }
        if (e.altKey || e.ctrlKey || e.metaKey) return;
        e.preventDefault();
        sound.unlock();
        sound.resumeLooping();
        key(e.code, true);
        frameNow();
    });
    const letGo = (code) => {
        if (!mod || !held.delete(code)) return;
        key(code, false);
    };
    window.addEventListener("keyup", (e) => letGo(e.code));
    // A page that loses the keyboard while a key is down never hears it let go.
    window.addEventListener("blur", () => { for (const code of [...held]) letGo(code); });
    canvas.addEventListener("wheel", (e) => {
        if (!mod || e.deltaY === 0) return;
        e.preventDefault();
        readerKey(e.deltaY < 0 ? "wheel-up" : "wheel-down");
    }, { passive: false });

    function withString(s, fn) {
        const n = mod.lengthBytesUTF8(s) + 1;
        const p = mod._malloc(n);
        try {
            mod.stringToUTF8(s, p, n);
            return fn(p);
        } finally {
            mod._free(p);
        }
    }

    // ---- start ----

    // ---- loading ----

    // The loading view (in the page, painted before any script ran) shows
    // how much of what the game needs has come; the game's first frame
    // takes its place.
    const loading = document.getElementById("loading");
    const sizes = (() => { try { return JSON.parse(loading?.dataset.sizes ?? "{}"); } catch { return {}; } })();
    const progress = { total: Object.values(sizes).reduce((a, b) => a + b, 0), got: 0 };
    function showProgress() {
        if (!loading || !progress.total) return;
        const share = Math.min(1, progress.got / progress.total);
        document.getElementById("loaded").style.width = `${(share * 100).toFixed(1)}%`;
        loading.querySelector("[role=progressbar]").setAttribute("aria-valuenow", String(Math.round(share * 100)));
        document.getElementById("loading-text").textContent = `読み込み中… ${Math.round(share * 100)}%`;
    }
    function loadingDone() {
        if (loading) loading.hidden = true;
    }
    // A file's bytes, counted into the loading view as they come.
    async function fetchCounted(url) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        if (!response.body) return response.arrayBuffer();
        const reader = response.body.getReader();
        const parts = [];
        let length = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            parts.push(value);
            length += value.length;
            progress.got += value.length;
            showProgress();
        }
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const p of parts) { bytes.set(p, at); at += p.length; }
        return bytes.buffer;
    }

    // ---- start ----

    // Resolves once text can be drawn: true with the phone's own font.
    async function firstFont() {
        try {
            document.fonts.add(await new FontFace(FONT, SYSTEM_FONTS).load());
            progress.total -= sizes["fonts/lumitera-first.woff2"] ?? 0;
            events.push({ ev: "font", source: "system" });
            return true;
        } catch { /* none of them here */ }
        const bytes = await fetchCounted("fonts/lumitera-first.woff2");
        document.fonts.add(await new FontFace(FIRST_FONT, bytes).load());
        events.push({ ev: "font", source: "first" });
        return false;
    }
    // The whole subset, after the first line: the texts are laid out again with it.
    async function wholeFont() {
        const response = await fetch("fonts/lumitera-sans.woff2");
        if (!response.ok) throw new Error(`the font: ${response.status}`);
        document.fonts.add(await new FontFace(FONT, await response.arrayBuffer()).load());
        ascents.clear();
        mod._lumi_font_changed();
        events.push({ ev: "font", source: "whole" });
        wake();
    }

    async function start() {
        const [assets, wasm, data, system] = await Promise.all([
            fetchCounted("assets.json").then((b) => JSON.parse(new TextDecoder().decode(b))),
            fetchCounted("lumitera.wasm"),
            fetchCounted("lumitera.data"),
            firstFont(),
        ]);
        index = assets;
        mod = await createLumitera({ host, wasmBinary: wasm, getPreloadedPackage: () => data });
        size = measureSize();
        canvas.width = size.pixelW;
        canvas.height = size.pixelH;
        // ?review=ok|fail-request|fail-launch[,frames=N] steers the review stand-in,
        // ?ads=banner=ok|fail,interstitial=ok|fail|never,latency=S,close=S|manual the ads stand-in.
        const query = new URLSearchParams(location.search);
        const review = query.get("review") || "", ads = query.get("ads") || "";
        if (withString(review, (p) => withString(ads, (a) =>
            mod._lumi_boot(size.pixelW, size.pixelH, size.cssW, size.cssH, size.ratio, p, a))) !== 0)
            throw new Error("the game's data did not load");
        startFrames();
        askToKeepStorage();
        if (!system) {
            const whenShown = () => (events.some((e) => e.ev === "shown") ? Promise.resolve()
                : new Promise((done) => requestAnimationFrame(() => done(whenShown()))));
            whenShown().then(wholeFont).catch((e) => console.warn(`lumitera: ${e.message}`));
        }
        // Offline after one visit (a secure context: https, or this machine).
        if ("serviceWorker" in navigator && window.isSecureContext)
            navigator.serviceWorker.register("sw.js").catch(() => {});
    }

    // The back button stays in the game: it does what Escape does (closes the
    // topmost panel or the menu; on a page, opens the menu). The page keeps
    // an entry of its own in the history for it to go back from.
    function keepBackInTheGame() {
        if (!history.state?.lumitera) history.replaceState({ lumitera: "page" }, "");
        history.pushState({ lumitera: "back" }, "");
        window.addEventListener("popstate", () => {
            if (!mod || history.state?.lumitera !== "page") return;
            history.pushState({ lumitera: "back" }, "");
            sound.unlock();
            readerKey("escape");
            wake();
        });
    }

    const ready = start().then(keepBackInTheGame);
    ready.catch((e) => {
        loadingDone();
        document.getElementById("failed").hidden = false;
        console.error(`lumitera: ${e && e.message ? e.message : e}`);
    });

    // The test hook: scripted play, the trace, and where things are.
    window.lumitera = {
        ready,
        events,
        screenshots,
        async run(text) {
            await ready;
            return new Promise((resolve, reject) => {
                const id = nextRun++;
                runs.set(id, { resolve, reject });
                withString(String(text), (p) => mod._lumi_run(id, p));
                wakeForScript();
            });
        },
        // Bytes of decoded sound the page holds now.
        soundBytes: () => sound.decodedBytes(),
        rectOf(name) {
            if (!mod) return null;
            const out = mod._malloc(16);
            try {
                if (!withString(String(name), (p) => mod._lumi_rect_of(p, out))) return null;
                const f = mod.HEAPF32.subarray(out >> 2, (out >> 2) + 4);
                const r = canvas.getBoundingClientRect();
                return { x: r.left + f[0], y: r.top + f[1], width: f[2], height: f[3] };
            } finally {
                mod._free(out);
            }
        },
    };
})();
