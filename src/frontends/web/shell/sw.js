// Keeps the game on the device after one visit: the files the first page
// needs are cached when the worker installs, the pictures and sounds after
// it has taken over (the page itself still loads them by need), and every
// request is answered from the cache first. A new build (a new VERSION)
// caches anew and drops the old cache.
"use strict";
const VERSION = "@VERSION@";
const CACHE = `lumitera-${VERSION}`;
const CORE = @CORE@;
const ASSETS = @ASSETS@;

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((c) => c.addAll(CORE)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const key of await caches.keys()) if (key.startsWith("lumitera-") && key !== CACHE) await caches.delete(key);
        await self.clients.claim();
    })());
    // Not waited for: the pictures and sounds come in while the game runs.
    caches.open(CACHE).then(async (c) => {
        for (const url of ASSETS) if (!(await c.match(url))) await c.add(url).catch(() => {});
    });
});

self.addEventListener("fetch", (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const hit = await cache.match(event.request, { ignoreSearch: true });
        if (hit) return hit;
        const response = await fetch(event.request);
        if (response.ok) cache.put(event.request, response.clone()).catch(() => {});
        return response;
    })());
});
