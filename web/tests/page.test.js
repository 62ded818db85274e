// The converter page in the system's Chromium, headless, opened from the disk:
// the Convert command in both directions under an Italian and an English
// browser, the direction rule, every failure's dialog, the focus and the keys,
// undo and redo, the layout on a phone and on a large screen, and axe-core's
// accessibility rules.
//
//   node --test web/tests/page.test.js   (SITE=build/web/site by default)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const support = require('./support');

let browser;
test.before(async () => { browser = await support.launch(); });
test.after(async () => { if (browser) await browser.close(); });

// A fresh page in a context with the given browser language, ready for input.
const openPage = (locale, url) => support.openPage(browser, { locale }, url);

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// A fresh page for a case of the tables below, with the case's source field
// (c.from, 'lire' or 'euro') and the other one, its target.
async function openCase(c) {
  const w = await openPage(c.locale);
  const [source, target] = c.from === 'lire' ? [w.lire, w.euro] : [w.euro, w.lire];
  return { w, source, target };
}

// The page closed once it logged no console error and threw nothing.
async function closeClean(w) {
  assert.deepEqual(w.problems, []);
  await w.close();
}

test('the page is the window: title, captions, right-to-left fields of 32767 characters, no console errors', async () => {
  const w = await openPage('it-IT');
  assert.equal(await w.page.title(), 'Valutrix');
  for (const field of [w.lire, w.euro]) {
    assert.equal(await field.getAttribute('dir'), 'rtl');
    assert.equal(await field.evaluate((e) => getComputedStyle(e).textAlign), 'right');
    assert.equal(await field.evaluate((e) => e.maxLength), 32767);
    assert.equal(await field.inputValue(), '');
  }
  assert.equal(await focused(w.page), 'btnConverti');
  await closeClean(w);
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
    const { w, source, target } = await openCase(c);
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
    const { w, source, target } = await openCase(c);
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
    await closeClean(w);
  });
});

// Texts beyond ASCII reach the core as UTF-8, as TextEncoder writes them: a
// group separator of three bytes (fr-FR's narrow no-break space) and a
// minus sign convert; in a message the text comes back whole, four-byte
// characters too, and a lone surrogate as U+FFFD. The texts are set by
// script, as typing cannot give a lone surrogate.
const encodings = [
  { locale: 'fr-FR', from: 'euro', text: '1\u202f000,5', result: '1937238' },
  { locale: 'fr-FR', from: 'euro', text: '\u22121\u202f000', result: '-1936270' },
  { locale: 'it-IT', from: 'lire', text: '\u{1f4b6} 10', message: "'\u{1f4b6} 10' is not a valid floating point value." },
  { locale: 'it-IT', from: 'lire', text: 'x\ud800', message: "'x\ufffd' is not a valid floating point value." },
  { locale: 'it-IT', from: 'lire', text: '\udc00\ud800\udc00', message: "'\ufffd\u{10000}' is not a valid floating point value." },
];
test('texts beyond ASCII convert, and come back whole in messages', async () => {
  for (const c of encodings) {
    const w = await openPage(c.locale);
    const outcome = await w.page.evaluate(([from, text]) => {
      const [source, target] = from === 'lire' ? ['edtLire', 'edtEuro'] : ['edtEuro', 'edtLire'];
      const field = document.getElementById(source);
      field.value = text;
      field.dispatchEvent(new Event('input'));
      document.getElementById('btnConverti').click();
      return { result: document.getElementById(target).value, message: document.getElementById('errorText').textContent };
    }, [c.from, c.text]);
    assert.deepEqual(outcome, { result: c.result || '', message: c.message || '' }, JSON.stringify(c.text));
    await w.close();
  }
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

// The window's own order among its controls, then on to the rest of the
// page and back: no trap, and the page takes no key of the browser's (F6).
test('Tab goes button, lire, euro, then on to the file area and back; entering a field with Tab selects its text', async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('123');
  await w.button.focus();
  const seen = [];
  for (const keys of ['Tab', 'Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
    await w.page.keyboard.press(keys);
    seen.push(await focused(w.page));
  }
  assert.deepEqual(seen, ['edtLire', 'edtEuro', 'toFiles', 'fileInput', 'toFiles', 'edtEuro', 'edtLire']);
  assert.equal(await w.lire.evaluate((e) => [e.selectionStart, e.selectionEnd].join()), '0,3');
  // Shift+Tab from the first control leaves the page for the browser's own controls.
  await w.page.keyboard.press('Shift+Tab');
  assert.equal(await focused(w.page), 'btnConverti');
  await w.page.keyboard.press('Shift+Tab');
  assert.ok(['', null, undefined].includes(await focused(w.page)), 'out of the page');
  // F6 is the browser's: the page leaves it alone.
  await w.button.focus();
  assert.equal(await w.page.evaluate(() => {
    const event = new KeyboardEvent('keydown', { key: 'F6', bubbles: true, cancelable: true });
    return document.activeElement.dispatchEvent(event);
  }), true, 'F6 not taken');
  await w.close();
});

// The error dialog is modal: whatever is clicked, inside it or outside, the
// focus stays on its button, and Enter closes it.
test('a click anywhere while the error dialog is open leaves the focus on OK', async () => {
  const w = await openPage('it-IT');
  await w.lire.fill('abc');
  await w.button.click();
  const dialog = w.page.getByRole('alertdialog', { name: 'valutrix' });
  await dialog.waitFor();
  const box = await dialog.boundingBox();
  for (const [x, y] of [[5, 5], [box.x + 4, box.y + box.height / 2], [box.x + box.width / 2, box.y + 8]]) {
    await w.page.mouse.click(x, y);
    assert.equal(await focused(w.page), 'errorOk', `after a click at ${x},${y}`);
  }
  await w.page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'hidden' });
  assert.equal(await focused(w.page), 'btnConverti');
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
  await closeClean(w);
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
  const server = await support.serve(() => support.site);
  try {
    const w = await openPage('it-IT', server.url);
    await w.lire.fill('10000');
    await w.button.click();
    assert.equal(await w.euro.inputValue(), '5,16');
    await closeClean(w);
  } finally {
    await server.close();
  }
});

// Undo and redo act on the focused field's own edits; a result written into
// a field leaves nothing to undo there; the other field keeps its text and
// the focus stays. Each case types into fields, converts, then presses keys
// in one field and reads both fields and the focus.
const undoCases = [
  { name: 'Ctrl+Z in euro after lire to euro', steps: [['lire', '10000'], ['convert']],
    keys: [['euro', 'Control+z']], lire: '10000', euro: '5,16', focus: 'edtEuro' },
  { name: 'Ctrl+Z in lire after euro to lire', steps: [['euro', '50'], ['convert']],
    keys: [['lire', 'Control+z']], lire: '96814', euro: '50', focus: 'edtLire' },
  { name: "Ctrl+Z in euro after a result replaced the user's euro text",
    steps: [['euro', '7'], ['lire', '10000'], ['convert']],
    keys: [['euro', 'Control+z']], lire: '10000', euro: '5,16', focus: 'edtEuro' },
  { name: 'nothing to redo either in a field a result was written into',
    steps: [['euro', '7'], ['euro', 'Control+z'], ['lire', '10000'], ['convert']],
    keys: [['euro', 'Control+Shift+z'], ['euro', 'Control+y']], lire: '10000', euro: '5,16', focus: 'edtEuro' },
  { name: 'Ctrl+Z in the source field undoes its typing only', steps: [['lire', '10000'], ['convert']],
    keys: [['lire', 'Control+z']], lire: '', euro: '5,16', focus: 'edtLire' },
  { name: 'Ctrl+Shift+Z in the source field redoes it', steps: [['lire', '10000'], ['convert']],
    keys: [['lire', 'Control+z'], ['lire', 'Control+Shift+z']], lire: '10000', euro: '5,16', focus: 'edtLire' },
  { name: 'Ctrl+Y redoes as Ctrl+Shift+Z', steps: [['euro', '50'], ['convert']],
    keys: [['euro', 'Control+z'], ['euro', 'Control+y']], lire: '96814', euro: '50', focus: 'edtEuro' },
  { name: 'a step per typing run: moving the caret starts a new one', steps: [['lire', '100'], ['lire', 'Home'], ['lire', '5']],
    keys: [['lire', 'Control+z']], lire: '100', euro: '', focus: 'edtLire' },
  { name: "undo in one field leaves the other field's own history alone", steps: [['lire', '12'], ['euro', '34']],
    keys: [['lire', 'Control+z']], lire: '', euro: '34', focus: 'edtLire' },
];
for (const c of undoCases) {
  test(`undo: ${c.name}`, async () => {
    const w = await openPage('it-IT');
    for (const [field, text] of c.steps) {
      if (field === 'convert') { await w.button.click(); continue; }
      await w[field].focus();
      if (text === 'Home' || text.startsWith('Control+')) await w.page.keyboard.press(text);
      else await w.page.keyboard.type(text);
    }
    for (const [field, keys] of c.keys) {
      await w[field].focus();
      await w.page.keyboard.press(keys);
    }
    assert.equal(await w.lire.inputValue(), c.lire, 'lire');
    assert.equal(await w.euro.inputValue(), c.euro, 'euro');
    assert.equal(await focused(w.page), c.focus);
    await closeClean(w);
  });
}

test('an undo is a change of its field: the next conversion goes from it', async () => {
  const w = await openPage('it-IT');
  await w.euro.focus();
  await w.page.keyboard.type('50');
  await w.lire.focus();
  await w.page.keyboard.type('10000');
  await w.page.keyboard.press('Backspace');  // lire 1000, then undone to 10000
  await w.euro.focus();
  await w.page.keyboard.press('Control+z');  // euro empty: the direction is euro to lire
  await w.euro.focus();
  await w.page.keyboard.press('Control+Shift+z');  // euro 50 again
  await w.button.click();
  assert.equal(await w.lire.inputValue(), '96814');
  await w.close();
});

// The window's messages are English inside the Italian page.
test('the error message carries lang="en" inside the Italian page', async () => {
  const w = await openPage('it-IT');
  await w.button.click();
  assert.equal(await w.page.locator('html').getAttribute('lang'), 'it');
  assert.equal(await w.page.locator('#errorText').evaluate((e) => e.closest('[lang]').lang), 'en');
  await w.close();
});

// axe-core on the window and with the error dialog open.
test('no WCAG 2.1 A or AA violations, on the window and with the dialog open', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 640 }]) {
    const w = await support.openPage(browser, { locale: 'it-IT', viewport });
    assert.deepEqual(await support.axeViolations(w.page), [], `window ${viewport.width}`);
    await w.lire.fill('abc');
    await w.button.click();
    await w.page.getByRole('alertdialog', { name: 'valutrix' }).waitFor();
    assert.deepEqual(await support.axeViolations(w.page), [], `dialog ${viewport.width}`);
    await w.close();
  }
});

// The window on a phone and on a large screen: every control inside the
// viewport, on the phone text of at least 16 CSS pixels and touch targets at
// least 44 pixels high; on the large screen the window in the middle. The
// screenshots stay beside the site.
const screens = [
  { name: 'phone', viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'desktop', viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
];
for (const s of screens) {
  test(`the window and its dialog on a ${s.viewport.width}x${s.viewport.height} screen`, async () => {
    const { name, ...options } = s;
    const w = await support.openPage(browser, { locale: 'it-IT', ...options });
    const boxes = async (selectors) => {
      const found = {};
      for (const selector of selectors) {
        found[selector] = await w.page.locator(selector).evaluate((e) => {
          const r = e.getBoundingClientRect();
          return { x: r.x, y: r.y, right: r.right, bottom: r.bottom, height: r.height,
                   font: parseFloat(getComputedStyle(e).fontSize) };
        });
      }
      return found;
    };
    const check = (found, target) => {
      for (const [selector, b] of Object.entries(found)) {
        assert.ok(b.x >= 0 && b.y >= 0 && b.right <= s.viewport.width && b.bottom <= s.viewport.height,
                  `${selector} inside the viewport: ${JSON.stringify(b)}`);
        assert.ok(b.font >= 16, `${selector} text of ${b.font} px`);
        if (target.includes(selector) && s.name === 'phone') assert.ok(b.height >= 44, `${selector} ${b.height} px high`);
      }
    };
    const window = await boxes(['#Label1', '#Label2', '#edtLire', '#edtEuro', '#btnConverti']);
    check(window, ['#edtLire', '#edtEuro', '#btnConverti']);
    const form = await boxes(['#form1']);
    if (s.name === 'phone') {
      assert.ok(form['#form1'].right - form['#form1'].x >= s.viewport.width * 0.95, 'the window fills the width');
    } else {
      const b = form['#form1'];
      assert.ok(Math.abs(b.x - (s.viewport.width - b.right)) <= 1 && Math.abs(b.y - (s.viewport.height - b.bottom)) <= 1,
                `the window in the middle: ${JSON.stringify(b)}`);
    }
    fs.mkdirSync(support.artefacts, { recursive: true });
    await w.lire.fill('10000');
    await w.button.click();
    await w.page.screenshot({ path: path.join(support.artefacts, `window-${s.name}.png`) });
    await w.lire.fill('abc');
    await w.button.click();
    await w.page.getByRole('alertdialog', { name: 'valutrix' }).waitFor();
    check(await boxes(['#errorCaption', '#errorText', '#errorOk']), ['#errorOk']);
    await w.page.screenshot({ path: path.join(support.artefacts, `dialog-${s.name}.png`) });
    await w.close();
  });
}

// What older browsers lack: Uint8Array.fromBase64 (the module's bytes are
// decoded in script), or a synchronous compilation of this size on the main
// thread, which Chromium once refused with a RangeError (the module is then
// compiled asynchronously).
const olderBrowsers = [
  {
    lacks: 'Uint8Array.fromBase64',
    init: () => { delete Uint8Array.fromBase64; },
    check: () => typeof Uint8Array.fromBase64 === 'undefined',
  },
  {
    lacks: 'a synchronous WebAssembly compilation on the main thread',
    init: () => {
      const Module = WebAssembly.Module;
      window.refusedCompilations = 0;
      WebAssembly.Module = function refusing(bytes) {
        if (bytes.byteLength > 4096) {
          window.refusedCompilations += 1;
          throw new RangeError('WebAssembly.Module(): buffer size is larger than the main thread allows');
        }
        return new Module(bytes);
      };
    },
    check: () => window.refusedCompilations === 1,
  },
];
for (const b of olderBrowsers) {
  test(`the page converts where the browser lacks ${b.lacks}`, async () => {
    const context = await browser.newContext({ locale: 'it-IT' });
    await context.addInitScript(b.init);
    const page = await context.newPage();
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    await page.goto(support.pageUrl);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.evaluate(b.check), true);
    await page.fill('#edtLire', '10000');
    await page.click('#btnConverti');
    assert.equal(await page.inputValue('#edtEuro'), '5,16');
    assert.deepEqual(problems, []);
    await context.close();
  });
}
