// The page as a phone app, in headless chromium at a phone's pixel ratio:
//   --phase online   the page is installable (the browser finds no fault in its manifest and
//                    icons), its service worker takes control, a swipe into the board's edge,
//                    an accepted swipe and a win vibrate (a half tick of about 5 ms, a tick of
//                    about 10 ms, a buzz of about 30 ms) and nothing does once vibration is off, and with emulated safe-area insets the top buttons sit
//                    below the top inset (a screenshot is kept); given --site, the folder
//                    being served, a next build stamped there replaces the first one's cache;
//   --phase offline  run after the server has stopped, on the same profile: the page still
//                    starts, from its offline copy, on the level the player had reached.
// Any page error fails the run.
//
//   node tools/web/app_test.mjs --phase online|offline --url URL --out DIR [--level N] [--site DIR]
import { launch } from './driver.mjs';
import { tap, tapNextLevel, W } from './layout.mjs';
import { appendFileSync, mkdirSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const phase = opt('--phase');
const url = opt('--url');
const out = opt('--out');
if (!['online', 'offline'].includes(phase) || !url || !out) {
  console.error('usage: node tools/web/app_test.mjs --phase online|offline --url URL --out DIR [--level N] [--site DIR]');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const profile = path.join(out, 'profile-app');
if (phase === 'online') rmSync(profile, { recursive: true, force: true });

const width = 360;
const height = 640;
const dpr = 3;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const swipeRight = [[120, 480], [260, 480]];
const swipeLeft = [[260, 480], [120, 480]];

function check(ok, what) {
  if (!ok) throw new Error(`app test: ${what}`);
  console.log(`ok: ${what}`);
}

const session = await launch({ profile, width, height, deviceScaleFactor: dpr, echo: false, timeout: 60000 });
// Every call the page makes to the browser's vibration, kept where the test can read it; the
// function stands in for the phone's before any script of the page runs.
await session.page.evaluateOnNewDocument(() => {
  window.__vibrations = [];
  navigator.vibrate = function (pattern) {
    window.__vibrations.push(pattern);
    return true;
  };
});
const vibrations = () => session.page.evaluate(() => window.__vibrations.slice());

try {
  if (phase === 'offline') {
    const level = Number(opt('--level') ?? '1');
    await session.open(url);
    const seen = await session.waitForLog(/Level \d+ is playing/);
    check(seen.includes(`Level ${level} is playing`), `with the server gone the page starts on level ${level} (${seen})`);
    await session.frames(30);
    session.checkErrors();
  } else {
    await session.open(url);
    await session.waitForLog(/Level 1 is playing/);
    // The worker installs, fills its cache and takes this page over.
    const controlled = await session.page.evaluate(() => new Promise((resolve) => {
      if (navigator.serviceWorker.controller) return resolve(true);
      navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true));
      setTimeout(() => resolve(false), 20000);
    }));
    check(controlled, 'the service worker controls the page');
    const cacheNames = await session.page.evaluate(() => caches.keys());
    check(cacheNames.length === 1 && /^tandrel-[0-9a-f]{16}$/.test(cacheNames[0]), `one cache, named by the build (${cacheNames})`);

    const installability = await session.cdp.send('Page.getInstallabilityErrors');
    check(installability.installabilityErrors.length === 0,
      `installable (${JSON.stringify(installability.installabilityErrors)})`);
    const manifest = await session.cdp.send('Page.getAppManifest');
    check(/manifest\.[0-9a-f]{16}\.webmanifest$/.test(manifest.url) && manifest.errors.length === 0,
      `the manifest has no errors (${JSON.stringify(manifest.errors)})`);

    // Level 1: a swipe left into the board's edge, which moves nothing; then one accepted swipe
    // right, which wins.
    await session.swipe(...swipeLeft, { steps: 6, framesPerStep: 2 });
    await sleep(600);
    let t = Date.now();
    await session.swipe(...swipeRight, { steps: 6, framesPerStep: 2 });
    await session.waitForLog(/Win screen: Next level at/, { since: t, timeout: 15000 });
    await sleep(300);
    const pulses = await vibrations();
    // The drag into the edge bumps once a bump (a third of a second) at most, however slowly
    // the browser paces its frames.
    const halfTicks = pulses.slice(0, -2);
    const [tick, buzz] = pulses.slice(-2);
    check(halfTicks.length >= 1 && halfTicks.length <= 3 && halfTicks.every((p) => p >= 3 && p < tick) &&
      tick >= 8 && tick <= 20 && buzz >= 20 && buzz <= 50,
      `the blocked swipe, the swipe and the win vibrate: half ticks, a tick, then a buzz (${JSON.stringify(pulses)})`);

    // Vibration off in settings: level 2 (one swipe right too) is played without a call.
    let next = Date.now();
    await tapNextLevel(session, t);
    await session.waitForLog(/Level 2 is playing/, { since: next, timeout: 15000 });
    await tap(session, W.settings);
    await sleep(600);
    await tap(session, W.vibration);
    await sleep(300);
    await tap(session, W.settingsClose);
    await sleep(600);
    // (Opening settings may itself pulse: its switches are set through their change path.)
    const switchedOff = (await vibrations()).length;
    t = Date.now();
    await session.swipe(...swipeRight, { steps: 6, framesPerStep: 2 });
    await session.waitForLog(/Win screen: Next level at/, { since: t, timeout: 15000 });
    await sleep(300);
    const after = await vibrations();
    check(after.length === switchedOff, `with vibration off nothing vibrates (${JSON.stringify(after)})`);
    next = Date.now();
    await tapNextLevel(session, t);
    await session.waitForLog(/Level 3 is playing/, { since: next, timeout: 15000 });

    // A new build served (a copy of the page's folder given by --site, changed and stamped
    // again): its worker takes over and the old build's cache is gone.
    const site = opt('--site');
    if (site) {
      const before = await session.page.evaluate(() => caches.keys());
      appendFileSync(path.join(site, 'index.html'), '<!-- the next build -->\n');
      execFileSync('node', [path.join(path.dirname(new URL(import.meta.url).pathname), 'seal_page.mjs'), '--restamp', site,
        path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'web', 'sw.js')], { stdio: 'inherit' });
      // As the page asks on its next visit; asked here so the wait is short.
      await session.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      const taken = await session.page.evaluate(async (old) => {
        for (let i = 0; i < 300; i++) {
          const registration = await navigator.serviceWorker.getRegistration();
          const names = await caches.keys();
          if (!registration.installing && !registration.waiting && names.length === 1 && names[0] !== old) return true;
          await new Promise((r) => setTimeout(r, 100));
        }
        return false;
      }, before[0]);
      check(taken, "the next build's worker takes over and removes the old cache");
      next = Date.now();
      await session.reload();
      await session.waitForLog(/Level 3 is playing/, { since: next, timeout: 20000 });
      const afterNext = await session.page.evaluate(() => caches.keys());
      const html = await session.page.content();
      check(afterNext.length === 1 && afterNext[0] !== before[0] && html.includes('the next build'),
        `the next build plays and only its cache is left (${before} -> ${afterNext})`);
    }

    // A phone's notch and home bar, emulated, and the page loaded under them.
    const top = 47;
    await session.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top, bottom: 34, left: 0, right: 0 } });
    next = Date.now();
    await session.reload();
    await session.waitForLog(/Level 3 is playing/, { since: next, timeout: 20000 });
    await session.frames(30);
    const file = path.join(out, 'app-safe-area.png');
    await session.screenshot(file);
    // Rows of the screenshot that differ from the background across the left third (where
    // the restart button is): none above the inset, some just below it.
    const shotWidth = width * dpr;
    const shotHeight = height * dpr;
    const third = Math.floor(shotWidth / 3);
    const { data } = await session.pixelsOf(file, [0, 0, third, shotHeight]);
    let firstBusy = -1;
    for (let y = 0; y < shotHeight && firstBusy < 0; y++) {
      let differs = 0;
      for (let x = 0; x < third; x++) {
        const i = (y * third + x) * 4;
        if (Math.abs(data[i] - data[0]) + Math.abs(data[i + 1] - data[1]) + Math.abs(data[i + 2] - data[2]) > 24) differs++;
      }
      if (differs > 4) firstBusy = y;
    }
    const rows = { firstBusy, cut: top * dpr };
    check(rows.firstBusy >= rows.cut,
      `with a ${top} CSS px top inset the top buttons start below it (first drawn row ${rows.firstBusy} of the picture, inset ${rows.cut})`);
    check(rows.firstBusy < rows.cut + 60 * dpr, 'and sit just under it, not lost further down');
    session.checkErrors();
  }
} finally {
  await session.close();
}
console.log(`app test (${phase}): ok`);
