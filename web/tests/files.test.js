// The page's file area against the dev build's valutrix-convert --csv: small
// CSV and TSV files (quoted separators, CRLF, a failing cell, legal, audit, a
// byte-order mark, a last line without its LF) converted in the worker give
// the download that the native converter writes for the same bytes and
// options, byte for byte, and the same messages; Cancel part-way leaves no
// download and nothing in the page's storage; a file of a few megabytes shows
// its progress and finishes without taking the focus from a user typing; the
// separator is found in each file; empty and binary files are refused; the
// page opened from the disk (no worker there) converts too; the whole area
// works from the keyboard and at phone widths; axe-core finds nothing in it.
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
const modeNames = { 0: 'window', 1: 'legal', 2: 'audit' };

// valutrix-convert's standard output (bytes) and error lines for `input`
// read from standard input.
function nativeRun(input, c) {
  const args = ['--csv', '--column', String(c.column),
    ...(c.from ? ['--from', c.from, '--to', c.to] : [c.toEuro ? '--to-euro' : '--to-lire']), ...modeArgs[c.mode || 0]];
  if (c.rounding) args.push('--rounding', c.rounding);
  if (c.euroDecimals) args.push('--euro-decimals', String(c.euroDecimals));
  const delimiter = c.delimiter || c.detected;
  if (delimiter) args.push('--delimiter', delimiter === '\t' ? 'tab' : delimiter);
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
  from: page.getByLabel('Da:', { exact: true }),
  to: page.getByLabel('A:', { exact: true }),
  mode: page.getByLabel('Modo:'),
  rounding: page.getByLabel('Arrotondamento:'),
  euroDecimals: page.getByLabel('Euro intermedi:'),
  convert: page.getByRole('button', { name: 'Converti il file' }),
  cancel: page.getByRole('button', { name: 'Annulla' }),
  progress: page.getByRole('progressbar', { name: 'Avanzamento della conversione' }),
  status: page.getByRole('status'),
  download: page.locator('#fileDownload'),
});

// The source and the target of a fixture: its own, or lire and euro.
const pairOf = (c) => (c.from ? [c.from, c.to] : c.toEuro ? ['ITL', 'EUR'] : ['EUR', 'ITL']);
// The word the output file's name ends in: the target's unit, as in the
// converter's column header.
const unitOf = (code) => ({ EUR: 'euro', ITL: 'lire' })[code] || code;

// Chooses `name` (its bytes `data`) with the options of `c`, converts it and
// returns the download's bytes, the messages shown and the status.
async function convertInPage(page, name, data, c) {
  const f = fileArea(page);
  // A new file each time: a chosen file that changes on the disk no longer reads.
  const file = path.join(fs.mkdtempSync(path.join(work, 'in-')), name);
  fs.writeFileSync(file, data);
  await f.file.setInputFiles(file);
  if (c.delimiter) await f.delimiter.selectOption(c.delimiter === '\t' ? 'tab' : c.delimiter);
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
  const header = await f.status.textContent();
  await f.column.selectOption(String(c.column));
  const [from, to] = pairOf(c);
  await f.from.selectOption(from);
  await f.to.selectOption(to);
  await f.mode.selectOption(modeNames[c.mode || 0]);
  if (c.rounding) await f.rounding.selectOption(c.rounding === 'up' ? 'up' : 'halfUp');
  if (c.euroDecimals) await f.euroDecimals.selectOption(String(c.euroDecimals));
  await f.convert.click();
  await f.download.waitFor({ state: 'visible', timeout: 120000 });
  const [download] = await Promise.all([page.waitForEvent('download'), f.download.click()]);
  const bytes = fs.readFileSync(await download.path());
  const messages = await page.locator('#fileMessages li').allTextContents();
  return { bytes, messages, header, status: await f.status.textContent(), suggested: download.suggestedFilename() };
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
  // The separator found in the first record, against the language's default.
  { name: 'a TSV found as such', locale: 'it-IT', column: 3, toEuro: true, detected: '\t',
    text: 'id\tprodotto\tprezzo_lire\tnote\n1\tpane\t3500\t\n2\tvino; rosso\t12.000\tx\n' },
  { name: 'a comma CSV under an Italian browser', locale: 'it-IT', column: 2, toEuro: true, detected: ',',
    text: 'prodotto,prezzo lire,nota\npane,3500,x\nsale,"1.936,27","a; b"\n' },
  { name: 'a semicolon CSV under an English browser', locale: 'en-US', column: 2, toEuro: true, detected: ';',
    text: 'item;lire\nbread;3500\nsalt;1,936.27\n' },
  // Other currencies: legal results only, rounded half up or up, through
  // the euro kept exact or rounded.
  { name: 'a BGN price list to euro', locale: 'it-IT', column: 2, from: 'BGN', to: 'EUR', mode: 1,
    text: 'Articolo;Prezzo (BGN)\nPane;100\nVino;2000\nOlio;abc\nSale;1,955825\n' },
  { name: 'a BGN price list to euro, rounded up', locale: 'it-IT', column: 2, from: 'BGN', to: 'EUR', mode: 1,
    rounding: 'up', text: 'Articolo;Prezzo (BGN)\nPane;100\nVino;2000\nSale;1,955825\n' },
  { name: 'DEM to ITL through the exact euro', locale: 'en-US', column: 2, from: 'DEM', to: 'ITL', mode: 1,
    text: 'item,DEM\nbread,100\nwine,"1,955.83"\nsalt,0.01\n' },
  { name: 'BEF to ITL through the euro to 3 decimals', locale: 'en-US', column: 2, from: 'BEF', to: 'ITL', mode: 1,
    euroDecimals: 3, text: 'item,BEF\nbread,1000\nwine,40340\n' },
  { name: 'euro to PTE', locale: 'it-IT', column: 2, from: 'EUR', to: 'PTE', mode: 1,
    text: 'Articolo;euro\nPane;1,23456\nVino;-5\n' },
  { name: 'bars', locale: 'en-US', column: 'euro', toEuro: false, detected: '|',
    text: 'item|euro\nbread|1.81\n' },
  { name: 'a tie between two separators goes to the language\'s, Italian', locale: 'it-IT', column: 2, toEuro: true,
    detected: ';', text: 'a;b,c\n1;10000\n' },
  { name: 'a tie between two separators goes to the language\'s, English', locale: 'en-US', column: 2, toEuro: true,
    detected: ',', text: 'a;b,c\n1,10000\n' },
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
      const header = c.text.replace(/^\ufeff/, '').split(/\r?\n/)[0]
        .split(c.delimiter || c.detected || (locale === 'it-IT' ? ';' : ','));
      const column = typeof c.column === 'number' ? c.column : header.indexOf(c.column) + 1;
      const expected = nativeRun(data, { ...c, column: c.column });
      const got = await convertInPage(page, 'listino.csv', data, { ...c, column });
      assert.equal(got.bytes.toString('latin1'), expected.stdout.toString('latin1'), `${c.name}: the download`);
      const failures = expected.lines.filter((l) => /^line \d+/.test(l));
      assert.deepEqual(got.messages, failures, `${c.name}: the messages`);
      if (failures.length > 0) assert.match(got.status, new RegExp(`; ${failures.length} non si conver`), c.name);
      if (c.mode === 2) {
        const [, differing, compared] = expected.lines.at(-1).match(/^(\d+) of (\d+) amounts differ/);
        assert.match(got.status, new RegExp(`${differing} di ${compared} import[oi] differisc`), c.name);
      }
      assert.equal(got.suggested, `listino in ${unitOf(pairOf(c)[1])}.csv`);
      if (c.detected) {
        const name = c.detected === '\t' ? 'tabulazione' : c.detected;
        assert.equal(got.header, `listino.csv: ${header.length} colonne, separatore ${name} (trovato nel file).`);
        assert.equal(await page.locator('#fileDelimiter option:checked').textContent(), `dal file: ${name}`);
      }
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test('the currencies are valutrix-convert\'s; the choices follow the pair', async () => {
  const listed = spawnSync(native, ['--list-currencies']).stdout.toString('utf8').trim().split('\n')
    .map((line) => line.split('\t')[0]);
  const context = await browser.newContext({ locale: 'it-IT' });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const f = fileArea(page);
  for (const select of [f.from, f.to]) {
    const codes = await select.locator('option').evaluateAll((options) => options.map((o) => o.value));
    assert.deepEqual(codes, ['EUR', ...listed]);
  }
  // Lire to euro at first, the window's result, no rounding to choose.
  assert.equal(await f.from.inputValue(), 'ITL');
  assert.equal(await f.to.inputValue(), 'EUR');
  assert.equal(await f.mode.inputValue(), 'window');
  const state = () => page.evaluate(() => ({
    modes: [...document.querySelectorAll('#fileMode option')].filter((o) => !o.disabled).map((o) => o.value),
    mode: document.getElementById('fileMode').value,
    rounding: !document.getElementById('fileRoundingRow').hidden,
    euroDecimals: !document.getElementById('fileEuroDecimalsRow').hidden,
    pair: [document.getElementById('fileFrom').value, document.getElementById('fileTo').value],
  }));
  const steps = [
    { act: () => f.mode.selectOption('legal'),
      want: { modes: ['window', 'legal', 'audit'], mode: 'legal', rounding: true, euroDecimals: false, pair: ['ITL', 'EUR'] } },
    { act: () => f.mode.selectOption('audit'),
      want: { modes: ['window', 'legal', 'audit'], mode: 'audit', rounding: false, euroDecimals: false, pair: ['ITL', 'EUR'] } },
    { act: () => f.from.selectOption('BGN'),
      want: { modes: ['legal'], mode: 'legal', rounding: true, euroDecimals: false, pair: ['BGN', 'EUR'] } },
    { act: () => f.to.selectOption('DEM'),
      want: { modes: ['legal'], mode: 'legal', rounding: true, euroDecimals: true, pair: ['BGN', 'DEM'] } },
    // The same currency on both sides: the other side takes the one it had.
    { act: () => f.from.selectOption('DEM'),
      want: { modes: ['legal'], mode: 'legal', rounding: true, euroDecimals: true, pair: ['DEM', 'BGN'] } },
    { act: () => f.to.selectOption('DEM'),
      want: { modes: ['legal'], mode: 'legal', rounding: true, euroDecimals: true, pair: ['BGN', 'DEM'] } },
    { act: async () => { await f.from.selectOption('EUR'); await f.to.selectOption('ITL'); },
      want: { modes: ['window', 'legal', 'audit'], mode: 'legal', rounding: true, euroDecimals: false, pair: ['EUR', 'ITL'] } },
  ];
  for (const step of steps) {
    await step.act();
    assert.deepEqual(await state(), step.want);
  }
  await context.close();
});

// The names of the files in the page's storage for converted files.
const storedNames = (page) => page.evaluate(async () => {
  let folder;
  try {
    folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('converted');
  } catch (e) {
    return [];
  }
  const names = [];
  for await (const name of folder.keys()) names.push(name);
  return names;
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
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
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
  // The worker stopped within a few blocks of where the bar was, and removed
  // what it had written into the page's storage.
  await until(page, () => document.getElementById('files').dataset.cancelMs !== undefined);
  const { cancelledAt, stoppedAt } = await page.locator('#files').evaluate((e) => ({ cancelledAt: e.dataset.cancelledAt, stoppedAt: e.dataset.stoppedAt }));
  assert.ok(Number(stoppedAt) - Number(cancelledAt) <= 16 * 1048576, `pressed at ${cancelledAt}, stopped at ${stoppedAt}`);
  assert.deepEqual(await storedNames(page), [], 'nothing left in the storage');
  // Long enough for the rest of the file to have converted, had it gone on.
  await new Promise((resolve) => setTimeout(resolve, 4000));
  assert.equal(await f.download.isVisible(), false);
  assert.equal(await f.download.getAttribute('href'), null);
  assert.equal(await page.locator('#fileProgress').isVisible(), false);
  assert.equal(await f.cancel.isVisible(), false);
  assert.equal(downloads, 0);
  assert.equal(await f.convert.isEnabled(), true);
  assert.deepEqual(await storedNames(page), [], 'nothing written after Cancel either');
  await context.close();
});

// In a profile on the disk the worker writes the converted file into the
// browser's storage for the page (an off-the-record context, as in the tests
// above, keeps that storage in memory, where writing is slow, and the worker
// goes over to Blobs after the first megabytes; so may a busy machine, and
// the file then holds the start of the download). The download is the same; each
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
    const link = page.getByRole('link', { name: 'Converti un file CSV o TSV' });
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
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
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

test('the file area from the keyboard alone: Tab from the window, the file chooser, the options, the download', async () => {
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
  const tabs = [];
  for (let i = 0; i < 4; i += 1) {
    await page.keyboard.press('Tab');
    tabs.push(await focused());
  }
  assert.deepEqual(tabs, ['edtLire', 'edtEuro', 'toFiles', 'fileInput']);
  // The chooser is intercepted once the listener is in place in the browser.
  const chooserShown = page.waitForEvent('filechooser');
  await page.evaluate(() => 0);
  await page.keyboard.press('Space');
  const chooser = await chooserShown;
  await chooser.setFiles({ name: 'listino.csv', mimeType: 'text/csv', buffer: data });
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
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
  assert.equal(await focused(), 'fileFrom');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileTo');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileMode');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileConvert');
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.keyboard.press('Enter');
  await page.locator('#fileDownload').waitFor({ state: 'visible' });
  // Annulla, which had the focus while it ran, gave it back to the button
  // beside it when it went; the page did not scroll; the link is next.
  assert.equal(await focused(), 'fileConvert');
  assert.equal(await page.evaluate(() => window.scrollY), scrolled);
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fileDownload');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.ok(fs.readFileSync(await download.path()).equals(nativeRun(data, c).stdout));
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

// Files the area does not convert: a clear message, no column to choose and
// no button to press.
const refused = [
  { name: 'vuoto.csv', data: Buffer.alloc(0), status: /^vuoto\.csv è vuoto/ },
  { name: 'foto.png', data: Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), Buffer.from('0000000d49484452', 'hex'), Buffer.alloc(64, 7)]),
    status: /^foto\.png non è un file di testo .*salvarlo prima come CSV/ },
  { name: 'listino.pdf', data: Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nstream\n\x00\x01\x02x\x9c\nendstream\n', 'latin1'),
    status: /non è un file di testo/ },
  { name: 'listino.xlsx', data: Buffer.concat([Buffer.from('PK\x03\x04\x14\x00\x06\x00', 'latin1'), Buffer.alloc(200, 1)]),
    status: /non è un file di testo/ },
  { name: 'strano.csv', data: Buffer.from('a;b\n' + '\x01\x02\x03\x04x'.repeat(40), 'latin1'), status: /non è un file di testo/ },
  { name: 'note.txt', data: Buffer.from('importo\n10000\n5000\n'), status: /^In note\.txt non si trova un separatore/ },
];
test('empty files, pictures, PDFs, spreadsheets and headers of one column without a separator are refused', async () => {
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const f = fileArea(page);
  // Before a file is chosen the column list says what it waits for.
  assert.equal(await page.locator('#fileColumn option:checked').textContent(), 'prima scegliere il file');
  assert.equal(await f.convert.isDisabled(), true);
  for (const r of refused) {
    // A readable file first, so that what the refusal clears was there.
    await convertInPage(page, 'listino.csv', Buffer.from(fixtures[0].text), fixtures[0]);
    const file = path.join(fs.mkdtempSync(path.join(work, 'in-')), r.name);
    fs.writeFileSync(file, r.data);
    await f.file.setInputFiles(file);
    await until(page, () => !/^Lettura/.test(document.getElementById('fileStatus').textContent));
    assert.match(await f.status.textContent(), r.status, r.name);
    assert.equal(await f.convert.isDisabled(), true, `${r.name}: no button`);
    assert.equal(await f.column.isDisabled(), true, `${r.name}: no column`);
    assert.equal(await page.locator('#fileColumn option:checked').textContent(), 'prima scegliere il file');
    assert.equal(await f.download.isVisible(), false, `${r.name}: no download`);
  }
  // A separator chosen by hand reads the header of one column as it is.
  await f.delimiter.selectOption(';');
  await page.locator('#fileColumn option[value="1"]').waitFor({ state: 'attached' });
  assert.equal(await f.status.textContent(), 'note.txt: 1 colonna, separatore ;.');
  assert.equal(await f.convert.isEnabled(), true);
  await context.close();
});

// The separator is chosen anew for each file: the user's choice for one file
// does not carry over to the next, which is read with the one found in it.
test('the separator is found in each file; a choice by hand is for that file only', async () => {
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const f = fileArea(page);
  const tsv = fixtures.find((c) => c.detected === '\t');
  const first = path.join(fs.mkdtempSync(path.join(work, 'in-')), 'prezzi.tsv');
  fs.writeFileSync(first, tsv.text);
  await f.file.setInputFiles(first);
  await page.locator('#fileColumn option[value="4"]').waitFor({ state: 'attached' });
  assert.equal(await f.delimiter.inputValue(), 'auto');
  await f.delimiter.selectOption(',');
  await until(page, () => /separatore ,\.$/.test(document.getElementById('fileStatus').textContent));
  const semicolons = { locale: 'it-IT', column: 2, toEuro: true, text: 'Articolo;Prezzo (lire);Nota\nLatte;3500;x\nPasta;abc;y\n' };
  const got = await convertInPage(page, 'listino.csv', Buffer.from(semicolons.text), { ...semicolons, detected: ';' });
  assert.equal(await f.delimiter.inputValue(), 'auto');
  assert.equal(got.header, 'listino.csv: 3 colonne, separatore ; (trovato nel file).');
  assert.ok(got.bytes.equals(nativeRun(Buffer.from(semicolons.text), semicolons).stdout));
  // One failing amount: the result line counts it in the singular.
  assert.equal(got.status, 'Fatto: 1 importo convertito; 1 non si converte e la sua cella resta vuota.');
  await context.close();
});

// A user types in the window while a file converts: when it finishes, the
// focus stays in the field, every keystroke arrives, and the page does not
// scroll.
test('a file that finishes while the user types takes neither the focus nor a keystroke', async () => {
  const context = await browser.newContext({ locale: 'it-IT', acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  const f = fileArea(page);
  const file = path.join(fs.mkdtempSync(path.join(work, 'in-')), 'grande.csv');
  fs.writeFileSync(file, priceList(200000));
  await f.file.setInputFiles(file);
  await page.locator('#fileColumn option[value="3"]').waitFor({ state: 'attached' });
  await f.convert.click();
  await page.locator('#edtLire').click();
  const scrolled = await page.evaluate(() => window.scrollY);
  let typed = '';
  let after = 0;
  for (let i = 0; after < 5 && i < 2000; i += 1) {
    const digit = String(i % 10);
    await page.keyboard.type(digit, { delay: 20 });
    typed += digit;
    if (await f.download.isVisible()) after += 1;
  }
  assert.ok(after === 5, 'the file finished while typing');
  assert.equal(await page.inputValue('#edtLire'), typed);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'edtLire');
  assert.equal(await page.evaluate(() => window.scrollY), scrolled);
  await context.close();
});

// At the widths of phones, small and large, and of a small tablet: the
// phone layout, every control of the file area at least 44 pixels high with
// text of 16, its label above it, nothing wider than the screen or cut off,
// no keyboard hint. The screenshots stay beside the site.
test('the file area at 320, 360, 412 and 600 pixels', async () => {
  for (const width of [320, 360, 412, 600]) {
    const context = await browser.newContext({ locale: 'it-IT', viewport: { width, height: 800 }, isMobile: true,
                                               hasTouch: true, deviceScaleFactor: 2, acceptDownloads: true });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('html[data-ready="true"]');
    const look = () => page.evaluate(() => {
      const seen = [];
      const controls = document.querySelectorAll('#files input, #files select, #files button, #files a, #files label, .window input, .window button, #toFiles');
      // A select's chosen text against its room, in the select's own font.
      const measure = document.createElement('span');
      document.body.appendChild(measure);
      for (const e of controls) {
        const r = e.getBoundingClientRect();
        if (r.width === 0 || getComputedStyle(e).visibility === 'hidden') continue;
        const item = { id: e.id || e.textContent.trim().slice(0, 20), tag: e.tagName, type: e.type, x: r.x, right: r.right,
                       top: r.top, bottom: r.bottom, height: r.height, font: parseFloat(getComputedStyle(e).fontSize),
                       overflow: e.tagName !== 'SELECT' && e.tagName !== 'INPUT' && e.scrollWidth > e.clientWidth + 1 };
        if (e.tagName === 'SELECT') {
          measure.style.font = getComputedStyle(e).font;
          measure.textContent = e.options[e.selectedIndex].textContent;
          item.overflow = measure.getBoundingClientRect().width > e.clientWidth - 24;
        }
        if (e.type === 'radio') item.height = e.closest('label').getBoundingClientRect().height;
        seen.push(item);
      }
      measure.remove();
      const labels = [...document.querySelectorAll('#files .row > label:first-child, #files legend')].map((l) => {
        const control = l.closest('.row').querySelector('input, select');
        return { label: l.textContent, below: control.getBoundingClientRect().top >= l.getBoundingClientRect().bottom - 1 };
      });
      return { seen, labels, pageWidth: document.documentElement.scrollWidth, text: document.body.innerText };
    });
    const check = async (when) => {
      const { seen, labels, pageWidth, text } = await look();
      assert.ok(pageWidth <= width, `${width} ${when}: the page is ${pageWidth} px wide`);
      assert.ok(!/F6/.test(text), `${width}: no keyboard hint`);
      for (const e of seen) {
        assert.ok(e.x >= 0 && e.right <= width + 0.5, `${width} ${when}: ${e.id} from ${e.x} to ${e.right}`);
        assert.ok(e.font >= 16, `${width} ${when}: ${e.id} text of ${e.font} px`);
        assert.ok(!e.overflow, `${width} ${when}: ${e.id} cut off`);
        if (e.tag !== 'LABEL') assert.ok(e.height >= 44, `${width} ${when}: ${e.id} ${e.height} px high`);
      }
      for (const l of labels) assert.ok(l.below, `${width} ${when}: ${l.label} above its control`);
    };
    await check('at the start');
    await page.locator('#files').scrollIntoViewIfNeeded();
    fs.mkdirSync(support.artefacts, { recursive: true });
    await page.screenshot({ path: path.join(support.artefacts, `phone-${width}-first.png`) });
    await page.locator('#files').screenshot({ path: path.join(support.artefacts, `phone-${width}-files-empty.png`) });
    await convertInPage(page, 'listino prezzi di marzo.csv', Buffer.from(fixtures[1].text, 'utf8'), fixtures[1]);
    await check('after a conversion');
    await page.locator('#files').screenshot({ path: path.join(support.artefacts, `phone-${width}-files.png`) });
    await context.close();
  }
});
