// Converts a whole CSV or TSV file through the table layer's module
// (valutrix-table.js), block by block: the file is read as a stream, the
// output goes into a file of the browser's storage for the page or gathers
// into Blobs of up to 16 MiB (outputSink below), and the download is one
// Blob of it, so the converted text is never held twice in script memory.
//
// Jobs run one after the other, each with the page's id, which every reply
// carries. Messages in: { type: 'header', id, file, delimiter (null: find it),
// conventions }, { type: 'convert', id, file, request } (interface.js's
// request with its delimiter and column), { type: 'cancel', id, at } (the
// job ends at its next block and removes its output; `at` is when Cancel was
// pressed, as performance.timeOrigin + performance.now()), { type: 'discard' }
// (the last output no longer offered: removed). Messages out: { type:
// 'header', columns, delimiter }, { type: 'refused', reason: 'empty' |
// 'binary' | 'oneColumn' }, { type: 'progress', done, total }, { type: 'done',
// blob, failures, converted, messages, compared, differing, convertMs }, { type:
// 'cancelled', ms, done } (done: the bytes converted before it stopped),
// { type: 'columnError', text }, { type: 'error', text }.
//
// It runs as a dedicated worker, or, where the page cannot start one (a page
// opened from the disk), in the page itself through self.valutrixFileJobs.
const inWorker = typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope;
if (inWorker) importScripts('interface.js', 'valutrix-table-wasm.js', 'valutrix-table.js');
const vi = self.valutrixInterface;

// The most converted at a time (the input buffer's size): longer chunks of
// the file's stream are cut to it.
const kBlock = 4 << 20;
// The output held before it becomes a Blob.
const kPending = 16 << 20;
// The first bytes in which the header is looked for: the longest record the
// table layer holds whole (the module's own limit), and its line end.
const headerBytes = (core) => core._vxt_record_limit() + 2;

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

// The header's fields of `bytes` under `delimiter`, as the table layer splits them.
function headerFields(core, bytes, delimiter) {
  core.HEAPU8.set(bytes, core._vxt_input(bytes.length));
  const names = core._vxt_header(bytes.length, delimiter);
  const text = decoder.decode(core.HEAPU8.subarray(names, names + core._vxt_header_size()));
  return text.split('\0').slice(0, core._vxt_header_count());
}

// Whether the first bytes of a file look like a text table: no signature of
// a picture, a PDF or a spreadsheet's own format, no zero byte, and few
// control bytes besides tab, line ends and form feed (at most one in ten).
const kBinarySignatures = [[0x89, 0x50, 0x4e, 0x47], [0x25, 0x50, 0x44, 0x46, 0x2d], [0x50, 0x4b, 0x03, 0x04],
  [0xd0, 0xcf, 0x11, 0xe0], [0xff, 0xd8, 0xff], [0x47, 0x49, 0x46, 0x38], [0x1f, 0x8b]];
function looksLikeText(bytes) {
  if (kBinarySignatures.some((s) => s.every((b, i) => bytes[i] === b))) return false;
  const n = Math.min(bytes.length, 65536);
  let control = 0;
  for (let i = 0; i < n; i += 1) {
    const b = bytes[i];
    if (b === 0) return false;
    if ((b < 0x20 && b !== 0x09 && b !== 0x0a && b !== 0x0d && b !== 0x0c) || b === 0x7f) control += 1;
  }
  return control * 10 <= n;
}

// The header and its separator: the one asked for, or the one of
// interface.js's that splits the first record into the most fields, the
// batch converter's own choice for these conventions first among equals.
async function header(core, m, reply) {
  if (m.file.size === 0) { reply({ type: 'refused', reason: 'empty' }); return; }
  const bytes = new Uint8Array(await m.file.slice(0, headerBytes(core)).arrayBuffer());
  if (!looksLikeText(bytes)) { reply({ type: 'refused', reason: 'binary' }); return; }
  let delimiter = m.delimiter;
  let columns;
  if (delimiter !== null) {
    columns = headerFields(core, bytes, delimiter);
    if (columns.length === 0) { reply({ type: 'refused', reason: 'oneColumn' }); return; }
  } else {
    const first = vi.defaultDelimiter(m.conventions);
    for (const candidate of [first, ...vi.detectable.filter((d) => d !== first)]) {
      const fields = headerFields(core, bytes, candidate);
      if (columns === undefined || fields.length > columns.length) [delimiter, columns] = [candidate, fields];
    }
    if (columns.length <= 1) { reply({ type: 'refused', reason: 'oneColumn' }); return; }
  }
  reply({ type: 'header', columns, delimiter });
  warmUp(core, m);
}

// Once per module, after the first header: some thousands of records in each
// direction and mode through the module while the user picks the options.
// The browser compiles the module quickly at first and optimises the code
// that runs hot later, on another thread; without this, that optimisation
// runs during the user's conversion and takes a core from it, which a
// machine of few cores feels (bench/README.md).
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
  for (const [from, to] of [['ITL', 'EUR'], ['EUR', 'ITL']]) {
    for (const mode of Object.values(vi.modes)) {
      vi.startFile(core, { conventions: m.conventions, delimiter: vi.delimiters.semicolon, from, to, mode,
                           column: 2 });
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
// origin's private file system, the browser's own storage for the page
// (interface.js's storage names). The worker holds a lock on each file while
// it writes it and while the page offers it, until its next conversion, the
// page's discard or the worker's end (the tab closed), when the browser
// releases it; the page removes every file that no lock holds (files.js).

// The output this worker wrote last: its name and the lock's release.
let lastOutput = null;

// The last output released and removed; nothing where there is none.
async function dropLastOutput() {
  if (lastOutput === null) return;
  const { name, release } = lastOutput;
  lastOutput = null;
  try {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(vi.storage.folder);
    await folder.removeEntry(name);
  } catch (e) {
    // gone already
  }
  release();
}

// A name for the next output, the lock on it held, the last one released and
// removed. Null where the worker cannot keep files (opened from the disk, a
// browser without the private file system or locks).
async function nextOutputName() {
  if (!inWorker || !self.navigator || !navigator.storage || !navigator.storage.getDirectory || !navigator.locks) {
    return null;
  }
  await dropLastOutput();
  const name = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}.out`;
  await new Promise((held) => {
    navigator.locks.request(vi.storage.lockPrefix + name, () => new Promise((release) => {
      lastOutput = { name, release };
      held();
    }));
  });
  return name;
}

// How fast the private file system writes decides whether the output goes
// on into it or into Blobs, in milliseconds per MiB, judged twice: after the
// first 4 MiB, against a bound that only a file system kept in memory (an
// off-the-record profile's) reaches, then on the next 8 MiB alone. A
// profile on the disk writes faster than Blobs are made, but on a busy
// machine its disk may take the first megabytes many times slower than the
// rest: judged on those alone, it went into Blobs, which then cost the
// conversion more than the disk ever did.
const kClearlySlowMsPerMiB = 100;
const kSlowWriteMsPerMiB = 15;
const kFirstJudged = 4 << 20;
const kJudgedAfter = 12 << 20;

// The converted file as it is made. In a worker served over HTTP(S) it is
// written straight from the module's memory into a file of the private file
// system (`name`), which costs a fraction of making Blobs and holds none of
// it in memory; elsewhere, where that file cannot be made or written (no
// room), or where writing it is slow, the output gathers into Blobs of up to
// 16 MiB. `finish` gives the whole as one Blob; `abandon` closes the file,
// which dropLastOutput then removes.
async function outputSink(name) {
  // The file comes first; once closed (slow, or a write failed) the rest
  // goes into Blobs after the `written` bytes it holds.
  let handle = null;
  let access = null;
  let written = 0;
  let writeMs = 0;
  let firstMs = null;  // writeMs once kFirstJudged bytes were written
  let firstWritten = 0;
  let judged = false;
  if (name) {
    try {
      const folder = await (await navigator.storage.getDirectory())
        .getDirectoryHandle(vi.storage.folder, { create: true });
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
          if (judged) return;
          const msPerMiB = (ms, bytesWritten) => ms / (bytesWritten / (1 << 20));
          if (firstMs === null) {
            if (written < kFirstJudged) return;
            [firstMs, firstWritten] = [writeMs, written];
            judged = msPerMiB(writeMs, written) <= kSlowWriteMsPerMiB;
            // Slow: what is written stays, the rest goes into Blobs.
            if (msPerMiB(writeMs, written) > kClearlySlowMsPerMiB) closeFile();
            return;
          }
          if (written - firstWritten < kJudgedAfter - kFirstJudged) return;
          judged = true;
          if (msPerMiB(writeMs - firstMs, written - firstWritten) > kSlowWriteMsPerMiB) closeFile();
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
    abandon() {
      if (access !== null) closeFile();
      blobs.length = 0;
      pending = null;
    },
  };
}

// Lets the thread take its next task, the page's Cancel among them: a
// message through a channel of its own, which no timer's clamp delays.
function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
    channel.port2.postMessage(0);
  });
}
// How long a run of blocks goes on before the thread takes its next task.
const kRunMs = 20;

// `cancelled()` is asked after every block; the thread takes its other tasks
// (the page's Cancel) every kRunMs. A conversion that does not finish
// (cancelled, a column not in the file, a failure) leaves no output.
async function convert(core, m, reply, cancelled) {
  const request = m.request;
  vi.startFile(core, request);
  const file = m.file;
  const messages = [];
  let convertMs = 0;  // inside the module, for the benchmark
  const output = await outputSink(await nextOutputName());
  let finished = false;
  try {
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
        reply({ type: 'columnError',
                text: decoder.decode(core.HEAPU8.subarray(at, at + core._vxt_column_error_size())) });
        return false;
      }
      return true;
    };
    const inputAt = core._vxt_input(kBlock);
    const next = blocksOf(file);
    let done = 0;
    let runStart = performance.now();
    for (let block = await next(); block !== null; block = await next()) {
      if (performance.now() - runStart >= kRunMs) {
        await nextTask();
        runStart = performance.now();
      }
      if (cancelled()) return;
      // The buffer's address stays while no call asks for more room; the heap
      // view is fetched again, as a grown memory replaces it.
      core.HEAPU8.set(block, inputAt);
      const before = performance.now();
      const fed = core._vxt_feed(block.length);
      convertMs += performance.now() - before;
      if (!take(fed)) return;
      done += block.length;
      m.done = done;
      reply({ type: 'progress', done, total: file.size });
    }
    if (cancelled() || !take(core._vxt_finish())) return;
    const blob = await output.finish(file.type || 'text/csv');
    finished = true;
    reply({
      type: 'done',
      blob,
      failures: core._vxt_message_count(),
      converted: core._vxt_converted(),
      messages,
      compared: core._vxt_compared(),
      differing: core._vxt_differing(),
      convertMs,
    });
  } finally {
    if (!finished) {
      output.abandon();
      await dropLastOutput();
    }
  }
}

// The jobs of one page, one after the other: `post` takes every reply. The
// returned post() takes the page's messages; a Cancel takes effect at once,
// the rest wait for the job before them.
function fileJobs(post) {
  let queue = Promise.resolve();
  const cancels = new Map();  // job id -> when Cancel was pressed
  const now = () => performance.timeOrigin + performance.now();
  async function run(m) {
    const reply = (r) => post({ ...r, id: m.id });
    const cancelled = () => cancels.has(m.id);
    try {
      if (m.type === 'discard') {
        await dropLastOutput();
        return;
      }
      if (cancelled()) return;
      const core = await tableModule();
      if (m.type === 'header') await header(core, m, reply);
      else await convert(core, m, reply, cancelled);
    } catch (e) {
      if (!cancelled()) reply({ type: 'error', text: String(e && e.message ? e.message : e) });
    } finally {
      if (cancelled()) {
        reply({ type: 'cancelled', ms: now() - cancels.get(m.id), done: m.done || 0 });
        cancels.delete(m.id);
      }
    }
  }
  return {
    post(m) {
      if (m.type === 'cancel') {
        cancels.set(m.id, m.at);
        return;
      }
      queue = queue.then(() => run(m));
    },
  };
}

if (inWorker) {
  const jobs = fileJobs((reply) => self.postMessage(reply));
  self.onmessage = (event) => jobs.post(event.data);
} else {
  self.valutrixFileJobs = fileJobs;
}
