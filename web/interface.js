// The page's one description of the core's interface, for the window
// (page.js), the file area (files.js) and the worker (file-worker.js): the
// number conventions of the browser's language and how they reach the
// modules, the modes, the separators, the names in the page's storage.
//
// A conversion is asked for with a request, { toEuro, mode, conventions }
// and, for a file, { from, to, mode, rounding, euroDecimals, conventions,
// delimiter, column }: only this script turns it into the modules' calls, so
// a request that grows is written into the modules here alone.
//
// A classic script, not a module: a page opened from the disk loads no
// module scripts. It defines self.valutrixInterface.
'use strict';

self.valutrixInterface = (() => {
  // The results an amount gets (vxt_start's mode): the window's, the
  // regulation's, or both side by side with their comparison.
  const modes = Object.freeze({ window: 0, legal: 1, audit: 2 });

  // How a legal result is rounded (vxt_start's rounding): half up, the
  // regulation's rule, or up, away from zero.
  const roundings = Object.freeze({ halfUp: 0, up: 1 });
  // The euro between two national currencies kept exact, or rounded to
  // 3 to 9 decimals.
  const exactEuro = -1;
  const euroDecimalsRange = Object.freeze({ min: 3, max: 9 });

  // The currencies a file converts between: the euro, then the national
  // currencies as valutrix-convert --list-currencies lists them (in the order
  // they joined the euro), with their names in Italian and the word that
  // follows an amount in each (the output file's name).
  const currencies = Object.freeze([
    ['EUR', 'euro', 'euro'], ['ATS', 'scellino austriaco'], ['BEF', 'franco belga'], ['DEM', 'marco tedesco'],
    ['ESP', 'peseta spagnola'], ['FIM', 'marco finlandese'], ['FRF', 'franco francese'],
    ['IEP', 'sterlina irlandese'], ['ITL', 'lira italiana', 'lire'], ['LUF', 'franco lussemburghese'],
    ['NLG', 'fiorino olandese'], ['PTE', 'scudo portoghese'], ['GRD', 'dracma greca'], ['SIT', 'tallero sloveno'],
    ['CYP', 'sterlina cipriota'], ['MTL', 'lira maltese'], ['SKK', 'corona slovacca'], ['EEK', 'corona estone'],
    ['LVL', 'lats lettone'], ['LTL', 'litas lituano'], ['HRK', 'kuna croata'], ['BGN', 'lev bulgaro'],
  ].map(([code, name, unit]) => Object.freeze({ code, name, unit: unit || code })));
  const currency = (code) => currencies.find((c) => c.code === code);
  // Whether the pair is lire and euro, the one pair with the window's result.
  const isLireEuro = (from, to) => (from === 'ITL' && to === 'EUR') || (from === 'EUR' && to === 'ITL');
  // Whether the amount goes from one national currency through the euro to another.
  const triangulates = (from, to) => from !== 'EUR' && to !== 'EUR';

  // The separators of a table, as bytes; byMark: the batch converter's own
  // choice by the decimal mark (';' where it is ',', else ',').
  const delimiters = Object.freeze({ byMark: -1, tab: 9, comma: 44, semicolon: 59, bar: 124 });
  // Those looked for in a file's first record, the first of them winning a tie.
  const detectable = Object.freeze([delimiters.semicolon, delimiters.comma, delimiters.tab, delimiters.bar]);

  // Where the worker keeps the converted files in the origin's private file
  // system, and the lock that each one is held by while it is written and
  // offered (file-worker.js, files.js).
  const storage = Object.freeze({ folder: 'converted', lockPrefix: 'valutrix-output:' });

  // The number conventions of `language`, as the batch converter takes them
  // from its locale: the decimal point, the thousands separator and whether
  // digits group by threes. The core derives the decimal mark from them.
  function numberConventions(language) {
    let format;
    try {
      format = new Intl.NumberFormat(language, { useGrouping: true });
    } catch (e) {
      format = new Intl.NumberFormat('en-US', { useGrouping: true });
    }
    const parts = format.formatToParts(1234567.5);
    const decimal = parts.find((p) => p.type === 'decimal');
    const groups = parts.filter((p) => p.type === 'integer').map((p) => p.value.length);
    const group = parts.find((p) => p.type === 'group');
    const decimalPoint = decimal ? decimal.value : '.';
    let thousandsSeparator = group ? group.value : '';
    if (thousandsSeparator === decimalPoint) thousandsSeparator = '';
    const groupsOfThree = groups.length > 1 && groups.slice(1).every((n) => n === 3) && groups[0] <= 3;
    return { decimalPoint, thousandsSeparator, groupsOfThree };
  }

  // The core's single-byte decimal mark of these conventions
  // (valutrix::DecimalMarkOf): the decimal point if it is one byte, else '.'.
  const encoder = new TextEncoder();
  function decimalMark(conventions) {
    const point = encoder.encode(conventions.decimalPoint);
    return point.length === 1 ? String.fromCharCode(point[0]) : '.';
  }

  // The separator that the batch converter takes where none is given.
  function defaultDelimiter(conventions) {
    return decimalMark(conventions) === ',' ? delimiters.semicolon : delimiters.comma;
  }

  // The conventions followed by `tail` (bytes, may be empty), written by
  // `room(size)`, which returns the input buffer's address, into `heap()`.
  // Returns the sizes the modules' calls take (valutrix::web::ConventionsAt).
  function put(room, heap, conventions, tail) {
    const point = encoder.encode(conventions.decimalPoint);
    const separator = encoder.encode(conventions.thousandsSeparator);
    const at = room(point.length + separator.length + tail.length);
    const bytes = heap();
    bytes.set(point, at);
    bytes.set(separator, at + point.length);
    bytes.set(tail, at + point.length + separator.length);
    return { point: point.length, separator: separator.length, groups: conventions.groupsOfThree ? 1 : 0 };
  }

  // The window's module (valutrix-core.js): the conventions of its every
  // later conversion.
  function setWindowConventions(core, conventions) {
    const s = put(core._vx_input, () => core.HEAPU8, conventions, new Uint8Array(0));
    core._vx_set_conventions(s.point, s.separator, s.groups);
  }

  // The table module (valutrix-table.js): a new file by `request`, from
  // `from` to `to` (codes; lire to euro where they are not given). Returns
  // the separator used; throws on a request valutrix-convert refuses.
  function startFile(table, request) {
    const from = request.from || 'ITL';
    const to = request.to || 'EUR';
    const column = encoder.encode(String(request.column));
    const tail = new Uint8Array(6 + column.length);
    tail.set(encoder.encode(from.slice(0, 3).padEnd(3)), 0);
    tail.set(encoder.encode(to.slice(0, 3).padEnd(3)), 3);
    tail.set(column, 6);
    const s = put(table._vxt_input, () => table.HEAPU8, request.conventions, tail);
    const rounding = request.rounding === undefined ? roundings.halfUp : request.rounding;
    const euroDecimals = request.euroDecimals === undefined ? exactEuro : request.euroDecimals;
    const used = table._vxt_start(request.mode | 0, rounding, euroDecimals, request.delimiter, s.point,
                                  s.separator, s.groups, column.length);
    if (used < 0) throw new Error(`no such conversion: ${from} to ${to}`);
    return used;
  }

  return Object.freeze({ modes, roundings, exactEuro, euroDecimalsRange, currencies, currency, isLireEuro,
                         triangulates, delimiters, detectable, storage, numberConventions, decimalMark,
                         defaultDelimiter, setWindowConventions, startFile });
})();
