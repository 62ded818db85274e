// The page's file area on a large table beside valutrix-convert --csv on the
// same file, in one run: the time from the click on "Converti il file", a
// second after the file and the column are chosen, to the download offered
// (page clock), against the native converter's wall time
// writing to a file; the converted bytes of both compared (SHA-256); while
// the page converts, the longest gap between two animation frames and the
// number of distinct progress values seen, which show that the page stays
// responsive and the bar moves. The page runs in a fresh profile on the
// disk, as a user's browser has it; the same run in an off-the-record
// context, which keeps the page's storage in memory, is printed beside it.
// Then Cancel at the bar's first movement: the time from the press to the
// worker's report that it stopped and removed its output.
//
//   node web/bench/files-bench.js SITE CONVERT TABLE COLUMN [RUNS]
//
// The site is served on the loopback address (a page from the disk may not
// start a worker); the page runs under it-IT, the converter under
// it_IT.UTF-8: the page finds the table's ';', the converter takes it by
// the decimal comma.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { spawnSync } = require('node:child_process');
const support = require('../tests/support');

const [siteArg, convert, table, column, runsText = '3'] = process.argv.slice(2);
if (!table || !column) {
  console.error('usage: files-bench.js SITE CONVERT TABLE COLUMN [RUNS]');
  process.exit(2);
}
const site = path.resolve(siteArg);
const runs = Number(runsText);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'valutrix-files-bench-'));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const sha = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

function nativeRun() {
  const out = path.join(work, 'native.csv');
  const start = process.hrtime.bigint();
  const run = spawnSync(convert, ['--csv', '--column', column, '--to-euro', '--output', out, table],
                        { env: { ...process.env, LC_ALL: 'it_IT.UTF-8' } });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`valutrix-convert: ${run.status} ${run.stderr}`);
  return { ms, out };
}

// A fresh profile on the disk, as a user's browser has one, for each run; or
// a context of one browser off the record, whose storage for the page is
// kept in memory (the page then writes its output into Blobs).
async function pageRun(browser, url, run, cancel = false) {
  const options = { locale: 'it-IT', acceptDownloads: true };
  const context = browser ? await browser.newContext(options)
    : await support.launchWithProfile(path.join(work, `profile-${run}`), options);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  await page.locator('#fileInput').setInputFiles(table);
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
  const index = await page.locator('#fileColumn option').evaluateAll(
    (options, name) => options.findIndex((o) => o.textContent.replace(/^\d+: /, '') === name), column);
  if (index < 0) throw new Error(`no column ${column} in the page's list`);
  await page.locator('#fileColumn').selectOption(String(index + 1));
  // A second, as a user takes to look at the options, before the click: what
  // the page does once a file is chosen (its header read, the module readied
  // for it) comes before the conversion that is timed.
  await page.waitForTimeout(1000);
  if (cancel) {
    // Cancel at the bar's first movement: the time until the worker has
    // stopped and removed its output, and the bytes it converted after the
    // bar's value.
    await page.locator('#fileConvert').click();
    await page.locator('#fileProgress').evaluate((bar) => new Promise((resolve) => {
      const look = () => (bar.value > 0 ? resolve() : requestAnimationFrame(look));
      look();
    }));
    await page.locator('#fileCancel').click();
    const stopped = await page.locator('#files').evaluate((area) => new Promise((resolve) => {
      const look = () => (area.dataset.cancelMs !== undefined
        ? resolve({ ms: Number(area.dataset.cancelMs), after: area.dataset.stoppedAt - area.dataset.cancelledAt })
        : setTimeout(look, 5));
      look();
    }));
    await context.close();
    return stopped;
  }
  // Started and watched inside the page: the click, every frame's time and
  // the bar's value, until the download is offered.
  const result = await page.evaluate(() => new Promise((resolve) => {
    const bar = document.getElementById('fileProgress');
    const link = document.getElementById('fileDownload');
    const values = new Set();
    let last = performance.now();
    let longest = 0;
    let frames = 0;
    const start = performance.now();
    const frame = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      frames += 1;
      values.add(bar.value);
      if (!link.hidden) {
        resolve({ ms: performance.now() - start, longest, frames, values: values.size,
                  inModule: Number(document.getElementById('files').dataset.convertMs) });
        return;
      }
      requestAnimationFrame(frame);
    };
    document.getElementById('fileConvert').click();
    requestAnimationFrame(frame);
  }));
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#fileDownload').click()]);
  const saved = path.join(work, 'page.csv');
  await download.saveAs(saved);
  await context.close();
  return { ...result, out: saved };
}

(async () => {
  const server = await support.serve(() => site);
  const offRecord = await support.launch();
  const size = fs.statSync(table).size;
  const native = [];
  const inPage = [];
  const inPageOffRecord = [];
  let same = true;
  for (let i = 0; i < runs; i += 1) {
    const n = nativeRun();
    native.push(n.ms);
    const p = await pageRun(null, server.url, i);
    inPage.push(p);
    same = same && sha(n.out) === sha(p.out);
    const q = await pageRun(offRecord, server.url, i);
    inPageOffRecord.push(q);
    same = same && sha(n.out) === sha(q.out);
    console.log(`  run ${i + 1}: native ${n.ms.toFixed(0)} ms, page ${p.ms.toFixed(0)} ms (in the module ${p.inModule.toFixed(0)} ms); page: ${p.frames} frames, ` +
                `longest gap ${p.longest.toFixed(0)} ms, ${p.values} progress values; off the record ${q.ms.toFixed(0)} ms`);
  }
  const cancels = [];
  for (let i = 0; i < runs; i += 1) cancels.push(await pageRun(null, server.url, `cancel-${i}`, true));
  console.log(`Cancel at the bar's first movement, ${runs} runs: stopped after ${cancels.map((c) => c.ms.toFixed(0)).join(', ')} ms ` +
              `(median ${median(cancels.map((c) => c.ms)).toFixed(0)} ms, at most 200), ` +
              `${cancels.map((c) => (c.after / 1048576).toFixed(1)).join(', ')} MiB past the bar's value`);
  await offRecord.close();
  await server.close();
  const pageMs = median(inPage.map((p) => p.ms));
  const nativeMs = median(native);
  const offRecordMs = median(inPageOffRecord.map((p) => p.ms));
  console.log(`a file of ${size} bytes (${(size / 1048576).toFixed(1)} MiB), column ${column}, ${runs} runs: ` +
              `page median ${pageMs.toFixed(0)} ms, valutrix-convert --csv median ${nativeMs.toFixed(0)} ms, ` +
              `ratio ${(pageMs / nativeMs).toFixed(2)}, at most 3; off the record ${offRecordMs.toFixed(0)} ms, ` +
              `ratio ${(offRecordMs / nativeMs).toFixed(2)}; the same bytes: ${same ? 'yes' : 'NO'}; ` +
              `longest frame gap in the page ${Math.max(...[...inPage, ...inPageOffRecord].map((p) => p.longest)).toFixed(0)} ms`);
  fs.rmSync(work, { recursive: true, force: true });
  if (!same) process.exit(1);
})().catch((e) => {
  fs.rmSync(work, { recursive: true, force: true });
  console.error(e.message);
  process.exit(1);
});
