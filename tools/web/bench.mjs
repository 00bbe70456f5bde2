// Times the browser page in headless chromium: navigation to the game's first drawn frame over
// several fresh visits (each with an empty profile, as a new player's), then the animation-frame
// intervals on the heaviest board (Level40's, 7x8 with 16 cubes, wherever the level list puts
// it), reached the way a player reaches it: ten taps on the settings title unlock every level,
// then its page of the level select and its slot. Prints one JSON line of figures; any page
// error fails the run.
//
//   node tools/web/bench.mjs --url http://127.0.0.1:8000/ [--visits 5] [--frames 600] [--dpr 2] [--slow-4g]
//
// --slow-4g applies a phone on a slow network with the browser's own throttling, as Lighthouse's
// mobile run simulates it: 562.5 ms of latency, 1 474.56 kbit/s down, 675 kbit/s up, and a CPU
// four times slower. Each visit then also times a repeat visit (the same profile, the page from
// its worker), and every visit reports the main thread's long tasks (over 50 ms) from navigation
// to the first level taking swipes.
//
// The first-frame time is the page's own clock (performance.now(), from navigation start) when
// the game logs "First frame drawn". WebGL runs on SwiftShader here, on the CPU, so the drawing
// share of a frame grows with the pixels: compare figures taken at the same --dpr.
import { launch } from './driver.mjs';
import { levelSlot, tap, W } from './layout.mjs';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

function parseArgs(argv) {
  const opts = { visits: 5, frames: 600, dpr: 2, width: 360, height: 640, slow4g: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => { if (i + 1 >= argv.length) throw new Error(`${a} needs a value`); return argv[++i]; };
    switch (a) {
      case '--url': opts.url = val(); break;
      case '--visits': opts.visits = Number(val()); break;
      case '--frames': opts.frames = Number(val()); break;
      case '--dpr': opts.dpr = Number(val()); break;
      case '--slow-4g': opts.slow4g = true; break;
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if (!opts.url) throw new Error('--url is required');
  if (!(opts.visits >= 1) || !(opts.frames >= 10) || !(opts.dpr > 0)) throw new Error('--visits >= 1, --frames >= 10, --dpr > 0');
  return opts;
}

const opts = parseArgs(process.argv.slice(2));
// Where the level list puts Level40's board (0 first); the level select shows 20 a page.
const configuration = JSON.parse(readFileSync(new URL('../../assets/configuration.json', import.meta.url), 'utf8'));
const heaviest = configuration.Levels.indexOf('Level40');
if (heaviest < 0) throw new Error('Level40 is not in the level list');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const root = mkdtempSync(path.join(tmpdir(), 'tandrel-bench-'));

// Records the page clock at the game's "First frame drawn" line, before the page's scripts run.
function stampFirstFrame() {
  for (const method of ['log', 'info', 'warn', 'debug']) {
    const original = console[method].bind(console);
    console[method] = (...args) => {
      if (window.tandrelFirstFrame === undefined && args.join(' ').includes('First frame drawn'))
        window.tandrelFirstFrame = performance.now();
      original(...args);
    };
  }
}

// Every main-thread task over 50 ms, from the start of the document.
function watchLongTasks() {
  window.tandrelLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.tandrelLongTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask', buffered: true });
  } catch { /* no long task timing in this browser */ }
}

async function throttle(session) {
  if (!opts.slow4g) return;
  await session.cdp.send('Network.enable');
  await session.cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 562.5, downloadThroughput: (1474.56 * 1024) / 8, uploadThroughput: (675 * 1024) / 8,
  });
  await session.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
}

// Navigation to the first drawn frame, and the long tasks up to the level taking swipes.
async function timeVisit(session) {
  const since = Date.now();
  await session.open(opts.url);
  await session.waitForLog(/First frame drawn/, { since });
  const ms = await session.page.evaluate(() => window.tandrelFirstFrame);
  if (typeof ms !== 'number') throw new Error('the page logged "First frame drawn" but its clock was not read');
  await session.waitForLog(/Level \d+ is playing/, { since });
  await sleep(500);
  const longTasks = await session.page.evaluate(() => window.tandrelLongTasks.slice());
  session.checkErrors();
  return { ms, longTasks };
}

async function visit(index, { keepOpen }) {
  const session = await launch({
    profile: path.join(root, `visit-${index}`), width: opts.width, height: opts.height,
    deviceScaleFactor: opts.dpr, timeout: 120000, echo: false,
  });
  try {
    await session.page.evaluateOnNewDocument(stampFirstFrame);
    await session.page.evaluateOnNewDocument(watchLongTasks);
    await throttle(session);
    const { ms, longTasks } = await timeVisit(session);
    let repeat;
    if (opts.slow4g) {
      // The worker in charge and its copy complete, then the same player comes back.
      await session.page.evaluate(() => new Promise((resolve) => {
        const ready = () => navigator.serviceWorker.ready.then(() => resolve());
        if (navigator.serviceWorker.controller) ready();
        else navigator.serviceWorker.addEventListener('controllerchange', ready);
      }));
      repeat = await timeVisit(session);
    }
    if (keepOpen) return { session, ms, longTasks, repeat };
    await session.close();
    return { ms, longTasks, repeat };
  } catch (err) {
    await session.close();
    throw err;
  }
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), worst: sorted[sorted.length - 1] };
}

const round = (v) => Math.round(v * 10) / 10;
let exitCode = 0;
try {
  const firstFrames = [];
  const repeats = [];
  const longTasks = [];
  let last = null;
  for (let i = 0; i < opts.visits; i++) {
    const result = await visit(i, { keepOpen: i === opts.visits - 1 });
    firstFrames.push(result.ms);
    longTasks.push(result.longTasks);
    if (result.repeat) repeats.push(result.repeat.ms);
    last = result.session ?? last;
  }
  const session = last;
  if (opts.slow4g) {
    // A throttled phone is for the start; the frame times are taken unthrottled, as before.
    await session.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await session.cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
  try {
    await session.waitForLog(/Level 1 is playing/);
    await sleep(1000);
    await tap(session, W.settings);
    await sleep(800);
    for (let i = 0; i < 10; i++) await tap(session, W.settingsTitle);
    await tap(session, W.levels);
    await sleep(800);
    for (let page = 0; page < Math.floor(heaviest / 20); page++) {
      await tap(session, W.levelsNext);
      await sleep(800);
    }
    const since = Date.now();
    await tap(session, levelSlot(heaviest % 20));
    await session.waitForLog(new RegExp(`Level ${heaviest + 1} is playing`), { since, timeout: 15000 });
    await sleep(2000); // the level's entrance animations
    const intervals = await session.page.evaluate((count) => new Promise((resolve) => {
      const times = [];
      let previous = performance.now();
      const step = (now) => {
        times.push(now - previous);
        previous = now;
        if (times.length < count) requestAnimationFrame(step);
        else resolve(times);
      };
      requestAnimationFrame(step);
    }), opts.frames);
    session.checkErrors();
    const frame = stats(intervals);
    const ff = stats(firstFrames);
    console.log(JSON.stringify({
      dpr: opts.dpr,
      slow_4g: opts.slow4g,
      first_frame_ms: { runs: firstFrames.map(Math.round), median: Math.round(ff.median), worst: Math.round(ff.worst) },
      ...(repeats.length ? { repeat_first_frame_ms: { runs: repeats.map(Math.round), median: Math.round(stats(repeats).median) } } : {}),
      long_tasks_ms: longTasks,
      level40_frame_ms: {
        frames: intervals.length, median: round(frame.median), p95: round(frame.p95), worst: round(frame.worst),
        over_20ms: intervals.filter((t) => t > 20).length,
      },
    }));
  } finally {
    await session.close();
  }
} catch (err) {
  console.error(`bench: FAILED: ${err.message}`);
  exitCode = 1;
} finally {
  rmSync(root, { recursive: true, force: true });
}
process.exit(exitCode);
