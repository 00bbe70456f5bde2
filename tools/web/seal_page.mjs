// Turns the linked page into the files a server sends: every file but the document and the
// worker is named by a hash of its contents (so a server may tell browsers to keep it for
// good), the document names them and preloads what the game needs, the worker is stamped with
// the list it keeps, and each text file is precompressed with Brotli and gzip beside itself.
//
//   node tools/web/seal_page.mjs BUILD_DIR WEB_SOURCE_DIR     after a link: name, write, compress
//   node tools/web/seal_page.mjs --restamp SITE_DIR WORKER_TEMPLATE
//       a changed index.html in a sealed folder (a next build): the worker stamped again and the
//       document and worker compressed again
//
// BUILD_DIR holds emscripten's tandrel.js, tandrel.wasm and tandrel.data and the drawn icons;
// WEB_SOURCE_DIR is web/ (index.html, sw.js, manifest.webmanifest as written by hand). The
// served files are listed, one a line, in BUILD_DIR/page-files.txt.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, readdirSync, unlinkSync, existsSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);
const hashed = (name, bytes) => {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${hashOf(bytes)}${ext}`;
};
// A hashed name: what a previous build left beside this one's.
const HASHED = /\.[0-9a-f]{16}\.[a-z]+(\.br|\.gz)?$/;
// Pictures are compressed already; everything else goes out compressed.
const COMPRESSED = /\.(js|wasm|data|html|webmanifest|json|css|svg|txt)$/;

function fail(message) {
  console.error(`seal_page: ${message}`);
  process.exit(1);
}

function replaceAll(text, from, to, where) {
  if (!text.includes(from)) fail(`${where} does not name ${from}`);
  return text.split(from).join(to);
}

function compress(dir, file) {
  if (!COMPRESSED.test(file)) return;
  const bytes = readFileSync(path.join(dir, file));
  writeFileSync(path.join(dir, `${file}.br`), zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
  writeFileSync(path.join(dir, `${file}.gz`), zlib.gzipSync(bytes, { level: 9 }));
}

// The worker's cache is named from everything it keeps, so any change makes a new cache. It
// keeps what a visit needs to play offline; the icons only a launcher asks for stay out.
function stampWorker(dir, template, files) {
  const kept = files.filter((f) => f !== 'sw.js' && f !== 'index.html' && !f.endsWith('.png'));
  const hash = createHash('sha256');
  for (const file of ['index.html', ...kept]) {
    hash.update(file);
    hash.update(readFileSync(path.join(dir, file)));
  }
  const cache = `tandrel-${hash.digest('hex').slice(0, 16)}`;
  // './' stands for the document: the address the manifest starts at and a visit loads.
  const source = readFileSync(template, 'utf8')
    .replace("'@CACHE@'", JSON.stringify(cache))
    .replace('@FILES@', JSON.stringify(['./', ...kept]));
  if (source.includes('@CACHE@') || source.includes('@FILES@')) fail(`${template}: the placeholders were not all replaced`);
  writeFileSync(path.join(dir, 'sw.js'), source);
  console.log(`service worker: cache ${cache}, ${kept.length + 1} entries`);
}

const args = process.argv.slice(2);
if (args[0] === '--restamp') {
  const [, dir, template] = args;
  if (!dir || !template) fail('usage: seal_page.mjs --restamp SITE_DIR WORKER_TEMPLATE');
  const files = readFileSync(path.join(dir, 'page-files.txt'), 'utf8').split('\n').filter(Boolean);
  stampWorker(dir, template, files);
  compress(dir, 'index.html');
  compress(dir, 'sw.js');
  process.exit(0);
}

const [dir, web] = args;
if (!dir || !web) fail('usage: seal_page.mjs BUILD_DIR WEB_SOURCE_DIR');
const read = (file) => readFileSync(path.join(dir, file));

for (const file of readdirSync(dir)) {
  if (HASHED.test(file)) unlinkSync(path.join(dir, file));
}
const names = {};
const write = (name, bytes) => {
  names[name] = hashed(name, bytes);
  writeFileSync(path.join(dir, names[name]), bytes);
};
for (const file of ['tandrel.wasm', 'tandrel.data', 'icon-192.png', 'icon-512.png', 'icon-maskable-192.png',
  'icon-maskable-512.png', 'apple-touch-icon-180.png']) {
  write(file, read(file));
}
// The script finds its WebAssembly and data by the names it was linked with.
let script = read('tandrel.js').toString('utf8');
for (const file of ['tandrel.wasm', 'tandrel.data']) script = replaceAll(script, `"${file}"`, `"${names[file]}"`, 'tandrel.js');
write('tandrel.js', Buffer.from(script));

let manifest = readFileSync(path.join(web, 'manifest.webmanifest'), 'utf8');
for (const icon of ['icon-192.png', 'icon-512.png', 'icon-maskable-192.png', 'icon-maskable-512.png']) {
  manifest = replaceAll(manifest, `"${icon}"`, `"${names[icon]}"`, 'manifest.webmanifest');
}
write('manifest.webmanifest', Buffer.from(manifest));

let html = readFileSync(path.join(web, 'index.html'), 'utf8');
for (const [slot, file] of [['@SCRIPT@', 'tandrel.js'], ['@WASM@', 'tandrel.wasm'], ['@DATA@', 'tandrel.data'],
  ['@MANIFEST@', 'manifest.webmanifest'], ['@ICON@', 'icon-192.png'], ['@TOUCH_ICON@', 'apple-touch-icon-180.png']]) {
  html = replaceAll(html, slot, names[file], 'index.html');
}
writeFileSync(path.join(dir, 'index.html'), html);

const files = ['index.html', 'sw.js', ...Object.values(names)];
writeFileSync(path.join(dir, 'page-files.txt'), `${files.join('\n')}\n`);
stampWorker(dir, path.join(web, 'sw.js'), files);
for (const file of files) compress(dir, file);
let sent = 0;
for (const file of files) {
  const br = path.join(dir, `${file}.br`);
  sent += readFileSync(existsSync(br) ? br : path.join(dir, file)).length;
}
console.log(`page: ${files.length} files, ${(sent / 1024).toFixed(1)} KiB sent with Brotli`);
