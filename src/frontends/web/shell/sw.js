// Keeps the game on the device after one visit, each file stored once.
//
// Every file of the build is named with a hash of its contents (FILES). On
// install the files the first page needs are stored: a file a cache of an
// earlier build holds with the same hash is copied from it; any other is
// taken from the browser's HTTP cache where the page has just loaded it,
// else from the network, and its contents checked against the hash (a copy
// that does not match is fetched again, revalidated by the server's
// validators). So a first visit fetches nothing twice, and an update fetches
// only the files that changed. The pictures and sounds follow after the
// worker has taken over, the same way; a request the page makes meanwhile
// waits for the fetch already under way rather than making another.
"use strict";
const VERSION = "@VERSION@";
const CACHE = `lumitera-${VERSION}`;
const CORE = @CORE@;
const ASSETS = @ASSETS@;
// url -> hash (the first 16 hex digits of its SHA-256)
const FILES = @FILES@;
// Where each cache keeps the hashes of what it holds.
const MANIFEST = "lumitera-files.json";

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
const hashOf = async (response) => hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer())).slice(0, 16);

// The hashes a cache holds, by url.
async function manifestOf(cache) {
    const r = await cache.match(MANIFEST);
    return r ? r.json() : {};
}

// A response for `url` whose contents have the hash the build names.
async function fetchChecked(url) {
    const want = FILES[url];
    for (const mode of ["force-cache", "no-cache"]) {
        const response = await fetch(new Request(url, { cache: mode }));
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        if (!want || (await hashOf(response)) === want) return response;
    }
    throw new Error(`${url}: the server's copy is not this build's`);
}

const inFlight = new Map(); // url -> Promise<Response>, while it is being stored

// Stores `url` in `cache` once: from an older cache when it holds the same
// contents, else fetched and checked.
function store(cache, url, older) {
    let p = inFlight.get(url);
    if (p) return p;
    p = (async () => {
        for (const { cache: old, manifest } of older) {
            if (manifest[url] !== FILES[url]) continue;
            const hit = await old.match(url);
            if (hit) {
                await cache.put(url, hit.clone());
                return hit;
            }
        }
        const response = await fetchChecked(url);
        await cache.put(url, response.clone());
        return response;
    })().finally(() => inFlight.delete(url));
    inFlight.set(url, p);
    return p;
}

async function olderCaches() {
    const out = [];
    for (const key of await caches.keys()) {
        if (!key.startsWith("lumitera-") || key === CACHE) continue;
        const cache = await caches.open(key);
        out.push({ cache, manifest: await manifestOf(cache) });
    }
    return out;
}

async function storeAll(urls, older, { failOnError }) {
    const cache = await caches.open(CACHE);
    const manifest = await manifestOf(cache);
    for (const url of urls) {
        try {
            // Anything this build's cache holds was checked when it was stored.
            if (!(await cache.match(url))) await store(cache, url, older);
            if (manifest[url] === FILES[url]) continue;
            manifest[url] = FILES[url];
            await cache.put(MANIFEST, new Response(JSON.stringify(manifest), { headers: { "Content-Type": "application/json" } }));
        } catch (e) {
            if (failOnError) throw e;
        }
    }
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        await storeAll(CORE, await olderCaches(), { failOnError: true });
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        // The pictures and sounds of an older build are copied before it goes.
        const older = await olderCaches();
        const assets = storeAll(ASSETS, older, { failOnError: false }).then(async () => {
            for (const key of await caches.keys()) if (key.startsWith("lumitera-") && key !== CACHE) await caches.delete(key);
        });
        await self.clients.claim();
        // Not waited for: they come in while the game runs.
        assets.catch(() => {});
    })());
});

self.addEventListener("fetch", (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const hit = await cache.match(event.request, { ignoreSearch: true });
        if (hit) return hit;
        const path = url.pathname.slice(new URL(self.registration.scope).pathname.length) || "./";
        // A file of the build that is being stored, or not yet: stored once.
        if (path in FILES) {
            try {
                return (await (inFlight.get(path) ?? store(cache, path, await olderCaches()))).clone();
            } catch { /* from the network below */ }
        }
        return fetch(event.request);
    })());
});
