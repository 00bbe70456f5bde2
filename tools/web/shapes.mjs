// The page at four window shapes — a desktop's landscape, a phone, a tall phone, a near-square
// window — each with level 1 playing, settings open over it and level 1 won, one PNG each, for a
// person to look at: wider than 9:16 the game draws a centred portrait column, and its dimming
// covers the whole page.
//
//   node tools/web/shapes.mjs --url http://127.0.0.1:8000/ --out /tmp/shapes
import { launch } from './driver.mjs';
import { tap, tapNextLevel, W } from './layout.mjs';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const url = opt('--url');
const out = opt('--out');
if (!url || !out) throw new Error('usage: node tools/web/shapes.mjs --url URL --out DIR');
mkdirSync(out, { recursive: true });

// CSS pixels and pixel ratio: 1080x2340 is a phone of 360x780 CSS pixels at 3.
const shapes = [
  { name: '1280x720', width: 1280, height: 720, dpr: 1 },
  { name: '720x1280', width: 720, height: 1280, dpr: 1 },
  { name: '1080x2340', width: 360, height: 780, dpr: 3 },
  { name: '800x900', width: 800, height: 900, dpr: 1 },
];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

for (const shape of shapes) {
  const profile = path.join(out, `profile-${shape.name}`);
  rmSync(profile, { recursive: true, force: true });
  const session = await launch({ profile, width: shape.width, height: shape.height, deviceScaleFactor: shape.dpr,
                                 timeout: 60000, echo: false });
  try {
    await session.open(url);
    await session.waitForLog(/Level 1 is playing/);
    await session.frames(60);
    await session.screenshot(path.join(out, `${shape.name}-level1.png`));
    await tap(session, W.settings);
    await sleep(800);
    await session.frames(2);
    await session.screenshot(path.join(out, `${shape.name}-settings.png`));
    await tap(session, W.settingsClose);
    await sleep(800);
    // Level 1 is won by one swipe right, from the middle of the window.
    const t = Date.now();
    const cx = shape.width / 2;
    const cy = shape.height * 0.75;
    await session.swipe([cx - shape.height * 0.1, cy], [cx + shape.height * 0.1, cy], { steps: 6, framesPerStep: 2 });
    await session.waitForLog(/Win screen: Next level at/, { since: t, timeout: 15000 });
    await sleep(1500);
    await session.frames(2);
    await session.screenshot(path.join(out, `${shape.name}-won.png`));
    const next = Date.now();
    await tapNextLevel(session, t);
    await session.waitForLog(/Level 2 is playing/, { since: next, timeout: 15000 });
    session.checkErrors();
    console.log(`shapes: ${shape.name} ok (level 1 played, settings opened and closed, Next level tapped)`);
  } finally {
    await session.close();
  }
}
