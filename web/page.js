// The converter window's behaviour over the WebAssembly core.
//
// The direction flag: true when the lire field changed last, so that the
// next conversion goes from lire to euro. The page starts euro to lire. A
// user's edit of a field sets it; writing a result into a field is a change
// of that field and sets it too, unless the text is already there, in which
// case nothing happens at all. The browser reports no event for a value set
// by script, so setTextOf runs the field's change handler itself.
'use strict';

let fromLire = false;

const edtLire = document.getElementById('edtLire');
const edtEuro = document.getElementById('edtEuro');
const btnConverti = document.getElementById('btnConverti');
const errorDialog = document.getElementById('errorDialog');
const errorText = document.getElementById('errorText');
const errorOk = document.getElementById('errorOk');

function edtLireChange() { fromLire = true; }
function edtEuroChange() { fromLire = false; }
const changeHandlers = new Map([[edtLire, edtLireChange], [edtEuro, edtEuroChange]]);

// Undo and redo as the window's fields have them: each field keeps its own
// history of the user's edits, a run of typing without moving the caret being
// one step; Ctrl+Z undoes the focused field's last step, Ctrl+Shift+Z and
// Ctrl+Y redo it, and nothing else changes. A result written into a field
// clears its history. The browser keeps one history for the whole page, so
// its own undo (keys, edit menu) is replaced by this one.
const histories = new Map([[edtLire, { undo: [], redo: [], typing: null }],
                           [edtEuro, { undo: [], redo: [], typing: null }]]);
const stateOf = (field) => ({ value: field.value, start: field.selectionStart, end: field.selectionEnd });

function beforeEdit(event) {
  if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
    event.preventDefault();
    stepHistory(event.target, event.inputType === 'historyUndo');
    return;
  }
  const history = histories.get(event.target);
  const before = stateOf(event.target);
  // Typing goes on the same step while the caret stays where the last
  // character left it.
  const continues = event.inputType === 'insertText' && history.typing !== null &&
    before.start === before.end && before.start === history.typing;
  if (!continues) history.undo.push(before);
  history.redo.length = 0;
}

function afterEdit(event) {
  const history = histories.get(event.target);
  history.typing = event.inputType === 'insertText' ? event.target.selectionEnd : null;
}

function stepHistory(field, undo) {
  const history = histories.get(field);
  const [from, to] = undo ? [history.undo, history.redo] : [history.redo, history.undo];
  history.typing = null;
  if (from.length === 0) return;
  to.push(stateOf(field));
  const state = from.pop();
  const changed = field.value !== state.value;
  field.value = state.value;
  field.setSelectionRange(state.start, state.end);
  if (changed) changeHandlers.get(field)();
}

function undoKeys(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  if (key === 'z' || key === 'y') {
    event.preventDefault();
    stepHistory(event.target, key === 'z' && !event.shiftKey);
  }
}

function setTextOf(field, text) {
  if (field.value === text) return;
  field.value = text;
  const history = histories.get(field);
  history.undo.length = 0;
  history.redo.length = 0;
  history.typing = null;
  changeHandlers.get(field)();
}

// The error dialog: caption "valutrix", the message as plain text, one OK
// button with the focus, kept there whatever is clicked, as in the window's
// modal dialog; Enter, Space or Escape close it, and the focus goes back to
// the control that had it.
let focusBeforeDialog = null;
function showError(message) {
  focusBeforeDialog = document.activeElement;
  errorText.textContent = message;
  errorDialog.showModal();
  errorOk.focus();
}
errorOk.addEventListener('click', () => errorDialog.close());
errorDialog.addEventListener('mousedown', (event) => {
  if (event.target !== errorOk) event.preventDefault();
});
errorDialog.addEventListener('focusin', (event) => {
  if (event.target !== errorOk) errorOk.focus();
});
errorDialog.addEventListener('close', () => {
  const target = focusBeforeDialog && focusBeforeDialog !== document.body ? focusBeforeDialog : btnConverti;
  focusBeforeDialog = null;
  target.focus();
});

// Tab and Shift+Tab go through the window's three controls in the window's
// order, button, lire, euro (the order they have in the page), and on from
// the last to the rest of the page and back, as the browser takes them; on
// the button the arrow keys go round the three. Entering a field with Tab
// selects its whole text, as the browser does.
const tabOrder = [btnConverti, edtLire, edtEuro];
function moveFocus(from, step) {
  const next = tabOrder[(tabOrder.indexOf(from) + step + tabOrder.length) % tabOrder.length];
  next.focus();
  if (next !== btnConverti) next.select();
}
btnConverti.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === 'ArrowRight' || event.key === 'ArrowDown') { event.preventDefault(); moveFocus(btnConverti, 1); }
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') { event.preventDefault(); moveFocus(btnConverti, -1); }
});

// In a one-line field Up does what Left does and Down what Right does, with
// the same modifiers (Shift selects, Ctrl moves by word), as in the window;
// the browser would send the caret to the start or the end of the text.
// Left and Right follow the field's right-to-left direction, so Up and Down
// do too. With Alt or Meta the keys are the browser's.
function upAndDownAsLeftAndRight(event) {
  if ((event.key !== 'ArrowUp' && event.key !== 'ArrowDown') || event.altKey || event.metaKey) return;
  const selection = window.getSelection();
  if (!selection || typeof selection.modify !== 'function') return;
  event.preventDefault();
  selection.modify(event.shiftKey ? 'extend' : 'move', event.key === 'ArrowUp' ? 'left' : 'right',
                   event.ctrlKey ? 'word' : 'character');
}

edtLire.addEventListener('input', edtLireChange);
edtEuro.addEventListener('input', edtEuroChange);
for (const field of [edtLire, edtEuro]) {
  field.addEventListener('keydown', upAndDownAsLeftAndRight);
  field.addEventListener('keydown', undoKeys);
  field.addEventListener('beforeinput', beforeEdit);
  field.addEventListener('input', afterEdit);
}
// The button has the focus at the start through its autofocus attribute: the
// browser gives it when it first renders the page, where focus() here would
// lay the page out before the core is even loaded.

// The module comes from valutrix-core-wasm.js, its bytes as base64,
// compiled and instantiated within this call: the loader then fetches
// nothing, which the Content-Security-Policy would refuse.
ValutrixCore({ wasmBinary: self.valutrixCoreWasm.bytes, instantiateWasm: self.valutrixCoreWasm.instantiate }).then((core) => {
  const decoder = new TextDecoder('utf-8');
  // The number conventions go to the core once, after the page is ready, or
  // at the first conversion if that comes sooner: the first number-format
  // look-up of a page costs tens of milliseconds, longer than compiling the
  // core. A few conversions each way then run the core's main paths once
  // (results with and without grouping, a failure), compiled and warm, so
  // that the user's first conversion is as quick as later ones; they write
  // nothing into the fields.
  let conventionsSet = false;
  function setConventions() {
    if (conventionsSet) return;
    conventionsSet = true;
    const { setWindowConventions, numberConventions } = self.valutrixInterface;
    setWindowConventions(core, numberConventions(navigator.language));
  }
  function prepare() {
    if (!conventionsSet) setConventions();
    for (const text of ['10000', '1e6', '1.5', '1,5', '1.000,5', '1,000.5', 'x']) {
      convert(true, text);
      convert(false, text);
    }
  }

  // The text's UTF-8 bytes go straight into the core's input buffer, which
  // has room for the longest encoding (three bytes per UTF-16 unit). ASCII
  // is copied unit by unit, the rest encoded from the first other unit on.
  let inputAt = 0;
  let inputRoom = 0;
  function putInput(text) {
    const units = text.length;
    if (units * 3 > inputRoom) {
      inputRoom = Math.max(units * 3, 256);
      inputAt = core._vx_input(inputRoom);
    }
    const heap = core.HEAPU8;
    for (let i = 0; i < units; i += 1) {
      const unit = text.charCodeAt(i);
      if (unit >= 0x80) return putUtf8(text, i, heap, inputAt + i) - inputAt;
      heap[inputAt + i] = unit;
    }
    return units;
  }

  // The text from unit `from` on as UTF-8 at `at`, as TextEncoder writes it
  // (a lone surrogate becomes U+FFFD); returns where it ends. Written here
  // rather than by the encoder: a call of encodeInto costs the browser about
  // a microsecond, three or four conversions' worth, and euro amounts with a no-break
  // space or a minus sign are common.
  function putUtf8(text, from, heap, at) {
    for (let i = from; i < text.length; i += 1) {
      let c = text.charCodeAt(i);
      if (c < 0x80) {
        heap[at++] = c;
      } else if (c < 0x800) {
        heap[at++] = 0xc0 | (c >> 6);
        heap[at++] = 0x80 | (c & 0x3f);
      } else {
        if (c >= 0xd800 && c <= 0xdfff) {
          const next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
          if (c <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
            const point = 0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00);
            heap[at++] = 0xf0 | (point >> 18);
            heap[at++] = 0x80 | ((point >> 12) & 0x3f);
            heap[at++] = 0x80 | ((point >> 6) & 0x3f);
            heap[at++] = 0x80 | (point & 0x3f);
            i += 1;
            continue;
          }
          c = 0xfffd;
        }
        heap[at++] = 0xe0 | (c >> 12);
        heap[at++] = 0x80 | ((c >> 6) & 0x3f);
        heap[at++] = 0x80 | (c & 0x3f);
      }
    }
    return at;
  }

  // A result is ASCII (digits, sign, exponent and a one-byte decimal mark)
  // and at most 20 bytes long: String.fromCharCode with a byte per argument
  // makes it in one call, where the decoder calls into the browser and
  // joining makes a string per byte (bench/README.md).
  function asciiText(h, i, n) {
    switch (n) {
      case 0: return '';
      case 1: return String.fromCharCode(h[i]);
      case 2: return String.fromCharCode(h[i], h[i + 1]);
      case 3: return String.fromCharCode(h[i], h[i + 1], h[i + 2]);
      case 4: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3]);
      case 5: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4]);
      case 6: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5]);
      case 7: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6]);
      case 8: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7]);
      case 9: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8]);
      case 10: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9]);
      case 11: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10]);
      case 12: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11]);
      case 13: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12]);
      case 14: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13]);
      case 15: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14]);
      case 16: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14], h[i + 15]);
      case 17: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14], h[i + 15],
        h[i + 16]);
      case 18: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14], h[i + 15],
        h[i + 16], h[i + 17]);
      case 19: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14], h[i + 15],
        h[i + 16], h[i + 17], h[i + 18]);
      case 20: return String.fromCharCode(h[i], h[i + 1], h[i + 2], h[i + 3], h[i + 4], h[i + 5], h[i + 6],
        h[i + 7], h[i + 8], h[i + 9], h[i + 10], h[i + 11], h[i + 12], h[i + 13], h[i + 14], h[i + 15],
        h[i + 16], h[i + 17], h[i + 18], h[i + 19]);
      default: return decoder.decode(h.subarray(i, i + n));
    }
  }

  // A message, often ASCII and a few dozen bytes: the decoder only when
  // needed, its call into the browser costs more than the bytes one by one.
  function messageAt(heap, at, end) {
    if (end - at <= 64) {
      let text = '';
      for (let i = at; i < end; i += 1) {
        if (heap[i] >= 0x80) return decoder.decode(heap.subarray(at, end));
        text += String.fromCharCode(heap[i]);
      }
      return text;
    }
    return decoder.decode(heap.subarray(at, end));
  }

  // The outcome's length is read where the core keeps it: a call into the
  // module costs far more than reading its memory (bench/README.md).
  const outcomeSizeAt = core._vx_outcome_size_at() >> 2;

  // The outcome of one conversion: { text } or { error }.
  function convert(toEuro, text) {
    if (!conventionsSet) setConventions();
    const size = putInput(text);
    const at = core._vx_convert(size, toEuro ? 1 : 0);
    const heap = core.HEAPU8;
    const n = core.HEAPU32[outcomeSizeAt] - 1;
    if (heap[at] === 0x3d) return { text: asciiText(heap, at + 1, n) };
    return { error: messageAt(heap, at + 1, at + 1 + n) };
  }

  function btnConvertiClick() {
    const outcome = fromLire ? convert(true, edtLire.value) : convert(false, edtEuro.value);
    if (outcome.error !== undefined) {
      showError(outcome.error);
      return;
    }
    setTextOf(fromLire ? edtEuro : edtLire, outcome.text);
  }

  btnConverti.addEventListener('click', btnConvertiClick);
  // For the benchmarks: the milliseconds that converting these texts takes.
  window.valutrixConvertTimes = (toEuro, texts) => {
    const start = performance.now();
    for (const text of texts) convert(toEuro, text);
    return performance.now() - start;
  };
  // Ready for input, the file area too: index.html runs files.js before this
  // script, and the core is instantiated within this script's run.
  document.documentElement.dataset.ready = 'true';
  performance.mark('valutrix-ready');
  setTimeout(prepare, 0);
});

// Served over HTTP(S), the page installs its service worker once it has
// loaded, so that it opens offline and can be installed as an app. Opened
// from the disk it has none and needs none.
if ((location.protocol === 'http:' || location.protocol === 'https:') && 'serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}
