// Where the widgets of assets/templates are on the page, for the browser tools that tap them
// (tools/web/tour.mjs, tools/web/bench.mjs). Widgets are laid out in reference pixels of a
// 720x1280 portrait screen, scaled uniformly to fit the canvas, anchored to fractions of their
// parent's rectangle, with y measured from the bottom. A template that moves a button must be
// followed here; where a tap should start a level the tools wait for the game's log line, so
// such a tap that misses fails them.

export const REF_W = 720;
export const REF_H = 1280;

// A widget as the templates describe it: { anchor, pivot, offset, size } (size 0 = the parent's).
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

// The part of a canvas the game lays itself out in (as the game's GameArea): all of a
// portrait canvas, a centred 9:16 column of a wider one. y up, from the canvas bottom.
export function gameArea(canvas) {
  if (canvas.width * 16 <= canvas.height * 9) return { x: 0, y: 0, w: canvas.width, h: canvas.height };
  const w = (canvas.height * 9) / 16;
  return { x: (canvas.width - w) / 2, y: 0, w, h: canvas.height };
}

// The centre, in page CSS pixels, of the last widget of `chain` (outermost first), inside the
// canvas rectangle `canvas` (CSS pixels, y down).
//
// A reference pixel is half a CSS pixel at most (a canvas wider than a 360 CSS px phone shows the
// phone's sizes). Not mirrored here: a sideways canvas (both bands beside the column at least
// 160 CSS px) moves the game screen's top and bottom rows into the bands (Engine::SideBands)
// and shows settings, the level select and the skin screen at a phone's sizes in its middle
// (Engine::FitOrScroll), so these chains hold for an upright canvas only.
export function centre(canvas, chain) {
  const scale = Math.min(canvas.width / REF_W, canvas.height / REF_H, 0.5);
  let rect = gameArea(canvas);
  for (const w of chain) rect = place(rect, w, scale);
  return [canvas.left + rect.x + rect.w / 2, canvas.top + canvas.height - (rect.y + rect.h / 2)];
}

// The widgets of assets/templates the tour taps, as chains from the screen down.
export const W = {
  // UI.json, Game Screen
  restart: [{ anchor: [0, 1], offset: [90, -80], size: [150, 150] }],
  settings: [{ anchor: [1, 1], offset: [-90, -80], size: [150, 150] }],
  skins: [{ anchor: [0, 0], offset: [110, 120], size: [180, 150] }],
  skip: [{ anchor: [0.5, 0], offset: [0, 120], size: [300, 120] }],
  // UI.json, Win Screen: its Next level button is placed below the board as the level's
  // camera shows it, so it has no fixed place here; see tapNextLevel.
  // SettingsScreen.json: the panel and what sits on it
  settingsTitle: [{ anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -290], size: [620, 800] }, { anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -40], size: [420, 110] }],
  sound: [{ anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -290], size: [620, 800] }, { offset: [190, 150], size: [140, 110] }],
  vibration: [{ anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -290], size: [620, 800] }, { offset: [190, 20], size: [140, 110] }],
  levels: [{ anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -290], size: [620, 800] }, { offset: [0, -140], size: [440, 130] }],
  settingsClose: [{ anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -290], size: [620, 800] }, { anchor: [0.5, 0], offset: [0, 70], size: [200, 110] }],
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
export function levelSlot(i) {
  const cell = 128; const gap = 24; const columns = 4;
  const rowWidth = columns * cell + (columns - 1) * gap;
  const col = i % columns; const row = Math.floor(i / columns);
  return [
    { anchor: [0.5, 1], pivot: [0.5, 1], offset: [0, -240], size: [640, 760] },
    { anchor: [0.5, 1], pivot: [0, 1], offset: [-rowWidth / 2 + col * (cell + gap), -row * (cell + gap)], size: [cell, cell] },
  ];
}

// Skin Screen grid (SkinScreen.json + SkinButton.json): card i.
export function skinCard(i) {
  const cell = 148; const gap = [19, 40]; const columns = 4;
  const rowWidth = columns * cell + (columns - 1) * gap[0];
  const col = i % columns; const row = Math.floor(i / columns);
  return [
    { offset: [0, 60], size: [690, 376] },
    { size: [650, 336] },
    { anchor: [0.5, 1], pivot: [0, 1], offset: [-rowWidth / 2 + col * (cell + gap[0]), -row * (cell + gap[1])], size: [cell, cell] },
  ];
}

// The canvas's rectangle on the page, in CSS pixels.
export async function canvasRect(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

// A one-finger tap on the widget `chain` names: press and release a few frames apart, at the
// same point. Returns the point tapped.
export async function tap(session, chain) {
  const p = centre(await canvasRect(session.page), chain);
  await session.swipe(p, p, { steps: 1, framesPerStep: 3 });
  return p;
}

// Taps the win screen's Next level button where the game says it has placed it (a log line
// of the win since `since`, in canvas pixels from the bottom left). Returns the point tapped.
export async function tapNextLevel(session, since) {
  const line = await session.waitForLog(/Win screen: Next level at \d+,\d+ of \d+x\d+ pixels/, { since });
  const [, x, y, w, h] = line.match(/at (\d+),(\d+) of (\d+)x(\d+)/).map(Number);
  const canvas = await canvasRect(session.page);
  const p = [canvas.left + (x * canvas.width) / w, canvas.top + ((h - y) * canvas.height) / h];
  await session.swipe(p, p, { steps: 1, framesPerStep: 3 });
  return p;
}
