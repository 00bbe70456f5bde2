// Drives the system chromium, headless, against a page of ours served on 127.0.0.1: collects
// the console and page errors (any error fails the run), waits for log lines, takes
// screenshots, plays synthetic touch swipes and mouse drags spread over real frames, and
// reloads or restarts the browser on the same profile so stored progress can be checked.
//
// As a library:
//   import { launch } from './driver.mjs';
//   const s = await launch({ profile: 'build/web-profile' });
//   await s.open('http://127.0.0.1:8000/'); await s.waitForLog(/probe ok/);
//   await s.swipe([180, 400], [180, 200]); await s.screenshot('a.png'); await s.close();
//
// From the shell, steps run in order (exit 1 on the first failure or any page error):
//   node tools/web/driver.mjs --url URL [--profile DIR] [--size 360x640] [--timeout MS] \
//        [--wait TEXT] [--screenshot FILE] [--swipe x1,y1,x2,y2] [--drag x1,y1,x2,y2] \
//        [--reload] [--restart] [--expect-attr name=value] ...
//
// The browser is found as $CHROMIUM, else `chromium` or `chromium-browser` on PATH.
// puppeteer-core comes from the cache tools/web/deps.sh fills ($TANDREL_WEB_DEPS, default
// build/web-deps).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const depsDir = process.env.TANDREL_WEB_DEPS || path.join(here, '..', '..', 'build', 'web-deps');

function loadPuppeteer() {
  const req = createRequire(path.join(path.resolve(depsDir), 'package.json'));
  try {
    return req('puppeteer-core');
  } catch (err) {
    throw new Error(`puppeteer-core not found under ${depsDir}: run tools/web/deps.sh (${err.message})`);
  }
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

function chromiumArgs(width, height) {
  const args = [
    `--window-size=${width},${height}`,
    // A closed network: no background fetches, updates or sync, which would only fail.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--no-first-run', '--no-default-browser-check',
    // No GPU here: WebGL2 runs on SwiftShader, which chromium now enables only when asked.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // A page in the background must keep its animation frames and timers running.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  // Chromium refuses to start as root with its sandbox; users' runs keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}


class Session {
  constructor(puppeteer, options) {
    this.puppeteer = puppeteer;
    this.options = options;
    this.logs = [];      // every console line and page error, in order: { type, text, at }
    this.errors = [];    // the ones that fail the run
    this.waiters = [];
  }

  async start() {
    const { width, height, profile, headless } = this.options;
    this.browser = await this.puppeteer.launch({
      executablePath: this.options.executablePath || findChromium(),
      headless,
      userDataDir: profile,
      args: chromiumArgs(width, height),
      defaultViewport: null,
    });
    const pages = await this.browser.pages();
    this.page = pages[0] || (await this.browser.newPage());
    await this.page.setViewport({ width, height, deviceScaleFactor: this.options.deviceScaleFactor, hasTouch: true, isMobile: true });
    this.cdp = await this.page.createCDPSession();
    // Touch points on, as on a phone, so the page sees a touch screen.
    await this.cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    this.page.on('console', (msg) => this.record(msg.type(), msg.text()));
    this.page.on('pageerror', (err) => this.record('pageerror', String(err?.stack || err)));
    this.page.on('requestfailed', (req) => {
      this.record('requestfailed', `${req.url()}: ${req.failure()?.errorText}`);
    });
    this.page.on('response', (res) => {
      if (res.status() >= 400) this.record('httperror', `${res.status()} ${res.url()}`);
    });
    return this;
  }

  record(type, text) {
    const entry = { type, text, at: Date.now() };
    this.logs.push(entry);
    if (this.options.echo) console.log(`[page ${type}] ${text}`);
    if (['error', 'pageerror', 'requestfailed', 'httperror'].includes(type)) this.errors.push(entry);
    for (const w of this.waiters) w.check(entry);
  }

  checkErrors() {
    if (this.errors.length) {
      throw new Error(`the page reported errors:\n${this.errors.map((e) => `  ${e.type}: ${e.text}`).join('\n')}`);
    }
  }

  // Resolves with the first log line (since `since`, default: the last navigation) matching
  // `pattern`, a string (substring) or a RegExp; fails on a page error or after `timeout`.
  waitForLog(pattern, { timeout = this.options.timeout, since = this.navigatedAt } = {}) {
    const matches = (text) => (pattern instanceof RegExp ? pattern.test(text) : text.includes(pattern));
    const earlier = this.logs.find((e) => e.at >= (since || 0) && matches(e.text));
    if (earlier) return Promise.resolve(earlier.text);
    this.checkErrors();
    return new Promise((resolve, reject) => {
      const waiter = {
        check: (entry) => {
          if (this.errors.length) finish(reject, new Error(`while waiting for "${pattern}": ${entry.type}: ${entry.text}`));
          else if (matches(entry.text)) finish(resolve, entry.text);
        },
      };
      const timer = setTimeout(() => finish(reject, new Error(`no log line "${pattern}" within ${timeout} ms`)), timeout);
      const finish = (fn, value) => {
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
        fn(value);
      };
      this.waiters.push(waiter);
    });
  }

  async open(url) {
    this.url = url;
    this.navigatedAt = Date.now();
    await this.page.goto(url, { waitUntil: 'load', timeout: this.options.timeout });
    this.checkErrors();
  }

  // Reloads the tab; the profile (and so IndexedDB) stays.
  async reload() {
    this.navigatedAt = Date.now();
    await this.page.reload({ waitUntil: 'load', timeout: this.options.timeout });
    this.checkErrors();
  }

  // Closes the whole browser and starts it again on the same profile, as a player closing
  // the tab and coming back; then opens the last URL.
  async restart() {
    await this.browser.close();
    await this.start();
    await this.open(this.url);
  }

  // Waits for `count` animation frames of the page, so each input step lands in its own frame.
  async frames(count = 1) {
    await this.page.evaluate((n) => new Promise((resolve) => {
      const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), count);
  }

  async attribute(name) {
    return this.page.evaluate((n) => document.body.getAttribute(n), name);
  }

  async screenshot(file) {
    mkdirSync(path.dirname(path.resolve(file)), { recursive: true });
    await this.page.screenshot({ path: file });
    return file;
  }

  // The RGBA pixels of the box [x, y, w, h] (picture pixels, y down) of a PNG screenshot,
  // decoded by the page itself: { width, height, data } with data a Buffer, 4 bytes a pixel.
  async pixelsOf(file, [x, y, w, h]) {
    const png = readFileSync(file).toString('base64');
    const base64 = await this.page.evaluate(async (source, box) => {
      const image = new Image();
      image.src = `data:image/png;base64,${source}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const bytes = context.getImageData(box[0], box[1], box[2], box[3]).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }, png, [x, y, w, h]);
    return { width: w, height: h, data: Buffer.from(base64, 'base64') };
  }

  // A one-finger swipe in CSS pixels from `from` to `to`: a touchStart, `steps` touchMoves
  // and a touchEnd, `framesPerStep` animation frames apart (a press and a release in the
  // same frame would be seen as neither).
  async swipe(from, to, { steps = 8, framesPerStep = 1 } = {}) {
    const point = (t) => [{ x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
    await this.frames(framesPerStep);
    for (let i = 1; i <= steps; i++) {
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i / steps) });
      await this.frames(framesPerStep);
    }
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.frames(framesPerStep);
    this.checkErrors();
  }

  // The same gesture with the left mouse button.
  async drag(from, to, { steps = 8, framesPerStep = 1 } = {}) {
    const at = (t) => ({ x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t });
    const mouse = (type, p, extra = {}) => this.cdp.send('Input.dispatchMouseEvent', { type, x: p.x, y: p.y, button: 'left', ...extra });
    await mouse('mouseMoved', at(0), { button: 'none' });
    await mouse('mousePressed', at(0), { buttons: 1, clickCount: 1 });
    await this.frames(framesPerStep);
    for (let i = 1; i <= steps; i++) {
      await mouse('mouseMoved', at(i / steps), { buttons: 1 });
      await this.frames(framesPerStep);
    }
    await mouse('mouseReleased', at(1), { buttons: 0, clickCount: 1 });
    await this.frames(framesPerStep);
    this.checkErrors();
  }

  async close() {
    await this.browser?.close();
  }
}

// options: profile (folder kept between runs; default a new temporary one), width, height,
// deviceScaleFactor, timeout (ms), headless, echo (print page lines), executablePath.
export async function launch(options = {}) {
  const profile = options.profile || mkdtempSync(path.join(tmpdir(), 'tandrel-profile-'));
  mkdirSync(profile, { recursive: true });
  const session = new Session(loadPuppeteer(), {
    width: 360, height: 640, deviceScaleFactor: 1, timeout: 20000, headless: true, echo: false,
    ...options, profile,
  });
  return session.start();
}

// ------------------------------------------------------------------------------------------
async function main(argv) {
  const opts = { echo: true };
  const steps = [];
  const pts = (s) => { const v = s.split(',').map(Number); return [[v[0], v[1]], [v[2], v[3]]]; };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => { if (i + 1 >= argv.length) throw new Error(`${a} needs a value`); return argv[++i]; };
    switch (a) {
      case '--url': opts.url = val(); break;
      case '--profile': opts.profile = val(); break;
      case '--size': { const [w, h] = val().split('x').map(Number); opts.width = w; opts.height = h; break; }
      case '--dpr': opts.deviceScaleFactor = Number(val()); break;
      case '--timeout': opts.timeout = Number(val()); break;
      case '--quiet': opts.echo = false; break;
      case '--wait': { const t = val(); steps.push(['wait', t]); break; }
      case '--screenshot': { const f = val(); steps.push(['screenshot', f]); break; }
      case '--swipe': { const p = pts(val()); steps.push(['swipe', p]); break; }
      case '--drag': { const p = pts(val()); steps.push(['drag', p]); break; }
      case '--frames': { const n = Number(val()); steps.push(['frames', n]); break; }
      case '--reload': steps.push(['reload']); break;
      case '--restart': steps.push(['restart']); break;
      case '--expect-attr': { const kv = val(); steps.push(['attr', kv]); break; }
      case '-h': case '--help':
        console.log('usage: driver.mjs --url URL [--profile DIR] [--size WxH] [--dpr N] [--timeout MS] [--quiet] ' +
          '[--wait TEXT] [--screenshot FILE] [--swipe x1,y1,x2,y2] [--drag x1,y1,x2,y2] [--frames N] ' +
          '[--reload] [--restart] [--expect-attr NAME=VALUE] ...');
        return 0;
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if (!opts.url) throw new Error('--url is required');
  const s = await launch(opts);
  try {
    await s.open(opts.url);
    for (const [kind, arg] of steps) {
      const t0 = Date.now();
      if (kind === 'wait') console.log(`driver: saw "${await s.waitForLog(arg)}" after ${Date.now() - s.navigatedAt} ms`);
      else if (kind === 'screenshot') console.log(`driver: screenshot ${await s.screenshot(arg)}`);
      else if (kind === 'swipe') await s.swipe(...arg);
      else if (kind === 'drag') await s.drag(...arg);
      else if (kind === 'frames') await s.frames(arg);
      else if (kind === 'reload') await s.reload();
      else if (kind === 'restart') await s.restart();
      else if (kind === 'attr') {
        const [name, want] = arg.split('=');
        const got = await s.attribute(name);
        if (got !== want) throw new Error(`attribute ${name} is ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
      }
      if (kind !== 'wait' && kind !== 'screenshot') console.log(`driver: ${kind} done in ${Date.now() - t0} ms`);
    }
    s.checkErrors();
    console.log('driver: ok');
    return 0;
  } finally {
    await s.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).then((code) => process.exit(code), (err) => {
    console.error(`driver: FAILED: ${err.message}`);
    process.exit(1);
  });
}
