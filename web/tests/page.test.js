// The converter page in the system's Chromium, headless, opened from the disk:
// the Convert command in both directions under an Italian and an English
// browser, the direction rule, every failure's dialog, the focus and the keys.
//
//   node --test web/tests/page.test.js   (SITE=build/web/site by default)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const http = require('node:http');
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const site = path.resolve(process.env.SITE || path.join(__dirname, '../../build/web/site'));
const pageUrl = pathToFileURL(path.join(site, 'index.html')).href;

let browser;
test.before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});
test.after(async () => { if (browser) await browser.close(); });

// A fresh page in a context with the given browser language, ready for input.
async function openPage(locale, url = pageUrl) {
  const context = await browser.newContext({ locale });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  return {
    page,
    problems,
    lire: page.getByRole('textbox', { name: 'Lire:' }),
    euro: page.getByRole('textbox', { name: 'Euro:' }),
    button: page.getByRole('button', { name: 'Converti !' }),
    close: () => context.close(),
  };
}

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

test('the page is the window: title, captions, right-to-left fields of 32767 characters, no console errors', async () => {
  const w = await openPage('it-IT');
  assert.equal(await w.page.title(), 'Valutrix con VCL');
  for (const field of [w.lire, w.euro]) {
    assert.equal(await field.getAttribute('dir'), 'rtl');
    assert.equal(await field.evaluate((e) => getComputedStyle(e).textAlign), 'right');
    assert.equal(await field.evaluate((e) => e.maxLength), 32767);
    assert.equal(await field.inputValue(), '');
  }
  assert.equal(await focused(w.page), 'btnConverti');
  assert.deepEqual(w.problems, []);
  await w.close();
});

// Each case types the source field, presses the button and reads the other field.
const conversions = [
  { locale: 'it-IT', from: 'lire', text: '10000', result: '5,16' },
  { locale: 'it-IT', from: 'lire', text: '1936,27', result: '1' },
  { locale: 'it-IT', from: 'lire', text: '-1', result: '0' },
  { locale: 'it-IT', from: 'lire', text: '1e6', result: '516,46' },
  { locale: 'it-IT', from: 'euro', text: '50', result: '96814' },
  { locale: 'it-IT', from: 'euro', text: '1,5', result: '2904' },
  { locale: 'it-IT', from: 'euro', text: '1.000,5', result: '1937238' },
  { locale: 'en-US', from: 'lire', text: '10000', result: '5.16' },
  { locale: 'en-US', from: 'lire', text: '1936.27', result: '1' },
  { locale: 'en-US', from: 'euro', text: '1.5', result: '2904' },
  { locale: 'en-US', from: 'euro', text: '1,000.5', result: '1937238' },
];
for (const c of conversions) {
  test(`${c.locale}: ${c.from} '${c.text}' converts to '${c.result}'`, async () => {
    const w = await openPage(c.locale);
    const [source, target] = c.from === 'lire' ? [w.lire, w.euro] : [w.euro, w.lire];
    await source.fill(c.text);
    await w.button.click();
    assert.equal(await target.inputValue(), c.result);
    assert.equal(await source.inputValue(), c.text);
    await w.close();
  });
}

test('at the start the direction is euro to lire', async () => {
  const w = await openPage('it-IT');
  await w.button.click();
  const dialog = w.page.getByRole('alertdialog', { name: 'valutrix' });
  assert.equal(await dialog.locator('#errorText').textContent(),
               'Could not convert variant of type (String) into type (Double)');
  await w.page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'hidden' });
  await w.close();
});

test('writing the result turns the direction round; an equal result changes nothing', async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('10000');
  await w.button.click();
  assert.equal(await w.euro.inputValue(), '5,16');
  await w.button.click();  // euro to lire now
  assert.equal(await w.lire.inputValue(), '9991');
  await w.button.click();  // lire to euro again: 9991 gives 5,16 once more
  assert.equal(await w.euro.inputValue(), '5,16');
  assert.equal(await w.lire.inputValue(), '9991');
  await w.close();

  // The euro field already holds the result: the direction stays lire to
  // euro, so pressing again still reads the lire field and 5,16 is never
  // converted back to 9991.
  const v = await openPage('it-IT');
  await v.euro.fill('5,16');
  await v.lire.fill('10000');
  await v.button.click();
  await v.button.click();
  assert.equal(await v.lire.inputValue(), '10000');
  assert.equal(await v.euro.inputValue(), '5,16');
  await v.close();
});

const failures = [
  { locale: 'it-IT', from: 'lire', text: 'abc', message: "'abc' is not a valid floating point value." },
  { locale: 'it-IT', from: 'lire', text: '', message: "'' is not a valid floating point value." },
  { locale: 'en-US', from: 'lire', text: '5,16', message: "'5,16' is not a valid floating point value." },
  { locale: 'it-IT', from: 'lire', text: '2e20', message: 'Invalid floating point operation.' },
  { locale: 'it-IT', from: 'lire', text: '1e400', message: 'Floating point overflow.' },
  { locale: 'it-IT', from: 'euro', text: 'abc', message: 'Could not convert variant of type (String) into type (Double)' },
  { locale: 'en-US', from: 'euro', text: '1e306', message: 'Floating point overflow.' },
  { locale: 'it-IT', from: 'lire', text: 'città <b>', message: "'città <b>' is not a valid floating point value." },
];
const closeKeys = ['Enter', 'Space', 'Escape'];
failures.forEach((c, i) => {
  const key = closeKeys[i % closeKeys.length];
  test(`${c.locale}: ${c.from} '${c.text}' shows "${c.message}", closed with ${key}`, async () => {
    const w = await openPage(c.locale);
    const [source, target] = c.from === 'lire' ? [w.lire, w.euro] : [w.euro, w.lire];
    // Typing 'x' first makes the edit a change even for an empty text.
    await source.fill('x');
    await source.fill(c.text);
    await w.button.focus();
    await w.page.keyboard.press('Enter');
    const dialog = w.page.getByRole('alertdialog', { name: 'valutrix' });
    await dialog.waitFor();
    assert.equal(await dialog.locator('#errorText').textContent(), c.message);
    assert.equal(await dialog.locator('#errorText').evaluate((e) => e.children.length), 0);
    assert.equal(await focused(w.page), 'errorOk');
    assert.equal(await target.inputValue(), '');
    await w.page.keyboard.press(key);
    await dialog.waitFor({ state: 'hidden' });
    assert.equal(await focused(w.page), 'btnConverti');
    assert.deepEqual(w.problems, []);
    await w.close();
  });
});

test('Enter in a field does nothing; Enter and Space on the button convert', async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('10000');
  await w.lire.press('Enter');
  assert.equal(await w.euro.inputValue(), '');
  await w.button.focus();
  await w.page.keyboard.press('Space');
  assert.equal(await w.euro.inputValue(), '5,16');
  await w.lire.fill('20000');
  await w.button.focus();
  await w.page.keyboard.press('Enter');
  assert.equal(await w.euro.inputValue(), '10,33');
  await w.close();
});

test('Tab goes round button, lire, euro; entering a field with Tab selects its text', async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('123');
  await w.button.focus();
  const seen = [];
  for (const keys of ['Tab', 'Tab', 'Tab', 'Shift+Tab']) {
    await w.page.keyboard.press(keys);
    seen.push(await focused(w.page));
  }
  assert.deepEqual(seen, ['edtLire', 'edtEuro', 'btnConverti', 'edtEuro']);
  await w.page.keyboard.press('Shift+Tab');
  assert.equal(await w.lire.evaluate((e) => [e.selectionStart, e.selectionEnd].join()), '0,3');
  await w.close();
});

// Up and Down move the caret as Left and Right do, with the same modifiers;
// the browser's own Up and Down would jump to the start or the end. In the
// right-to-left fields Left moves towards the end of the text. `caret` is
// the selection after the key, [start, end]; null where only the sameness
// with Left or Right is checked (word steps are the browser's).
const upAndDown = [
  { field: 'lire', text: '12345', before: [2, 2], key: 'ArrowUp', sameAs: 'ArrowLeft', caret: [3, 3] },
  { field: 'lire', text: '12345', before: [2, 2], key: 'ArrowDown', sameAs: 'ArrowRight', caret: [1, 1] },
  { field: 'euro', text: '6,78', before: [1, 1], key: 'ArrowUp', sameAs: 'ArrowLeft', caret: [2, 2] },
  { field: 'euro', text: '6,78', before: [1, 1], key: 'ArrowDown', sameAs: 'ArrowRight', caret: [0, 0] },
  { field: 'lire', text: '12345', before: [5, 5], key: 'ArrowUp', sameAs: 'ArrowLeft', caret: [5, 5] },
  { field: 'lire', text: '12345', before: [0, 0], key: 'ArrowDown', sameAs: 'ArrowRight', caret: [0, 0] },
  { field: 'lire', text: '12345', before: [2, 2], key: 'Shift+ArrowUp', sameAs: 'Shift+ArrowLeft', caret: [2, 3] },
  { field: 'euro', text: '6,78', before: [3, 3], key: 'Shift+ArrowDown', sameAs: 'Shift+ArrowRight', caret: [2, 3] },
  { field: 'lire', text: '12345', before: [1, 4], key: 'ArrowUp', sameAs: 'ArrowLeft', caret: null },
  { field: 'euro', text: '12 345', before: [0, 0], key: 'Control+ArrowUp', sameAs: 'Control+ArrowLeft', caret: null },
  { field: 'euro', text: '12 345', before: [6, 6], key: 'Control+ArrowDown', sameAs: 'Control+ArrowRight', caret: null },
];
test('in a field Up and Down move the caret as Left and Right', async () => {
  const w = await openPage('it-IT');
  const after = async (c, key) => {
    const field = w[c.field];
    await field.fill(c.text);
    await field.evaluate((e, [start, end]) => { e.focus(); e.setSelectionRange(start, end); }, c.before);
    await w.page.keyboard.press(key);
    return field.evaluate((e) => [e.selectionStart, e.selectionEnd]);
  };
  for (const c of upAndDown) {
    const name = `${c.key} in ${c.field} '${c.text}' from ${c.before}`;
    const got = await after(c, c.key);
    assert.deepEqual(got, await after(c, c.sameAs), name);
    if (c.caret) assert.deepEqual(got, c.caret, name);
    else assert.notDeepEqual(got, c.before, name);
  }
  assert.equal(await w.euro.inputValue(), '12 345');
  assert.deepEqual(w.problems, []);
  await w.close();
});

test("a right click gives the field the focus and leaves the browser's edit menu to it", async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('12345');
  await w.button.focus();
  const cancelled = w.page.evaluate(() => new Promise((resolve) => {
    window.addEventListener('contextmenu', (e) => setTimeout(() => resolve(e.defaultPrevented), 0), { once: true });
  }));
  await w.lire.click({ button: 'right' });
  assert.equal(await cancelled, false);
  assert.equal(await focused(w.page), 'edtLire');
  assert.equal(await w.lire.inputValue(), '12345');
  await w.close();
});

test('pasted long texts: the field keeps 32767 characters and converts them', async () => {
  const w = await openPage('it-IT');
  await w.lire.focus();
  await w.page.keyboard.insertText('0'.repeat(32762) + '10000');
  assert.equal((await w.lire.inputValue()).length, 32767);
  await w.button.click();
  assert.equal(await w.euro.inputValue(), '5,16');

  await w.lire.fill('');
  await w.page.keyboard.insertText('0'.repeat(39995) + '10000');
  assert.equal(await w.lire.inputValue(), '0'.repeat(32767));
  await w.button.click();
  assert.equal(await w.euro.inputValue(), '0');
  await w.close();
});

test('the site served over HTTP converts as from the disk', async () => {
  const server = http.createServer((request, response) => {
    const name = path.join(site, path.normalize(new URL(request.url, 'http://x').pathname === '/'
      ? 'index.html' : new URL(request.url, 'http://x').pathname));
    if (!name.startsWith(site) || !fs.existsSync(name)) { response.writeHead(404); response.end(); return; }
    const type = name.endsWith('.html') ? 'text/html' : name.endsWith('.css') ? 'text/css' : 'text/javascript';
    response.writeHead(200, { 'Content-Type': type });
    response.end(fs.readFileSync(name));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const w = await openPage('it-IT', `http://127.0.0.1:${server.address().port}/`);
    await w.lire.fill('10000');
    await w.button.click();
    assert.equal(await w.euro.inputValue(), '5,16');
    assert.deepEqual(w.problems, []);
    await w.close();
  } finally {
    server.close();
  }
});
