// A new player's first visit, counted by the server: every request of it (the document, the
// script, WebAssembly and data, the worker, the manifest, icons, and the worker's own copies)
// answered once at most with a body, the bytes that crossed within the page's budget, and the
// headers that let a browser keep what it fetched (hashed names for good, the document and the
// worker asked again).
//
//   node tools/web/visit_test.mjs --url URL --log SERVER_LOG --budget KB [--out DIR]
//
// SERVER_LOG is the output of tools/web/server.py for the served folder: its "served" lines
// are what crossed the network.
import { launch } from './driver.mjs';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const argv = process.argv.slice(2);
const opt = (name) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : undefined;
};
const url = opt('--url');
const log = opt('--log');
const budget = Number(opt('--budget'));
if (!url || !log || !(budget > 0)) {
  console.error('usage: node tools/web/visit_test.mjs --url URL --log SERVER_LOG --budget KB [--out DIR]');
  process.exit(2);
}
let failed = 0;
function check(ok, what) {
  if (!ok) {
    failed++;
    console.error(`FAIL: ${what}`);
  } else {
    console.log(`ok: ${what}`);
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const served = () => readFileSync(log, 'utf8').split('\n')
  .map((line) => line.match(/^served (\S+) (\S+) (\d+) (\d+) (\S+)$/))
  .filter(Boolean)
  .map(([, method, where, status, bytes, coding]) => ({ method, where: where.split('?')[0], status: Number(status),
    bytes: Number(bytes), coding }));

// The headers, asked as a browser asks.
const document = await fetch(url, { headers: { 'Accept-Encoding': 'br, gzip' } });
const html = await document.text();
check(document.headers.get('cache-control') === 'no-cache' && document.headers.get('content-encoding') === 'br',
  `the document is sent no-cache, Brotli (${document.headers.get('cache-control')}, ${document.headers.get('content-encoding')})`);
const wasmName = html.match(/(tandrel\.[0-9a-f]{16}\.wasm)/)?.[1];
check(Boolean(wasmName), 'the document names the hashed WebAssembly');
if (wasmName) {
  for (const [encoding, expected] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
    const r = await fetch(new URL(wasmName, url), { headers: { 'Accept-Encoding': encoding } });
    await r.arrayBuffer();
    check(r.headers.get('content-type') === 'application/wasm' && r.headers.get('content-encoding') === expected
      && /immutable/.test(r.headers.get('cache-control')) && r.headers.get('vary') === 'Accept-Encoding',
    `the WebAssembly asked with "${encoding}" comes ${expected ?? 'as it is'}, application/wasm, immutable`);
  }
}
const worker = await fetch(new URL('sw.js', url), { headers: { 'Accept-Encoding': 'br' } });
await worker.text();
check(worker.headers.get('cache-control') === 'no-cache', 'the worker is sent no-cache');
const etag = worker.headers.get('etag');
const again = await fetch(new URL('sw.js', url), { headers: { 'Accept-Encoding': 'br', 'If-None-Match': etag } });
check(again.status === 304, `asked again with its ETag, the worker is answered 304 (${again.status})`);

// (The server logs an answer just after sending it.)
await sleep(300);
const from = served().length;
const session = await launch({ width: 360, height: 640, deviceScaleFactor: 2, echo: false, timeout: 60000 });
try {
  await session.open(url);
  await session.waitForLog(/Level 1 is playing/);
  // The worker installed with its cache filled and the page in its hands.
  const kept = await session.page.evaluate(() => new Promise((resolve) => {
    const done = async () => {
      const names = await caches.keys();
      if (names.length !== 1) return setTimeout(done, 100);
      const cache = await caches.open(names[0]);
      resolve((await cache.keys()).length);
    };
    if (navigator.serviceWorker.controller) done();
    else navigator.serviceWorker.addEventListener('controllerchange', done);
  }));
  check(kept >= 4, `the worker keeps the page (${kept} files)`);
  // No chain of round trips: the WebAssembly and the data were asked for before the script
  // had arrived, and the WebAssembly compiled as it streamed in.
  const timing = await session.page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /tandrel\.[0-9a-f]{16}\.(js|wasm|data)$/.test(e.name))
    .map((e) => ({ kind: e.name.split('.').pop(), start: e.startTime, end: e.responseEnd })));
  const of = (kind) => timing.find((e) => e.kind === kind);
  check(of('js') && of('wasm') && of('data') && of('wasm').start < of('js').end && of('data').start < of('js').end,
    `the WebAssembly and the data are asked for with the script, not after it (${JSON.stringify(timing.map((e) => [e.kind, Math.round(e.start), Math.round(e.end)]))})`);
  check(!session.logs.some((e) => /streaming compile failed|falling back to ArrayBuffer/.test(e.text)),
    'the WebAssembly compiles while it streams in');
  // What a launcher or the browser asks for after the start (the manifest's icons) too.
  await sleep(1500);
  session.checkErrors();
} finally {
  await session.close();
}
const visit = served().slice(from);
const bodies = new Map();
for (const r of visit) {
  if (r.status === 200) bodies.set(r.where, (bodies.get(r.where) ?? 0) + 1);
}
const twice = [...bodies].filter(([, n]) => n > 1);
check(twice.length === 0, `every file crossed the network once (${twice.map(([w, n]) => `${w} ${n}×`).join(', ') || 'none twice'})`);
const bytes = visit.reduce((sum, r) => sum + r.bytes, 0);
const table = visit.map((r) => `  ${r.status} ${String(r.bytes).padStart(8)} ${r.coding.padEnd(8)} ${r.where}`).join('\n');
console.log(`first visit: ${visit.length} requests, ${(bytes / 1024).toFixed(1)} KiB\n${table}`);
check(bytes <= budget * 1024, `the first visit is within ${budget} KiB (${(bytes / 1024).toFixed(1)} KiB)`);
const outDir = opt('--out');
if (outDir) writeFileSync(path.join(outDir, 'first-visit.txt'), `${(bytes / 1024).toFixed(1)} KiB\n${table}\n`);
if (failed) {
  console.error(`visit test: ${failed} failed`);
  process.exit(1);
}
console.log('visit test: ok');
