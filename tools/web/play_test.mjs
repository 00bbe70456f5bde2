// The browser build played as a new player would, in headless chromium on a phone-shaped
// viewport: the back key (Escape) closes the settings and then, on the bare game screen, must
// leave the page playing, the first level is won with a touch swipe, the screenshots before
// and after must show the player's cube gone from its start and its path painted, and a reload
// on the same profile must come back on the next level, and the levels after it are won by
// touch too. Any page error fails the run.
//
//   node tools/web/play_test.mjs URL OUTPUT_DIR
//
// Prints the figures it measured (time to the first frame, median frame time) as one JSON
// line at the end.
import { launch } from './driver.mjs';
import { tap, tapNextLevel, W } from './layout.mjs';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';

const [url, out] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: node tools/web/play_test.mjs URL OUTPUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const profile = path.join(out, 'profile');
rmSync(profile, { recursive: true, force: true });

const width = 360;
const height = 640;

// Swipes by direction, in CSS pixels of the page, below the board and clear of the buttons.
const Swipes = {
  R: [[120, 480], [260, 480]],
  L: [[260, 480], [120, 480]],
  U: [[180, 520], [180, 380]],
  D: [[180, 380], [180, 520]],
};

// Pixel statistics of regions [x, y, w, h] of a screenshot.
async function pixels(session, file, boxes) {
  const stats = [];
  for (const box of boxes) {
    const { data: d } = await session.pixelsOf(file, box);
    let warm = 0;
    let light = 0;
    let dark = 0;
    for (let i = 0; i < d.length; i += 4) {
      // Painted cells and cubes are warm colours; unpainted cells are near white.
      if (d[i] > d[i + 2] + 50) warm += 1;
      if (d[i] > 200 && d[i + 1] > 200 && d[i + 2] > 200) light += 1;
      // The number on a cube is drawn near black.
      if (d[i] < 60 && d[i + 1] < 60 && d[i + 2] < 60) dark += 1;
    }
    const n = d.length / 4;
    stats.push({ warm: warm / n, light: light / n, dark: dark / n });
  }
  return stats;
}

function check(condition, message) {
  if (!condition) throw new Error(message);
  console.log(`ok: ${message}`);
}

// The back key as a keyboard gives it: Escape down and up a few frames apart.
async function backKey(session) {
  await session.page.keyboard.down('Escape');
  await session.frames(3);
  await session.page.keyboard.up('Escape');
  await session.frames(3);
}

const session = await launch({ profile, width, height, echo: false, timeout: 60000 });
const figures = {};
try {
  const started = Date.now();
  await session.open(url);
  await session.waitForLog(/First frame drawn/);
  figures.first_frame_ms = Date.now() - started;
  const navigation = await session.page.evaluate(() => performance.now());
  figures.page_clock_ms = Math.round(navigation);
  await session.waitForLog(/Level 1 is playing/);
  await session.frames(60); // the loading overlay fades
  const before = await session.screenshot(path.join(out, 'level1-before.png'));

  // Level 1: the player's 2 on the left, a 2 on the right; one swipe right merges them.
  // The board row and the cells the slide crosses, in CSS pixels of the 360x640 page.
  const row = [40, 300, 280, 90];
  const crossed = [130, 320, 100, 40];
  // The number on the player's cube at its start: painted floor once the cube has gone.
  const start = [66, 320, 28, 32];
  const [rowBefore, crossedBefore, startBefore] = await pixels(session, before, [row, crossed, start]);

  // The back key goes back: the settings panel closes first (were it still open, its dimming
  // would take the swipe below); on the bare game screen a page, which cannot close, plays on.
  await tap(session, W.settings);
  await session.frames(10);
  await backKey(session);
  const backSince = Date.now();
  await backKey(session);
  await session.waitForLog('Back key: a page cannot close; the game goes on', { since: backSince, timeout: 5000 });
  check(!session.logs.some((e) => e.text.includes('Back key: closing the game')), 'Escape on the game screen leaves the page playing');
  await session.frames(10);

  await session.swipe(...Swipes.R, { steps: 6, framesPerStep: 2 });
  await session.waitForLog(/Progress saved/, { since: Date.now() - 100 }).catch(() => {});
  await session.frames(90);
  const after = await session.screenshot(path.join(out, 'level1-after.png'));
  const [rowAfter, crossedAfter, startAfter] = await pixels(session, after, [row, crossed, start]);
  console.log(JSON.stringify({ rowBefore, rowAfter, crossedBefore, crossedAfter, startBefore, startAfter }));

  check(crossedBefore.light > 0.5, 'before the swipe the cells between the cubes are unpainted');
  check(crossedAfter.warm > 0.5, 'after the swipe the cells the cube crossed are painted');
  check(startBefore.dark > 0.1 && startAfter.dark < startBefore.dark * 0.4, 'the player\'s cube has left its starting place');
  check(rowAfter.warm > rowBefore.warm + 0.1, 'more of the board is warm-coloured after the slide');

  // The win was stored: wait for the browser to have copied it to IndexedDB, then reload.
  await session.page.waitForFunction(() => Number(document.body.getAttribute('data-saved') || 0) > 0, { timeout: 20000 });
  await session.reload();
  await session.waitForLog(/Level 2 is playing/);
  check(true, 'after a reload the game goes on at level 2');
  await session.frames(30);
  await session.screenshot(path.join(out, 'level2-after-reload.png'));

  // A closed tab and a new visit keep it too.
  await session.restart();
  await session.waitForLog(/Level 2 is playing/);
  check(true, 'after closing the browser the game goes on at level 2');

  // The frame time on the level on screen, measured by the page over 240 animation frames.
  figures.median_frame_ms_level2 = await session.page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (times.length < 240) requestAnimationFrame(step);
      else {
        times.sort((a, b) => a - b);
        resolve(times[times.length >> 1]);
      }
    };
    requestAnimationFrame(step);
  }));

  // On through the next levels by touch, as a new player goes: each one's shortest win
  // (tandrel-levels solve), then the win screen's Next level button.
  // On level 3 two moves first, after which D U R would not win, both taken back by the
  // keyboard's undo keys (Backspace, then Ctrl+Z): the win that follows is the proof they were.
  for (const [level, swipes, undone] of [[2, 'R', ''], [3, 'DUR', 'RU']]) {
    for (const direction of undone) {
      await session.swipe(...Swipes[direction], { steps: 6, framesPerStep: 2 });
      await session.frames(60);
    }
    if (undone) {
      await session.page.keyboard.press('Backspace');
      await session.frames(40);
      await session.page.keyboard.down('Control');
      await session.page.keyboard.press('KeyZ');
      await session.page.keyboard.up('Control');
      await session.frames(40);
    }
    const won = Date.now();
    for (const direction of swipes) {
      await session.swipe(...Swipes[direction], { steps: 6, framesPerStep: 2 });
      await session.frames(60); // the slide and any merge
    }
    await session.frames(60); // the win screen comes in
    const since = Date.now();
    await tapNextLevel(session, won);
    await session.waitForLog(`Level ${level + 1} is playing`, { since, timeout: 15000 });
    check(true, `level ${level} is won by the swipes ${swipes}${undone ? ` after ${undone} and two undos by key` : ''} and Next level starts level ${level + 1}`);
  }
  await session.frames(30);
  await session.screenshot(path.join(out, 'level4.png'));

  // The keyboard's R restarts the level in play, and on a win screen Enter, then Space, press
  // Next level: real key events, as the page gets them.
  {
    let since = Date.now();
    await session.page.keyboard.press('KeyR');
    await session.waitForLog('Level 4 is playing', { since, timeout: 15000 });
    check(true, 'R restarts level 4 while it is played');
    await session.frames(30);
    for (const [level, swipes, key] of [[4, 'RD', 'Enter'], [5, 'RLUDR', 'Space']]) {
      for (const direction of swipes) {
        await session.swipe(...Swipes[direction], { steps: 6, framesPerStep: 2 });
        await session.frames(60);
      }
      await session.frames(60); // the win screen comes in
      since = Date.now();
      await session.page.keyboard.press('KeyR');
      await session.frames(30);
      check(!session.logs.some((e) => e.at >= since && e.text.includes(`Level ${level} is playing`)),
            `R on level ${level}'s win screen is no restart`);
      since = Date.now();
      await session.page.keyboard.press(key);
      await session.waitForLog(`Level ${level + 1} is playing`, { since, timeout: 15000 });
      check(true, `${key} on level ${level}'s win screen starts level ${level + 1}`);
      await session.frames(30);
    }
  }
  session.checkErrors();
} finally {
  await session.close();
}
console.log(JSON.stringify({ figures }));
