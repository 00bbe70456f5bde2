// Writes the page's service worker (web/sw.js) into the built page folder with the list of
// files it keeps and a cache name made from their contents: a build that changes any of them
// gets a new cache, and its worker removes the old one.
//
//   node tools/web/stamp_sw.mjs BUILD_DIR TEMPLATE
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [dir, template] = process.argv.slice(2);
if (!dir || !template) {
  console.error('usage: node tools/web/stamp_sw.mjs BUILD_DIR TEMPLATE');
  process.exit(2);
}
const files = ['index.html', 'tandrel.js', 'tandrel.wasm', 'tandrel.data', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png', 'icon-maskable-192.png', 'icon-maskable-512.png'];
const hash = createHash('sha256');
for (const file of files) {
  hash.update(file);
  hash.update(readFileSync(path.join(dir, file)));
}
const cache = `tandrel-${hash.digest('hex').slice(0, 16)}`;
// './' too: the start address the manifest names, which the server answers with index.html.
const source = readFileSync(template, 'utf8')
  .replace("'@CACHE@'", JSON.stringify(cache))
  .replace('@FILES@', JSON.stringify(['./', ...files]));
if (source.includes('@CACHE@') || source.includes('@FILES@')) {
  console.error(`${template}: the placeholders were not all replaced`);
  process.exit(1);
}
writeFileSync(path.join(dir, 'sw.js'), source);
console.log(`service worker: cache ${cache}, ${files.length + 1} entries`);
