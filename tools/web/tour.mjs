// A screenshot tour of the browser build at a phone's pixel ratio: every screen the player can
// reach (the first level, the win screen, the next level, settings and its switches, the level
// select and its pages, the skin screen with a rewarded unlock and its roulette, the skip-level
// offer and its video, a landscape viewport, restart and the hidden level unlock), one PNG each,
// for a person to look at. Any page error (console error, page exception, failed request) fails
// the run; so does a screen whose log line never comes.
//
//   node tools/web/tour.mjs --url http://127.0.0.1:8000/ --out /tmp/tour [--dpr 3] [--profile DIR]
//
// Taps land where the templates in assets/templates put the buttons: widgets are laid out in
// reference pixels of a 720x1280 portrait screen, scaled uniformly to fit the canvas, anchored
// to fractions of their parent's rectangle, with y measured from the bottom.
import { launch } from './driver.mjs';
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
      case '--profile': opts.profile = val(); break;
      case '-h': case '--help':
        console.log('usage: node tools/web/tour.mjs --url URL --out DIR [--dpr N] [--profile DIR]');
        process.exit(0);
        break;
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if (!opts.url || !opts.out) throw new Error('--url and --out are required');
  return opts;
}

// --- Layout: where a widget of the templates is on the page, in CSS pixels ------------------

const REF_W = 720;
const REF_H = 1280;

// A widget spec as in the templates: { anchor, pivot, offset, size } (size 0 = the parent's).
function place(parent, w, scale) {
  const anchor = w.anchor ?? [0.5, 0.5];
  const pivot = w.pivot ?? [0.5, 0.5];
  const offset = w.offset ?? [0, 0];
  const size = w.size ?? [100, 100];
  const width = size[0] === 0 ? parent.w : size[0] * scale;
  const height = size[1] === 0 ? parent.h : size[1] * scale;
  const ax = parent.x + anchor[0] * parent.w + offset[0] * scale;
  const ay = parent.y + anchor[1] * parent.h + offset[1] * scale;
  return { x: ax - pivot[0] * width, y: ay - pivot[1] * height, w: width, h: height };
}

// The centre, in page CSS pixels, of the last widget of `chain` (outermost first), inside the
// canvas rectangle `canvas` (CSS pixels, y down).
function centre(canvas, chain) {
  const scale = Math.min(canvas.width / REF_W, canvas.height / REF_H);
  let rect = { x: 0, y: 0, w: canvas.width, h: canvas.height }; // y up, from the canvas bottom
  for (const w of chain) rect = place(rect, w, scale);
  return [canvas.left + rect.x + rect.w / 2, canvas.top + canvas.height - (rect.y + rect.h / 2)];
}

// The widgets of assets/templates the tour taps, as chains from the screen down.
const W = {
  // UI.json, Game Screen
  restart: [{ anchor: [0.5, 1], offset: [-270, -80], size: [150, 150] }],
  settings: [{ anchor: [0.5, 1], offset: [270, -80], size: [150, 150] }],
  skins: [{ anchor: [0.5, 0], offset: [-250, 120], size: [180, 150] }],
  skip: [{ anchor: [0.5, 0], offset: [0, 120], size: [300, 120] }],
  // UI.json, Win Screen
  next: [{ offset: [0, -180], size: [420, 150] }],
  // SettingsScreen.json: the panel and what sits on it
  settingsTitle: [{ size: [620, 800], offset: [0, 40] }, { anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -40], size: [420, 110] }],
  sound: [{ size: [620, 800], offset: [0, 40] }, { offset: [190, 150], size: [140, 70] }],
  vibration: [{ size: [620, 800], offset: [0, 40] }, { offset: [190, 20], size: [140, 70] }],
  levels: [{ size: [620, 800], offset: [0, 40] }, { offset: [0, -140], size: [440, 130] }],
  settingsClose: [{ size: [620, 800], offset: [0, 40] }, { anchor: [0.5, 0], offset: [0, 70], size: [200, 110] }],
  // SettingsScreen.json, Level Screen (full screen)
  levelsPrev: [{ anchor: [0.5, 0], offset: [-230, 110], size: [180, 110] }],
  levelsClose: [{ anchor: [0.5, 0], offset: [0, 110], size: [180, 110] }],
  levelsNext: [{ anchor: [0.5, 0], offset: [230, 110], size: [180, 110] }],
  // SkinScreen.json
  skinBack: [{ anchor: [0.5, 1], offset: [-270, -80], size: [150, 150] }],
  unlock: [{ offset: [0, -300], size: [460, 140] }],
  // services/SimulatedAdSdk.cpp, the simulated video's close button
  videoClose: [{ anchor: [1, 1], pivot: [1, 1], offset: [-30, -30], size: [150, 110] }],
};

// Level Screen grid (SettingsScreen.json + LevelButton.json, laid out by GridLayout): slot i.
function levelSlot(i) {
  const cell = 128; const gap = 24; const columns = 4;
  const rowWidth = columns * cell + (columns - 1) * gap;
  const col = i % columns; const row = Math.floor(i / columns);
  return [
    { anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -240], size: [640, 760] },
    { anchor: [0.5, 1], pivot: [0, 1], offset: [-rowWidth / 2 + col * (cell + gap), -row * (cell + gap)], size: [cell, cell] },
  ];
}

// Skin Screen grid (SkinScreen.json + SkinButton.json): card i.
function skinCard(i) {
  const cell = 148; const gap = [19, 40]; const columns = 4;
  const rowWidth = columns * cell + (columns - 1) * gap[0];
  const col = i % columns; const row = Math.floor(i / columns);
  return [
    { offset: [0, 60], size: [690, 376] },
    { size: [650, 336] },
    { anchor: [0.5, 1], pivot: [0, 1], offset: [-rowWidth / 2 + col * (cell + gap[0]), -row * (cell + gap[1])], size: [cell, cell] },
  ];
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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function canvasRect() {
  return session.page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

async function at(chain) {
  return centre(await canvasRect(), chain);
}

// A one-finger tap: press and release a few frames apart, at the same point.
async function tap(chain, label) {
  const p = await at(chain);
  console.log(`tour: tap ${label} at ${p.map((v) => v.toFixed(1)).join(',')}`);
  await session.swipe(p, p, { steps: 1, framesPerStep: 3 });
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
  await shot('01-level1-start', 'level 1 at start');

  // Level 1 is won by one swipe right (tools/web/play_test.mjs).
  await session.swipe([120, 480], [260, 480], { steps: 6, framesPerStep: 2 });
  await shot('02-level1-won', 'after the winning swipe: the win screen', 2000);

  let t = now();
  await tap(W.next, 'Next level');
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
  await tap(W.levelsNext, 'Levels Next');
  await shot('06b-levels-page2', 'level select, page 2');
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
  await waitLog(/Start rewarded video/, t, 5000);
  await shot('07b-skin-video', 'the simulated rewarded video playing', 1200);
  await waitLog(/Receive award/, t, 10000);
  await tap(W.videoClose, 'video Close');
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
  await waitLog(/Start rewarded video/, t, 5000);
  await shot('08b-skip-video', 'the simulated rewarded video for the skip', 1200);
  await waitLog(/Receive award/, t, 10000);
  await shot('08c-skip-video-rewarded', 'the video after its reward (Close enabled)', 0, { frames: 1 });
  await waitLog(/Level 3 is playing/, t, 15000);
  await shot('08d-skipped-level3', 'level 3 after the skip', 2500);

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

  // Landscape: a phone turned sideways.
  await session.page.setViewport({ width: 640, height: 360, deviceScaleFactor: opts.dpr, isMobile: true, hasTouch: true, isLandscape: true });
  await shot('09a-landscape-level1', 'landscape 640x360, level 1', 1500);
  await tap(W.settings, 'Settings (landscape)');
  await shot('09b-landscape-settings', 'landscape, settings open');
  await tap(W.settingsClose, 'Settings Close (landscape)');
  await sleep(600);
  await session.swipe([260, 270], [380, 270], { steps: 6, framesPerStep: 2 });
  await shot('09c-landscape-win', 'landscape, after a swipe right on level 1', 2000);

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
