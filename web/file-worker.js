// Converts a whole CSV or TSV file through the table layer's module
// (valutrix-table.js), block by block: the file is read as a stream, the
// output goes into a file of the browser's storage for the page or gathers
// into Blobs of up to 16 MiB (outputSink below), and the download is one
// Blob of it, so the converted text is never held twice in script memory.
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

// Where a worker keeps the converted files it writes: a folder of the
// origin's private file system, the browser's own storage for the page. The
// worker holds a lock named kOutputLock + the file's name on each file while
// it writes it and while the page offers it, until its next conversion or
// its end (Cancel, the tab closed), when the browser releases it; the page
// removes every file that no lock holds (files.js).
const kOutputFolder = 'converted';
const kOutputLock = 'valutrix-output:';

// The output this worker wrote last: its name and the lock's release.
let lastOutput = null;

// A name for the next output, the lock on it held, the last one released and
// removed. Null where the worker cannot keep files (opened from the disk, a
// browser without the private file system or locks).
async function nextOutputName() {
  if (!inWorker || !self.navigator || !navigator.storage || !navigator.storage.getDirectory || !navigator.locks) {
    return null;
  }
  if (lastOutput !== null) {
    const { name, release } = lastOutput;
    lastOutput = null;
    release();
    try {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(kOutputFolder);
      await folder.removeEntry(name);
    } catch (e) {
      // gone already
    }
  }
  const name = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}.out`;
  await new Promise((held) => {
    navigator.locks.request(kOutputLock + name, () => new Promise((release) => {
      lastOutput = { name, release };
      held();
    }));
  });
  return name;
}

// The slowest writing into the private file system that is still worth
// going on with, in milliseconds per MiB, judged once 4 MiB are written: a
// profile on the disk writes one in about half a millisecond, a few on a
// busy machine, and Blobs take three, but an off-the-record profile keeps
// that file system in memory and takes 25 (Chromium 156, as measured).
const kSlowWriteMsPerMiB = 10;
const kJudgedAfter = 4 << 20;

// The converted file as it is made. In a worker served over HTTP(S) it is
// written straight from the module's memory into a file of the private file
// system (`name`), which costs a fraction of making Blobs and holds none of
// it in memory; elsewhere, where that file cannot be made or written (no
// room), or where writing it is slow, the output gathers into Blobs of up to
// 16 MiB. `finish` gives the whole as one Blob.
async function outputSink(name) {
  // The file comes first; once closed (slow, or a write failed) the rest
  // goes into Blobs after the `written` bytes it holds.
  let handle = null;
  let access = null;
  let written = 0;
  let writeMs = 0;
  let judged = false;
  if (name) {
    try {
      const folder = await (await navigator.storage.getDirectory())
        .getDirectoryHandle(kOutputFolder, { create: true });
      handle = await folder.getFileHandle(name, { create: true });
      access = await handle.createSyncAccessHandle();
      // Chromium before 108 had an asynchronous handle, whose calls return
      // promises: Blobs there.
      const truncated = access.truncate(0);
      if (truncated !== undefined) {
        await truncated;
        await access.close();
        access = null;
      }
    } catch (e) {
      access = null;
    }
  }
  const closeFile = () => {
    try {
      access.flush();
    } catch (e) {
      // after a failed write: what was written whole stays
    }
    access.close();
    access = null;
  };
  // Fewer, larger Blobs cost the thread less than one per block.
  const blobs = [];
  let pending = null;
  let used = 0;
  const flush = () => {
    if (used > 0) blobs.push(new Blob([pending.subarray(0, used)]));
    used = 0;
  };
  const toBlobs = (bytes) => {
    if (pending === null) pending = new Uint8Array(kPending);
    if (used + bytes.length > pending.length) flush();
    if (bytes.length > pending.length) {
      blobs.push(new Blob([bytes]));
    } else {
      pending.set(bytes, used);
      used += bytes.length;
    }
  };
  return {
    write(bytes) {
      if (access !== null) {
        try {
          const before = performance.now();
          written += access.write(bytes, { at: written });
          writeMs += performance.now() - before;
          if (judged || written < kJudgedAfter) return;
          judged = true;
          // Slow: what is written stays, the rest goes into Blobs.
          if (writeMs > kSlowWriteMsPerMiB * (written / (1 << 20))) closeFile();
          return;
        } catch (e) {
          // No room: on into Blobs after what the file holds so far.
          closeFile();
        }
      }
      toBlobs(bytes);
    },
    async finish(type) {
      if (access !== null) closeFile();
      flush();
      const head = written > 0 ? [(await handle.getFile()).slice(0, written)] : [];
      return new Blob([...head, ...blobs], { type });
    },
  };
}

// `cancelled()` is asked between blocks (the page's own run; a worker is
// simply terminated).
async function convert(core, m, post, cancelled) {
  start(core, m, String(m.column));
  const file = m.file;
  const messages = [];
  let convertMs = 0;  // inside the module, for the benchmark
  const output = await outputSink(await nextOutputName());
  const take = (status) => {
    const size = core._vxt_output_size();
    if (size > 0) {
      const at = core._vxt_output();
      output.write(core.HEAPU8.subarray(at, at + size));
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
  const blob = await output.finish(file.type || 'text/csv');
  post({
    type: 'done',
    blob,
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
