// The page's code (the page, its scripts and the wasm) at gzip -9 stays within its weight. Over
// it, the test says what the wasm holds that a page should not (the C++ library's streams and
// locales, file-system paths) and its largest functions, by the names of the build's symbol map.
// Usage: node page_weight_test.mjs SITE_DIR SYMBOL_MAP [LIMIT_BYTES]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [site, symbolMap, limitText] = process.argv.slice(2);
const limit = Number(limitText ?? 100000);
const code = ['index.html', 'zarizuda-page.js', 'retrace-clock.js', 'zarizuda.js', 'zarizuda.wasm'];
const gzipped = (file) => execFileSync('gzip', ['-9c', path.join(site, file)], { maxBuffer: 1 << 26 }).length;

// The sizes of the wasm's function bodies, by function index (imports first, as the map counts).
function functionSizes(wasm) {
  let at = 8;
  const number = () => {
    let value = 0, shift = 0, byte;
    do { byte = wasm[at++]; value += (byte & 0x7f) * 2 ** shift; shift += 7; } while (byte & 0x80);
    return value;
  };
  const skipName = () => { at += number(); };
  let imported = 0;
  const sizes = [];
  while (at < wasm.length) {
    const id = wasm[at++];
    const end = number() + at;
    if (id === 2) {  // imports: only functions take an index of the code's
      for (let n = number(); n > 0; --n) {
        skipName(); skipName();
        const kind = wasm[at++];
        if (kind === 0) { ++imported; number(); }
        else if (kind === 1) { ++at; if (number() & 1) { number(); number(); } else number(); }
        else if (kind === 2) { if (number() & 1) { number(); number(); } else number(); }
        else if (kind === 3) at += 2;
      }
    } else if (id === 10) {
      for (let n = number(), i = 0; i < n; ++i) {
        const size = number();
        sizes.push({ index: imported + i, size });
        at += size;
      }
    }
    at = end;
  }
  return sizes;
}

const sizes = code.map((file) => ({ file, bytes: fs.statSync(path.join(site, file)).size, gzipped: gzipped(file) }));
const total = sizes.reduce((sum, s) => sum + s.gzipped, 0);
for (const s of sizes) console.log(`${s.file}: ${s.bytes} bytes, ${s.gzipped} at gzip -9`);
console.log(`the page's code: ${total} bytes at gzip -9 (at most ${limit})`);
if (total <= limit) process.exit(0);

const names = new Map(fs.readFileSync(symbolMap, 'utf8').split('\n').filter(Boolean)
  .map((line) => [Number(line.slice(0, line.indexOf(':'))), line.slice(line.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)))]));
const functions = functionSizes(fs.readFileSync(path.join(site, 'zarizuda.wasm')))
  .map((f) => ({ ...f, name: names.get(f.index) ?? `function ${f.index}` }))
  .sort((a, b) => b.size - a.size);
console.error(`FAIL: the page's code is ${total} bytes at gzip -9, more than ${limit}`);
const unwanted = /locale|moneypunct|collate|ctype|basic_ios|basic_streambuf|basic_[io]?fstream|filesystem/;
const pulled = functions.filter((f) => unwanted.test(f.name));
if (pulled.length > 0) {
  const bytes = pulled.reduce((sum, f) => sum + f.size, 0);
  console.error(`the wasm holds ${pulled.length} functions (${bytes} bytes) of streams, locales or paths, e.g.:`);
  for (const f of pulled.slice(0, 10)) console.error(`  ${f.size} ${f.name.slice(0, 160)}`);
}
console.error('its largest functions:');
for (const f of functions.slice(0, 20)) console.error(`  ${f.size} ${f.name.slice(0, 160)}`);
process.exit(1);
