// The Node converter of lines over the WebAssembly core against the dev
// build's valutrix-convert on small texts whose line ends the generated
// comparison never has: a '\r' before '\n' (dropped), a last line without
// '\n' ending in '\r' (kept, so the amount fails as the native converter's
// does), empty lines and none at all. Both converters must write the same
// bytes to standard output and standard error and exit alike.
//
//   CONVERT=build/dev/cli/valutrix-convert NODE_CONVERT=build/web/node/valutrix-convert
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '../..');
const native = process.env.CONVERT || path.join(root, 'build/dev/cli/valutrix-convert');
const node = process.env.NODE_CONVERT || path.join(root, 'build/web/node/valutrix-convert');

const texts = [
  { name: 'a last line ending in CR without LF', input: '10000\r' },
  { name: 'CR LF on every line, then a last CR', input: '10000\r\n1936,27\r\n5000\r' },
  { name: 'CR LF on the last line', input: '10000\r\n' },
  { name: 'a lone CR inside a line', input: '100\r00\n' },
  { name: 'a last line of CR alone', input: '10000\n\r' },
  { name: 'an empty line, then no LF at the end', input: '\n10000' },
  { name: 'no text at all', input: '' },
  // Under ps_AF the decimal point is two bytes: the mark is '.' then.
  { name: 'a decimal point of two bytes', input: '1936.27\n1\u066b5\n1.5\r\n1\u066b5\r' },
];
const runs = [
  { direction: '--to-euro', locale: 'C' },
  { direction: '--to-euro', locale: 'it_IT.UTF-8' },
  { direction: '--to-lire', locale: 'it_IT.UTF-8' },
  { direction: '--to-euro', locale: 'ps_AF.UTF-8' },
  { direction: '--to-lire', locale: 'ps_AF.UTF-8' },
];

for (const t of texts) {
  test(`node converter as valutrix-convert: ${t.name}`, () => {
    for (const r of runs) {
      const run = (program) => {
        const out = spawnSync(program, [r.direction], { input: t.input, env: { ...process.env, LC_ALL: r.locale } });
        return { status: out.status, stdout: out.stdout.toString('latin1'), stderr: out.stderr.toString('latin1') };
      };
      assert.deepEqual(run(node), run(native), `${r.direction} under ${r.locale}`);
    }
  });
}
