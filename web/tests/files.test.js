// The page's file area against the dev build's valutrix-convert --csv: small
// CSV and TSV files (quoted separators, CRLF, a failing cell, legal, audit, a
// byte-order mark, a last line without its LF) converted in the worker give
// the download that the native converter writes for the same bytes and
// options, byte for byte, and the same messages; Cancel part-way leaves no
// download; a file of a few megabytes shows its progress and finishes; the
// page opened from the disk (no worker there) converts too; the whole area
// works from the keyboard; axe-core finds nothing in it.
//
//   CONVERT=build/dev/cli/valutrix-convert SITE=build/web/site
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const support = require('./support');

const root = path.resolve(__dirname, '../..');
const native = process.env.CONVERT || path.join(root, 'build/dev/cli/valutrix-convert');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'valutrix-files-'));

let browser;
let server;
test.before(async () => {
  browser = await support.launch();
  server = await support.serve(() => support.site);
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The browser's language and the native converter's locale of the same
// number conventions.
const locales = { 'it-IT': 'it_IT.UTF-8', 'en-US': 'en_US.UTF-8' };
const modeArgs = { 0: [], 1: ['--legal'], 2: ['--audit'] };

// valutrix-convert's standard output (bytes) and error lines for `input`
// read from standard input.
function nativeRun(input, c) {
  const args = ['--csv', '--column', String(c.column), c.toEuro ? '--to-euro' : '--to-lire', ...modeArgs[c.mode || 0]];
  if (c.delimiter) args.push('--delimiter', c.delimiter === '\t' ? 'tab' : c.delimiter);
  const run = spawnSync(native, args, { input, env: { ...process.env, LC_ALL: locales[c.locale] }, maxBuffer: 1 << 30 });
  assert.ok(run.status === 0 || run.status === 1, `valutrix-convert ${args.join(' ')}: ${run.stderr}`);
  const lines = run.stderr.toString('utf8').split('\n').filter((l) => l !== '');
  return { stdout: run.stdout, lines: lines.map((l) => l.replace(/^valutrix-convert: /, '')) };
}

// Waits until `condition` holds in the page, looking every 10 ms (the
// page's Content-Security-Policy refuses waitForFunction's evaluation).
async function until(page, condition) {
  for (let i = 0; i < 3000; i += 1) {
    if (await page.evaluate(condition)) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`never came true: ${condition}`);
}

const fileArea = (page) => ({
  file: page.getByLabel('File:'),
  delimiter: page.getByLabel('Separatore:'),
  column: page.getByLabel('Colonna:'),
  mode: page.getByLabel('Modo:'),
  convert: page.getByRole('button', { name: 'Converti il file' }),
  cancel: page.getByRole('button', { name: 'Annulla' }),
  progress: page.getByRole('progressbar', { name: 'Avanzamento della conversione' }),
  status: page.getByRole('status'),
  download: page.locator('#fileDownload'),
});

// Chooses `name` (its bytes `data`) with the options of `c`, converts it and
// returns the download's bytes, the messages shown and the status.
async function convertInPage(page, name, data, c) {
  const f = fileArea(page);
  // A new file each time: a chosen file that changes on the disk no longer reads.
  const file = path.join(fs.mkdtempSync(path.join(work, 'in-')), name);
  fs.writeFileSync(file, data);
  await f.file.setInputFiles(file);
  if (c.delimiter) await f.delimiter.selectOption(c.delimiter === '\t' ? 'tab' : c.delimiter);
  await page.locator('#fileColumn option').first().waitFor({ state: 'attached' });
  await f.column.selectOption(String(c.column));
  await page.getByLabel(c.toEuro ? 'da lire a euro' : 'da euro a lire').check();
  await f.mode.selectOption(String(c.mode || 0));
  await f.convert.click();
  await f.download.waitFor({ state: 'visible', timeout: 120000 });
  const [download] = await Promise.all([page.waitForEvent('download'), f.download.click()]);
  const bytes = fs.readFileSync(await download.path());
  const messages = await page.locator('#fileMessages li').allTextContents();
  return { bytes, messages, status: await f.status.textContent(), suggested: download.suggestedFilename() };
}

const fixtures = [
  { name: 'quoted separators and doubled quotes, CRLF', locale: 'it-IT', column: 2, toEuro: true,
    text: 'Articolo;Prezzo (lire)\r\n"Pane; 1 kg";3500\r\n"Vino ""rosso""";"12.000"\r\nSale;1.936,27\r\n' },
  { name: 'failing cells: empty, not a number, a short record', locale: 'it-IT', column: 2, toEuro: true,
    text: 'Articolo;Prezzo (lire);Nota\nLatte;;x\nPasta;abc;y\nRiso;2.500;z\nUova\n' },
  { name: 'a comma separator, legal, euro to lire', locale: 'en-US', column: 'euro', toEuro: false, mode: 1,
    text: 'item,euro\n"Bread, 1 kg",1.81\nwine,"5,160.5"\noil,0.005\n' },
  { name: 'audit, lire to euro, the first column', locale: 'it-IT', column: 1, toEuro: true, mode: 2,
    text: 'lire;data\n10000;2001\n1;2001\n999999999;2001\nxyz;2001\n' },
  { name: 'a TSV with a byte-order mark, a last line ending in CR', locale: 'it-IT', column: 2, toEuro: true,
    delimiter: '\t', text: '\ufeffNome\tImporto\nuno\t10000\r\ndue\t"20000"\r' },
];

test('the file area converts as valutrix-convert --csv', async () => {
  for (const locale of ['it-IT', 'en-US']) {
    const context = await browser.newContext({ locale, acceptDownloads: true });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(server.url);
    await page.waitForSelector('html[data-ready="true"]');
    for (const c of fixtures.filter((f) => f.locale === locale)) {
      const data = Buffer.from(c.text, 'utf8');
      // The page's column list is by number; a name is looked up in the header.
      const header = c.text.replace(/^\ufeff/, '').split(/\r?\n/)[0].split(c.delimiter || (locale === 'it-IT' ? ';' : ','));
      const column = typeof c.column === 'number' ? c.column : header.indexOf(c.column) + 1;
      const expected = nativeRun(data, { ...c, column: c.column });
      const got = await convertInPage(page, 'listino.csv', data, { ...c, column });
      assert.equal(got.bytes.toString('latin1'), expected.stdout.toString('latin1'), `${c.name}: the download`);
      const failures = expected.lines.filter((l) => /^line \d+/.test(l));
      assert.deepEqual(got.messages, failures, `${c.name}: the messages`);
      if (failures.length > 0) assert.match(got.status, new RegExp(`\\b${failures.length} import`), c.name);
      if (c.mode === 2) {
        const [, differing, compared] = expected.lines.at(-1).match(/^(\d+) of (\d+) amounts differ/);
        assert.ok(got.status.includes(`${differing} di ${compared} importi differiscono`), `${c.name}: ${got.status}`);
      }
      assert.equal(got.suggested, `listino in ${c.toEuro ? 'euro' : 'lire'}.csv`);
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

// A generated price list of `records` records, about 60 bytes each.
function priceList(records) {
  const lines = ['Codice;Articolo;Prezzo (lire);Data'];
  for (let i = 0; i < records; i += 1) {
    lines.push(`${i};"Articolo ${i % 97}; tipo ""${i % 7}""";${(i * 7919) % 10000000};2001-0${1 + (i % 9)}-1${i % 10}`);
  }
  return Buffer.from(lines.join('\r\n') + '\r\n', 'utf8');
}

test('a file of a few megabytes shows its progress and finishes; Cancel part-way leaves no download', async () => {
  // Four blocks of the worker's 4 MiB.
  const data = priceList(300000);
  assert.ok(data.length > 3 * 4194304, `${data.length} bytes`);
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const f = fileArea(page);
  // The bar's values and the status texts as the page shows them.
  await page.evaluate(() => {
    window.seen = { values: [], statuses: [] };
    const bar = document.getElementById('fileProgress');
    const status = document.getElementById('fileStatus');
    const look = () => {
      if (!bar.hidden && bar.value !== window.seen.values.at(-1)) window.seen.values.push(bar.value);
      if (status.textContent !== window.seen.statuses.at(-1)) window.seen.statuses.push(status.textContent);
      requestAnimationFrame(look);
    };
    look();
  });
  const c = { locale: 'it-IT', column: 3, toEuro: true };
  const got = await convertInPage(page, 'grande.csv', data, c);
  const expected = nativeRun(data, c);
  assert.ok(got.bytes.equals(expected.stdout), 'the download is what valutrix-convert writes');
  const seen = await page.evaluate(() => window.seen);
  const max = await page.locator('#fileProgress').evaluate((e) => e.max);
  assert.equal(max, data.length);
  assert.ok(seen.values.filter((v) => v > 0 && v < max).length >= 2, `progress: ${seen.values}`);
  assert.ok(seen.statuses.some((s) => /: [1-9]0%$/.test(s)), `statuses: ${seen.statuses}`);

  // Cancel part-way: on a file whose conversion takes several blocks, the
  // bar stops, no download is offered, and none comes.
  const rest = data.subarray(data.indexOf('\n') + 1);
  const big = Buffer.concat([data, rest, rest, rest, rest]);
  let downloads = 0;
  page.on('download', () => { downloads += 1; });
  const bigFile = path.join(work, 'grande.csv');
  fs.writeFileSync(bigFile, big);
  await f.file.setInputFiles(bigFile);
  await page.locator('#fileColumn option').first().waitFor({ state: 'attached' });
  await f.column.selectOption('3');
  await f.convert.click();
  await until(page, () => document.getElementById('fileProgress').value > 0);
  // While it runs the bar is there by its role and name, and axe-core finds
  // nothing in the busy area.
  assert.deepEqual(await support.axeViolations(page), [], 'while converting');
  assert.ok(await f.cancel.isVisible(), 'still converting');
  const at = await f.progress.evaluate((e) => e.value);
  await f.cancel.click();
  assert.ok(at < big.length, `cancelled at ${at} of ${big.length}`);
  assert.match(await f.status.textContent(), /annullata/);
  // Long enough for the rest of the file to have converted, had it gone on.
  await new Promise((resolve) => setTimeout(resolve, 4000));
  assert.equal(await f.download.isVisible(), false);
  assert.equal(await f.download.getAttribute('href'), null);
  assert.equal(await page.locator('#fileProgress').isVisible(), false);
  assert.equal(await f.cancel.isVisible(), false);
  assert.equal(downloads, 0);
  assert.equal(await f.convert.isEnabled(), true);
  await context.close();
});

// In a profile on the disk the worker writes the converted file into the
// browser's storage for the page (an off-the-record context, as in the tests
// above, keeps that storage in memory, where writing is slow, and the worker
// goes over to Blobs after 4 MiB; so may a busy machine, and the file then
// holds the start of the download). The download is the same; each
// conversion removes the file of the one before; a page opened beside leaves
// the file that the first one offers, and removes it once that tab is closed.
test('in a profile on the disk the output goes through the page\'s storage, kept while offered', async () => {
  const context = await support.launchWithProfile(fs.mkdtempSync(path.join(work, 'profile-')),
                                                  { locale: 'it-IT', acceptDownloads: true });
  try {
    const open = async () => {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('html[data-ready="true"]');
      return page;
    };
    const page = await open();
    // The files' contents, as Latin-1 text.
    const stored = (from = page) => from.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('converted');
      const texts = [];
      for await (const handle of folder.values()) {
        const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        texts.push(text);
      }
      return texts;
    });
    // One file, the start of `bytes` or all of it.
    const holdsStartOf = (texts, bytes) => texts.length === 1 && texts[0].length > 0 &&
      bytes.subarray(0, texts[0].length).toString('latin1') === texts[0];
    const data = priceList(100000);
    const c = { locale: 'it-IT', column: 3, toEuro: true };
    const big = await convertInPage(page, 'grande.csv', data, c);
    assert.ok(big.bytes.equals(nativeRun(data, c).stdout), 'the download is what valutrix-convert writes');
    assert.ok(holdsStartOf(await stored(), big.bytes), 'the file holds the download');
    const small = fixtures[1];
    const got = await convertInPage(page, 'listino.csv', Buffer.from(small.text), small);
    assert.equal(got.bytes.toString('latin1'), nativeRun(Buffer.from(small.text), small).stdout.toString('latin1'));
    const second = await stored();
    assert.deepEqual(second, [got.bytes.toString('latin1')], 'the first conversion\'s file is gone');

    const beside = await open();
    await new Promise((resolve) => setTimeout(resolve, 500));  // past its load's clean-up
    assert.deepEqual(await stored(beside), second, 'the file offered in the other tab stays');
    await page.close();
    await beside.reload();
    await beside.waitForSelector('html[data-ready="true"]');
    let left = null;
    for (let i = 0; i < 100 && (left === null || left.length > 0); i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      left = await stored(beside);
    }
    assert.deepEqual(left, [], 'removed once its tab is closed');
  } finally {
    await context.close();
  }
});

// A file dropped anywhere on the page is the chosen file.
// The file area lies below the window's first screen: a link at the bottom
// of that screen shows that it is there and leads to it.
test('a link on the first screen leads to the file area', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 640 }]) {
    const context = await browser.newContext({ locale: 'it-IT', viewport });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('html[data-ready="true"]');
    const link = page.getByRole('link', { name: 'Converti un file CSV o TSV (F6)' });
    const inView = (selector) => page.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight && r.height > 0;
    }, selector);
    assert.ok(await inView('#toFiles'), `the link is on the first screen at ${viewport.width}`);
    assert.equal(await inView('#filesTitle'), false, 'the file area starts below the first screen');
    const box = await link.boundingBox();
    const button = await page.locator('#btnConverti').boundingBox();
    assert.ok(box.height >= 44 && box.y >= button.y + button.height, 'a touch target below the window');
    await link.click();
    await until(page, () => {
      const r = document.querySelector('#filesTitle').getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight;
    });
    await context.close();
  }
});

test('a file dropped on the page is read and converted', async () => {
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const c = fixtures[0];
  const transfer = await page.evaluateHandle((text) => {
    const t = new DataTransfer();
    t.items.add(new File([text], 'listino.csv', { type: 'text/csv' }));
    return t;
  }, c.text);
  await page.locator('#form1').dispatchEvent('dragover', { dataTransfer: transfer });
  await page.locator('#form1').dispatchEvent('drop', { dataTransfer: transfer });
  await page.locator('#fileColumn option').first().waitFor({ state: 'attached' });
  assert.match(await fileArea(page).status.textContent(), /^listino\.csv: 2 colonne/);
  await fileArea(page).convert.click();
  await fileArea(page).download.waitFor({ state: 'visible' });
  const [download] = await Promise.all([page.waitForEvent('download'), fileArea(page).download.click()]);
  assert.ok(fs.readFileSync(await download.path()).equals(nativeRun(Buffer.from(c.text), c).stdout));
  await context.close();
});

test('opened from the disk, where no worker starts, the page converts a file in itself', async () => {
  const w = await support.openPage(browser, { locale: 'it-IT', acceptDownloads: true });
  const c = fixtures[1];
  const data = Buffer.from(c.text, 'utf8');
  const got = await convertInPage(w.page, 'listino.csv', data, c);
  const expected = nativeRun(data, c);
  assert.equal(got.bytes.toString('latin1'), expected.stdout.toString('latin1'));
  assert.deepEqual(got.messages, expected.lines);
  assert.ok(await w.page.evaluate(() => document.querySelector('script[src="file-worker.js"]') !== null),
            'the converter ran in the page');
  assert.deepEqual(w.problems, []);
  await w.close();
});

test('the file area from the keyboard alone: F6, the file chooser, the options, the download', async () => {
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.value);
  const c = fixtures[0];
  const data = Buffer.from(c.text, 'utf8');
  // The first view loads neither the worker nor the table layer's module.
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
  assert.ok(loaded.some((name) => name.endsWith('/files.js')), loaded.join(' '));
  assert.deepEqual(loaded.filter((name) => /valutrix-table|file-worker/.test(name)), []);
  assert.equal(await focused(), 'btnConverti');
  await page.keyboard.press('F6');
  assert.equal(await focused(), 'fileInput');
  // The chooser is intercepted once the listener is in place in the browser.
  const chooserShown = page.waitForEvent('filechooser');
  await page.evaluate(() => 0);
  await page.keyboard.press('Space');
  const chooser = await chooserShown;
  await chooser.setFiles({ name: 'listino.csv', mimeType: 'text/csv', buffer: data });
  await page.locator('#fileColumn option').first().waitFor({ state: 'attached' });
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileDelimiter');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileColumn');
  // The amount column is chosen for the user; Up picks the one before it,
  // Down comes back.
  assert.equal(await page.locator('#fileColumn').inputValue(), '2');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.locator('#fileColumn').inputValue(), '1');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.locator('#fileColumn').inputValue(), '2');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'euro');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileMode');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileConvert');
  await page.keyboard.press('Enter');
  await page.locator('#fileDownload').waitFor({ state: 'visible' });
  assert.equal(await focused(), 'fileDownload');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.ok(fs.readFileSync(await download.path()).equals(nativeRun(data, c).stdout));
  await page.keyboard.press('Shift+F6');
  assert.equal(await focused(), 'btnConverti');
  await context.close();
});

test('axe-core finds no WCAG 2.1 A or AA violation in the file area, empty and with a report', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 640 }]) {
    const context = await browser.newContext({ locale: 'it-IT', viewport, acceptDownloads: true });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('html[data-ready="true"]');
    await page.locator('#files').scrollIntoViewIfNeeded();
    assert.deepEqual(await support.axeViolations(page), [], `empty, ${viewport.width} px`);
    await convertInPage(page, 'listino.csv', Buffer.from(fixtures[1].text, 'utf8'), fixtures[1]);
    assert.ok(await page.locator('#fileMessages li').count() > 0);
    assert.deepEqual(await support.axeViolations(page), [], `with a report, ${viewport.width} px`);
    fs.mkdirSync(support.artefacts, { recursive: true });
    await page.locator('#files').screenshot({ path: path.join(support.artefacts, `files-${viewport.width}.png`) });
    await context.close();
  }
});
