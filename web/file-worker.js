// Converts a whole CSV or TSV file through the table layer's module
// (valutrix-table.js), block by block: the file is read as a stream, the
// output gathers into Blobs of up to 16 MiB, and the download is one Blob
// made of them, so the converted text is never held twice in script memory.
//
// Messages in: { type: 'header', file, delimiter, conventions } and
// { type: 'convert', file, delimiter, conventions, column, toEuro, mode }.
// Messages out: { type: 'header', columns, delimiter }, { type: 'progress',
// done, total }, { type: 'done', blob, failures, messages, compared,
// differing, convertMs }, { type: 'columnError', text }, { type: 'error', text }.
//
// It runs as a dedicated worker, or, where the page cannot start one (a page
// opened from the disk), in the page itself as self.valutrixFileJob.
'use strict';

const inWorker = typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope;
if (inWorker) importScripts('valutrix-table-wasm.js', 'valutrix-table.js');

// The most converted at a time (the input buffer's size): longer chunks of
// the file's stream are cut to it.
const kBlock = 4 << 20;
// The output held before it becomes a Blob.
const kPending = 16 << 20;
// The first bytes in which the header is looked for: the longest record the
// table layer holds whole, and its line end.
const kHeaderBytes = (1 << 20) + 2;

let modulePromise = null;
function tableModule() {
  if (modulePromise === null) {
    const wasm = self.valutrixTableWasm;
    modulePromise = ValutrixTable({ wasmBinary: wasm.bytes, instantiateWasm: wasm.instantiate });
  }
  return modulePromise;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

// The conventions and the column into the input buffer, then a new file.
function start(core, m, column) {
  const point = encoder.encode(m.conventions.decimalPoint);
  const separator = encoder.encode(m.conventions.thousandsSeparator);
  const name = encoder.encode(column);
  const at = core._vxt_input(point.length + separator.length + name.length);
  core.HEAPU8.set(point, at);
  core.HEAPU8.set(separator, at + point.length);
  core.HEAPU8.set(name, at + point.length + separator.length);
  return core._vxt_start(m.toEuro ? 1 : 0, m.mode | 0, m.delimiter, point.length, separator.length,
                         m.conventions.groupsOfThree ? 1 : 0, name.length);
}

async function header(core, m, post) {
  const delimiter = start(core, m, '1');
  const bytes = new Uint8Array(await m.file.slice(0, kHeaderBytes).arrayBuffer());
  const at = core._vxt_input(bytes.length);
  core.HEAPU8.set(bytes, at);
  const names = core._vxt_header(bytes.length, delimiter);
  const text = decoder.decode(core.HEAPU8.subarray(names, names + core._vxt_header_size()));
  const columns = text.split('\0').slice(0, core._vxt_header_count());
  post({ type: 'header', columns, delimiter });
  warmUp(core, m);
}

// Once per module, after the first header: some thousands of records in each
// direction and mode through the module while the user picks the options.
// The browser compiles the module quickly at first and optimises the code
// that runs hot later, on another thread; without this, that optimisation
// runs during the user's conversion and takes a core from it (a quarter of a
// second of a 60 MB file's conversion on a two-core machine).
let warmedUp = false;
function warmUp(core, m) {
  if (warmedUp) return;
  warmedUp = true;
  const point = m.conventions.decimalPoint;
  const lines = ['a;b'];
  for (let i = 0; i < 4000; i += 1) {
    const whole = String((i * 7919) % 10000000);
    lines.push(`x;${i % 4 === 0 ? `${whole}${point}${i % 100}` : whole}`);
  }
  const bytes = encoder.encode(lines.join('\n') + '\n');
  for (const toEuro of [true, false]) {
    for (const mode of [0, 1, 2]) {
      start(core, { conventions: m.conventions, delimiter: 59, toEuro, mode }, '2');
      core.HEAPU8.set(bytes, core._vxt_input(bytes.length));
      core._vxt_feed(bytes.length);
      core._vxt_finish();
    }
  }
}

// The file's blocks in order, at most `kBlock` bytes each, from the file's
// own stream, which costs the thread the least: the browser reads ahead
// while a block converts, and no request per slice comes between them.
function blocksOf(file) {
  const reader = file.stream().getReader();
  let rest = new Uint8Array(0);
  return async () => {
    if (rest.length === 0) {
      const { done, value } = await reader.read();
      if (done) return null;
      rest = value;
    }
    const block = rest.subarray(0, Math.min(rest.length, kBlock));
    rest = rest.subarray(block.length);
    return block;
  };
}

// `cancelled()` is asked between blocks (the page's own run; a worker is
// simply terminated).
async function convert(core, m, post, cancelled) {
  start(core, m, String(m.column));
  const file = m.file;
  const parts = [];
  const messages = [];
  let convertMs = 0;  // inside the module, for the benchmark
  // The output gathers in one buffer that becomes a Blob when full: fewer,
  // larger Blobs cost the thread less than one per block.
  const pending = new Uint8Array(kPending);
  let used = 0;
  const flush = () => {
    if (used > 0) parts.push(new Blob([pending.subarray(0, used)]));
    used = 0;
  };
  const take = (status) => {
    const size = core._vxt_output_size();
    if (size > 0) {
      const at = core._vxt_output();
      if (used + size > pending.length) flush();
      if (size > pending.length) {
        parts.push(new Blob([core.HEAPU8.subarray(at, at + size)]));
      } else {
        pending.set(core.HEAPU8.subarray(at, at + size), used);
        used += size;
      }
    }
    const textSize = core._vxt_messages_size();
    if (textSize > 0) {
      const at = core._vxt_messages();
      const lines = decoder.decode(core.HEAPU8.subarray(at, at + textSize)).split('\n');
      lines.pop();
      messages.push(...lines);
    }
    if (status !== 0) {
      const at = core._vxt_column_error();
      post({ type: 'columnError',
             text: decoder.decode(core.HEAPU8.subarray(at, at + core._vxt_column_error_size())) });
      return false;
    }
    return true;
  };
  const inputAt = core._vxt_input(kBlock);
  const next = blocksOf(file);
  let done = 0;
  for (let block = await next(); block !== null; block = await next()) {
    if (cancelled()) return;
    // The buffer's address stays while no call asks for more room; the heap
    // view is fetched again, as a grown memory replaces it.
    core.HEAPU8.set(block, inputAt);
    const before = performance.now();
    const fed = core._vxt_feed(block.length);
    convertMs += performance.now() - before;
    if (!take(fed)) return;
    done += block.length;
    post({ type: 'progress', done, total: file.size });
  }
  if (!take(core._vxt_finish())) return;
  flush();
  post({
    type: 'done',
    blob: new Blob(parts, { type: file.type || 'text/csv' }),
    failures: core._vxt_message_count(),
    messages,
    compared: core._vxt_compared(),
    differing: core._vxt_differing(),
    convertMs,
  });
}

async function run(m, post, cancelled) {
  try {
    const core = await tableModule();
    if (m.type === 'header') await header(core, m, post);
    else await convert(core, m, post, cancelled);
  } catch (e) {
    post({ type: 'error', text: String(e && e.message ? e.message : e) });
  }
}

if (inWorker) {
  self.onmessage = (event) => { run(event.data, (reply) => self.postMessage(reply), () => false); };
} else {
  // Returns a function that stops the run before its next block.
  self.valutrixFileJob = (m, post) => {
    let stopped = false;
    run(m, (reply) => { if (!stopped) post(reply); }, () => stopped);
    return () => { stopped = true; };
  };
}
