// A screenshot tour of the browser build at a phone's pixel ratio: every screen the player can
// reach (the first level with its teaching hand and a nudged swipe into the edge, the win
// screen, the next level, settings and its switches, the level select and its pages, the skin
// screen with an unlock and its roulette, the skip-level offer, the marked player's cube after
// a few swipes, the win of the last level, a landscape viewport, restart and the hidden level
// unlock), one PNG each,
// for a person to look at. Any page error (console error, page exception, failed request) fails
// the run; so does a screen whose log line never comes.
//
//   node tools/web/tour.mjs --url http://127.0.0.1:8000/ --out /tmp/tour [--dpr 3] [--size 390x844] [--profile DIR]
//
// Taps land where the templates in assets/templates put the buttons (tools/web/layout.mjs).
import { launch } from './driver.mjs';
import { levelSlot, skinCard, tap as tapWidget, tapNextLevel, W } from './layout.mjs';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';

function parseArgs(argv) {
  const opts = { dpr: 3, width: 360, height: 640 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => { if (i + 1 >= argv.length) throw new Error(`${a} needs a value`); return argv[++i]; };
    switch (a) {
      case '--url': opts.url = val(); break;
      case '--out': opts.out = val(); break;
      case '--dpr': opts.dpr = Number(val()); break;
      case '--size': [opts.width, opts.height] = val().split('x').map(Number); break;
      case '--profile': opts.profile = val(); break;
      case '-h': case '--help':
        console.log('usage: node tools/web/tour.mjs --url URL --out DIR [--dpr N] [--size WxH] [--profile DIR]');
        process.exit(0);
        break;
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if (!opts.url || !opts.out) throw new Error('--url and --out are required');
  return opts;
}

// --- The tour --------------------------------------------------------------------------------

const opts = parseArgs(process.argv.slice(2));
mkdirSync(opts.out, { recursive: true });
const profile = opts.profile || path.join(opts.out, 'profile');
rmSync(profile, { recursive: true, force: true });

const session = await launch({
  profile, width: opts.width, height: opts.height, deviceScaleFactor: opts.dpr, timeout: 60000, echo: false,
});
const shots = [];
// Swipes by direction, in CSS pixels of the page, below the board and clear of the buttons.
const Swipes = {
  R: [[120, 480], [260, 480]],
  L: [[260, 480], [120, 480]],
  U: [[180, 520], [180, 380]],
  D: [[180, 380], [180, 520]],
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A tap on a widget of the templates, logged with where it landed.
async function tap(chain, label) {
  const p = await tapWidget(session, chain);
  console.log(`tour: tap ${label} at ${p.map((v) => v.toFixed(1)).join(',')}`);
}

// Settles (tweens, fades) then writes <out>/<name>.png; checks for page errors first.
async function shot(name, what, settleMs = 1200, { frames = 2 } = {}) {
  if (settleMs) await sleep(settleMs);
  if (frames) await session.frames(frames);
  session.checkErrors();
  const file = path.join(opts.out, `${name}.png`);
  const t0 = now();
  await session.screenshot(file);
  // The canvas's drawing buffer against its CSS box: a buffer smaller than box x DPR is blurry.
  const c = await session.page.evaluate(() => {
    const e = document.getElementById('canvas');
    const r = e.getBoundingClientRect();
    return { buffer: `${e.width}x${e.height}`, css: `${r.width}x${r.height}`, dpr: window.devicePixelRatio };
  });
  shots.push({ file, what, canvas: c });
  console.log(`tour: ${file} (${what}) canvas ${c.buffer} in ${c.css} CSS px at DPR ${c.dpr}; shot took ${now() - t0} ms`);
}

const now = () => Date.now();
const waitLog = (pattern, since, timeout) => session.waitForLog(pattern, { since, timeout });

let failed = null;
try {
  const viewport = session.page.viewport();
  console.log(`tour: viewport ${JSON.stringify(viewport)}`);

  await session.open(opts.url);
  await shot('00a-page-loaded', 'the page at its load event, before the game draws', 0, { frames: 0 });
  await session.waitForLog(/First frame drawn/);
  await shot('00b-first-frame', 'at the first frame drawn', 0, { frames: 0 });
  await session.waitForLog(/Level 1 is playing/);
  await session.frames(60);
  await shot('01-level1-start', 'level 1 at start: the hand teaches the swipe');
  // A swipe left runs into the board's edge: nothing moves, the cube leans and comes back.
  await session.swipe(...Swipes.L, { steps: 6, framesPerStep: 2 });
  await shot('01b-level1-nudge', 'a swipe into the edge: the nudge', 0, { frames: 1 });

  // Level 1 is won by one swipe right (tools/web/play_test.mjs).
  let t = now();
  await session.swipe(...Swipes.R, { steps: 6, framesPerStep: 2 });
  await shot('02-level1-won', 'after the winning swipe: the win screen', 2000);

  const won = t;
  t = now();
  await tapNextLevel(session, won);
  await shot('02b-next-tapped', 'straight after tapping Next level (loading overlay, if caught)', 0, { frames: 0 });
  await waitLog(/Level 2 is playing/, t);
  await shot('03-level2-playing', 'level 2 playing');

  await tap(W.settings, 'Settings');
  await shot('04-settings', 'settings screen open');
  await tap(W.sound, 'Sound switch');
  await shot('05a-settings-sound-toggled', 'sound switch toggled');
  await tap(W.vibration, 'Vibration switch');
  await shot('05b-settings-vibration-toggled', 'vibration switch toggled');

  await tap(W.levels, 'Levels');
  await shot('06a-levels-page1', 'level select, page 1');
  for (let page = 2; page <= 4; page++) {
    await tap(W.levelsNext, 'Levels Next');
    await shot(`06b-levels-page${page}`, `level select, page ${page}`);
  }
  await tap(W.levelsNext, 'Levels Next (past the last page)');
  await shot('06c-levels-next-again', 'level select, Next on the last page');
  await tap(W.levelsPrev, 'Levels Prev');
  await shot('06d-levels-prev', 'level select, back with Prev');
  await tap(W.levelsClose, 'Levels Close');
  await shot('06e-levels-closed', 'level select closed: settings again');
  await tap(W.settingsClose, 'Settings Close');
  await shot('06f-settings-closed', 'settings closed: level 2 again');

  await tap(W.skins, 'Skins');
  await shot('07a-skins', 'skin screen');
  t = now();
  await tap(W.unlock, 'Unlock skin');
  // No ad network in a page: the unlock is granted at once, with no video.
  await waitLog(/granted at once/, t, 5000);
  // The roulette punches each card up to the drawn one (0.28 s apiece) from the reward on.
  for (let i = 1; i <= 4; i++) await shot(`07c${i}-skin-roulette`, `the skin roulette, burst ${i}`, 0, { frames: 1 });
  await shot('07d-skin-granted', 'after the grant', 3000);
  await tap(W.skinBack, 'Skins Back');
  await shot('07e-game-new-skin', 'game screen with the granted skin');
  await tap(W.skins, 'Skins again');
  await sleep(800);
  await tap(skinCard(0), 'skin card 1 (classic)');
  await shot('07f-skin-picked-first', 'the first skin picked again');
  await tap(W.skinBack, 'Skins Back');
  await shot('07g-skins-back', 'back on the game screen');

  // The skip offer: the 4th restart of a level (RestartsForSkipLevelScreen = 3) shows it.
  for (let i = 1; i <= 3; i++) {
    t = now();
    await tap(W.restart, `Restart #${i}`);
    await waitLog(/Level 2 is playing/, t, 15000);
    await session.frames(30);
    if (i === 1) await shot('10a-restart', 'level 2 after one restart');
  }
  await tap(W.restart, 'Restart #4');
  await shot('08a-skip-offered', 'the skip-level button offered');
  t = now();
  await tap(W.skip, 'Skip level');
  await waitLog(/granted at once/, t, 5000);
  await waitLog(/Level 3 is playing/, t, 15000);
  await shot('08d-skipped-level3', 'level 3 after the skip: the hand teaches its first swipe', 2500);
  // Level 3's first two swipes: the player's 4 stands beside another 4, still told apart.
  for (const d of 'DU') {
    await session.swipe(...Swipes[d], { steps: 6, framesPerStep: 2 });
    await session.frames(60);
  }
  await shot('08e-level3-marker', 'level 3 after D U: the player\'s cube keeps its ring', 600);

  // The hidden unlock: ten taps on the settings title make every level selectable.
  await tap(W.settings, 'Settings');
  await sleep(800);
  for (let i = 0; i < 10; i++) await tap(W.settingsTitle, `Settings title #${i + 1}`);
  await tap(W.levels, 'Levels');
  await shot('10b-levels-all-unlocked', 'level select after ten taps on the settings title');
  t = now();
  await tap(levelSlot(0), 'level slot 1');
  await waitLog(/Level 1 is playing/, t, 15000);
  await shot('10c-level1-from-select', 'level 1 picked from the level select', 1500);

  // The last level, on the last page, won by its shortest win (tandrel-levels solve Level80).
  await tap(W.settings, 'Settings');
  await sleep(800);
  await tap(W.levels, 'Levels');
  await sleep(600);
  for (let page = 2; page <= 4; page++) {
    await tap(W.levelsNext, 'Levels Next');
    await sleep(600);
  }
  t = now();
  await tap(levelSlot(19), 'level slot 80');
  await waitLog(/Level 80 is playing/, t, 15000);
  await session.frames(60);
  for (const d of 'RDLRDULDRURURLDRDULDRLURDR') {
    await session.swipe(...Swipes[d], { steps: 6, framesPerStep: 2 });
    await session.frames(70);
  }
  await shot('10d-level80-won', 'level 80 won: the title above the board, the button below', 1500);
  t = now();
  await tapNextLevel(session, t - 60000);
  await waitLog(/Level 81 is playing/, t, 15000);

  // Landscape: a phone turned sideways.
  await session.page.setViewport({ width: 640, height: 360, deviceScaleFactor: opts.dpr, isMobile: true, hasTouch: true, isLandscape: true });
  await shot('09a-landscape', 'landscape 640x360, the level now playing (41)', 1500);
  await tap(W.settings, 'Settings (landscape)');
  await shot('09b-landscape-settings', 'landscape, settings open');
  await tap(W.settingsClose, 'Settings Close (landscape)');
  await sleep(600);
  await session.swipe([260, 270], [380, 270], { steps: 6, framesPerStep: 2 });
  await shot('09c-landscape-swipe', 'landscape, after a swipe right', 2000);

  session.checkErrors();
} catch (err) {
  failed = err;
} finally {
  await session.close();
}

for (const s of shots) console.log(`${s.file}\t${s.what}\tcanvas ${s.canvas.buffer} / ${s.canvas.css} CSS`);
const notable = session.logs.filter((e) => e.type === 'warn' || e.type === 'warning');
if (notable.length) console.log(`tour: ${notable.length} console warnings:\n${notable.map((e) => `  ${e.text}`).join('\n')}`);
if (failed || session.errors.length) {
  console.error(`tour: FAILED: ${failed ? failed.message : ''}`);
  for (const e of session.errors) console.error(`  ${e.type}: ${e.text}`);
  process.exit(1);
}
console.log('tour: ok');
