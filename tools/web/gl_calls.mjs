// Counts the page's WebGL calls over 2 s while only idle motion moves, to show that the page
// draws on demand as the window does: level 1 before its first swipe (the hand and the start
// pulse, drawn at 24 fps), then the same level once it is won and the win screen is at rest.
//   node tools/web/gl_calls.mjs --url http://127.0.0.1:8080/
import { launch } from './driver.mjs';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const url = args[args.indexOf('--url') + 1] || 'http://127.0.0.1:8080/';
const profile = mkdtempSync(path.join(tmpdir(), 'tandrel-gl-'));

// Every method of the WebGL 2 context counted by name, before the page makes its context.
function wrapWebGl() {
  const counts = {};
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const desc = Object.getOwnPropertyDescriptor(proto, name);
    if (!desc || typeof desc.value !== 'function' || name === 'constructor') continue;
    const original = desc.value;
    proto[name] = function (...a) {
      counts[name] = (counts[name] || 0) + 1;
      return original.apply(this, a);
    };
  }
  window.__glCounts = counts;
}

async function countOver(session, ms) {
  await session.page.evaluate(() => { for (const k of Object.keys(window.__glCounts)) delete window.__glCounts[k]; });
  await new Promise((r) => setTimeout(r, ms));
  const counts = await session.page.evaluate(() => ({ ...window.__glCounts }));
  const total = Object.values(counts).reduce((a, b) => a + b, 0);
  const pick = (n) => counts[n] || 0;
  return { total, drawElements: pick('drawElements'), drawArrays: pick('drawArrays'), clear: pick('clear'),
           blitFramebuffer: pick('blitFramebuffer') };
}

const session = await launch({ profile, width: 360, height: 640, echo: false, timeout: 60000 });
try {
  await session.page.evaluateOnNewDocument(wrapWebGl);
  await session.open(url);
  await session.waitForLog(/Level 1 is playing/);
  await session.frames(90); // the loading overlay fades
  console.log('level 1 before its first swipe, 2 s:', JSON.stringify(await countOver(session, 2000)));
  await session.swipe([70, 330], [290, 330]);
  await session.waitForLog(/Win screen/, { timeout: 15000 });
  await session.frames(180);
  console.log('the win screen after its entrance, 2 s:', JSON.stringify(await countOver(session, 2000)));
} finally {
  await session.close();
}
