// A converter of lines over the WebAssembly core, for Node: reads amount
// texts from standard input, one per line, and writes what valutrix-convert
// writes for them: each conversion or an empty line on standard output, and
// "valutrix-convert: line N: MESSAGE" on standard error for each failure;
// exit status 1 when any failed.
//
//   node convert-lines.js --to-euro|--to-lire DECIMAL_POINT THOUSANDS_SEPARATOR GROUPS_OF_THREE
//
// The number conventions are given as the batch converter takes them from its
// locale; the core derives the decimal mark from them. Lines end at '\n',
// with a '\r' before it dropped; a last line without '\n' is taken as it
// is, a '\r' at its end included.
'use strict';
const fs = require('fs');
const path = require('path');
const ValutrixCore = require(path.join(__dirname, 'valutrix-core.js'));

const [direction, decimalPoint = '.', thousands = '', groups = '0'] = process.argv.slice(2);
if (direction !== '--to-euro' && direction !== '--to-lire') {
  process.stderr.write('usage: convert-lines.js --to-euro|--to-lire POINT SEPARATOR GROUPS\n');
  process.exit(2);
}
const lineLimit = 1024 * 1024;

// The bytes as valutrix-convert's messages quote them: each control byte
// (below 0x20, and 0x7F) as C writes it, every other byte as it is.
const named = { 7: 'a', 8: 'b', 9: 't', 10: 'n', 11: 'v', 12: 'f', 13: 'r' };
function visible(bytes) {
  const parts = [];
  let from = 0;
  for (let i = 0; i < bytes.length; i += 1) {
    const c = bytes[i];
    if (c >= 0x20 && c !== 0x7f) continue;
    parts.push(bytes.subarray(from, i));
    parts.push(Buffer.from('\\' + (named[c] || c.toString(8).padStart(3, '0')), 'latin1'));
    from = i + 1;
  }
  parts.push(bytes.subarray(from));
  return Buffer.concat(parts);
}

const wasmBinary = fs.readFileSync(path.join(__dirname, 'valutrix-core.wasm'));
ValutrixCore({ wasmBinary }).then((core) => {
  const point = Buffer.from(decimalPoint, 'utf8');
  const separator = Buffer.from(thousands, 'utf8');
  const at = core._vx_input(point.length + separator.length);
  core.HEAPU8.set(point, at);
  core.HEAPU8.set(separator, at + point.length);
  core._vx_set_conventions(point.length, separator.length, groups === '1' ? 1 : 0);
  const toEuro = direction === '--to-euro' ? 1 : 0;

  const input = fs.readFileSync(0);
  const out = [];
  const err = [];
  let failed = false;
  let line = 0;
  let start = 0;
  while (start < input.length) {
    const newline = input.indexOf(0x0a, start);
    const end = newline < 0 ? input.length : newline;
    const next = newline < 0 ? input.length : newline + 1;
    let stop = end;
    if (newline >= 0 && stop > start && input[stop - 1] === 0x0d) stop -= 1;
    line += 1;
    if (stop - start > lineLimit) {
      failed = true;
      out.push('\n');
      err.push(`valutrix-convert: line ${line}: the line is longer than 1048576 bytes; it was skipped.\n`);
    } else if (input.subarray(start, stop).includes(0)) {
      // As valutrix-convert: a NUL is no part of an amount.
      failed = true;
      out.push('\n');
      err.push(`valutrix-convert: line ${line}: '`, visible(input.subarray(start, stop)),
        "' is not a valid amount: it holds a NUL byte.\n");
    } else {
      const at = core._vx_input(stop - start);
      core.HEAPU8.set(input.subarray(start, stop), at);
      const result = core._vx_convert(stop - start, toEuro);
      const size = core._vx_outcome_size();
      const bytes = Buffer.from(core.HEAPU8.subarray(result + 1, result + size));
      if (core.HEAPU8[result] === 0x3d) {  // '='
        out.push(bytes, '\n');
      } else {
        failed = true;
        out.push('\n');
        err.push(`valutrix-convert: line ${line}: `, visible(bytes), '\n');
      }
    }
    start = next;
  }
  const joined = (parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : p)));
  fs.writeSync(1, joined(out));
  fs.writeSync(2, joined(err));
  process.exitCode = failed ? 1 : 0;
});
