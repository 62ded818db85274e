// The file area: a CSV or TSV file, chosen or dropped on the page, converted
// in a worker (file-worker.js) through the table layer's module, which is
// loaded only when a file is chosen; the result is offered as a download.
// Nothing leaves the page. The core's interface (conventions, modes,
// separators, storage names) is interface.js's, loaded before this script.
//
// Whatever the worker reports, finished, failed or cancelled, is said in the
// status line (a live region) and never moves the focus or scrolls: the user
// may be typing in the window meanwhile. Only a control that the area hides
// while it has the focus (Annulla) hands it to the one beside it.
'use strict';

(() => {
  const vi = self.valutrixInterface;
  const $ = (id) => document.getElementById(id);
  const area = $('files');
  const fileInput = $('fileInput');
  const delimiterSelect = $('fileDelimiter');
  const autoOption = delimiterSelect.querySelector('option[value="auto"]');
  const columnSelect = $('fileColumn');
  const fromSelect = $('fileFrom');
  const toSelect = $('fileTo');
  const modeSelect = $('fileMode');
  const roundingRow = $('fileRoundingRow');
  const roundingSelect = $('fileRounding');
  const euroDecimalsRow = $('fileEuroDecimalsRow');
  const euroDecimalsSelect = $('fileEuroDecimals');
  const convertButton = $('fileConvert');
  const cancelButton = $('fileCancel');
  const progress = $('fileProgress');
  const status = $('fileStatus');
  const download = $('fileDownload');
  const report = $('fileReport');
  const failures = $('fileFailures');
  const messageList = $('fileMessages');
  const waitingOption = columnSelect.options[0];

  let file = null;
  let columns = [];      // the file's header, once read and accepted
  let delimiter = null;  // the separator the file is read with, once read
  let job = null;        // { id, stop } of the running header look-up or conversion
  let downloadUrl = null;
  let shownPercent = -1;

  const conventions = () => vi.numberConventions(navigator.language);
  const chosenDelimiter = () => {
    const v = delimiterSelect.value;
    return v === 'auto' ? null : v === 'tab' ? vi.delimiters.tab : v.charCodeAt(0);
  };
  const separatorName = (code) => (code === vi.delimiters.tab ? 'tabulazione' : String.fromCharCode(code));
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

  // The automatic choice's label: what it found in this file, else what it does.
  function showFound(code) {
    autoOption.textContent = code === null ? 'dal file' : `dal file: ${separatorName(code)}`;
  }

  // The worker, or the same script in the page where no worker can start
  // (a page opened from the disk may not start one).
  let fallbackLoaded = null;
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(`${src} did not load`));
      document.head.appendChild(s);
    });
  }
  // One worker serves the header's look-up and the conversions that follow,
  // its module compiled once, one job after the other. Each job has an id;
  // replies of a job the page has stopped waiting for are dropped. Stopping
  // a job tells the worker, which ends it at its next block and removes its
  // output.
  let worker = null;
  let noWorker = false;
  let inPage = null;   // the page's own run: { post(message) }
  let nextId = 1;
  const waiting = new Map();  // job id -> onReply
  function deliver(reply) {
    const onReply = waiting.get(reply.id);
    if (!onReply) return;
    if (reply.type !== 'progress') waiting.delete(reply.id);
    onReply(reply);
  }
  function toWorker(message) {
    if (!worker && !noWorker) {
      try {
        worker = new Worker('file-worker.js');
        const mine = worker;
        mine.onmessage = (event) => deliver(event.data);
        mine.onerror = (event) => {
          event.preventDefault();
          if (worker === mine) worker = null;
          mine.terminate();
          for (const [id, onReply] of waiting) onReply({ id, type: 'error', text: event.message || 'the worker stopped' });
          waiting.clear();
          removeUnheldOutputs();
        };
      } catch (e) {
        noWorker = true;
      }
    }
    if (worker) {
      worker.postMessage(message);
      return;
    }
    if (fallbackLoaded === null) {
      fallbackLoaded = loadScript('valutrix-table-wasm.js')
        .then(() => loadScript('valutrix-table.js')).then(() => loadScript('file-worker.js'))
        .then(() => { inPage = self.valutrixFileJobs(deliver); });
    }
    fallbackLoaded.then(() => inPage.post(message),
                        (e) => deliver({ id: message.id, type: 'error', text: e.message }));
  }
  function startJob(message, onReply) {
    const id = nextId;
    nextId += 1;
    waiting.set(id, onReply);
    toWorker({ ...message, id });
    return {
      id,
      stop: () => {
        if (!waiting.delete(id)) return;
        toWorker({ type: 'cancel', id, at: performance.timeOrigin + performance.now() });
      },
    };
  }

  function stopJob() {
    if (job) job.stop();
    job = null;
  }

  // The download offered, if any, withdrawn; the worker removes its file.
  function clearResult() {
    if (downloadUrl) {
      URL.revokeObjectURL(downloadUrl);
      toWorker({ type: 'discard', id: 0 });
    }
    downloadUrl = null;
    download.hidden = true;
    download.removeAttribute('href');
    report.hidden = true;
    failures.textContent = '';
    messageList.replaceChildren();
  }

  function setStatus(text) { status.textContent = text; }

  // A control the area hides or disables while it has the focus gives the
  // focus to `next`, without scrolling: the focus stays in the same place.
  function keepFocusFrom(control, next) {
    if (document.activeElement === control) next.focus({ preventScroll: true });
  }

  function setBusy(busy) {
    const readable = columns.length > 0;
    convertButton.disabled = busy || !readable;
    for (const control of [fileInput, delimiterSelect, columnSelect, fromSelect, toSelect, modeSelect,
                           roundingSelect, euroDecimalsSelect]) {
      control.disabled = busy || (control === columnSelect && !readable);
    }
    if (busy) {
      // The button pressed is disabled now: Annulla takes its place.
      cancelButton.hidden = false;
      keepFocusFrom(convertButton, cancelButton);
    } else {
      keepFocusFrom(cancelButton, readable ? convertButton : fileInput);
      cancelButton.hidden = true;
    }
    progress.hidden = !busy;
  }

  function showColumns(names) {
    columns = names;
    if (names.length === 0) {
      columnSelect.replaceChildren(waitingOption);
      return;
    }
    columnSelect.replaceChildren(...names.map((name, i) => {
      const option = document.createElement('option');
      option.value = String(i + 1);
      option.textContent = `${i + 1}: ${name}`;
      return option;
    }));
    // The first column whose name speaks of an amount, else the last.
    const amount = names.findIndex((name) => /lire|euro|prezzo|importo|amount|price/i.test(name));
    columnSelect.selectedIndex = amount >= 0 ? amount : names.length - 1;
  }

  // What the worker says of a file it will not convert.
  const refusals = {
    empty: (name) => `${name} è vuoto: non c'è nulla da convertire.`,
    binary: (name) => `${name} non è un file di testo (un'immagine, un PDF, il formato di un foglio di calcolo?): ` +
      'salvarlo prima come CSV dal programma che lo ha fatto, poi sceglierlo qui.',
    oneColumn: (name) => `In ${name} non si trova un separatore (;  ,  tabulazione  |) nella prima riga: ` +
      'serve un\'intestazione di almeno due colonne. Se il separatore è un altro, sceglierlo in "Separatore:".',
  };

  // The header's columns into the column list, the separator found in the
  // first record unless the user chose one for this file.
  function readHeader() {
    stopJob();
    clearResult();
    showColumns([]);
    delimiter = null;
    setBusy(false);
    if (!file) return;
    const name = file.name;
    const chosen = chosenDelimiter();
    if (chosen === null) showFound(null);
    setStatus(`Lettura dell'intestazione di ${name}…`);
    job = startJob({ type: 'header', file, delimiter: chosen, conventions: conventions() }, (m) => {
      job = null;
      if (m.type === 'error') { setStatus(`Il file non si legge: ${m.text}`); return; }
      if (m.type === 'refused') { setStatus(refusals[m.reason](name)); return; }
      delimiter = m.delimiter;
      if (chosen === null) showFound(m.delimiter);
      showColumns(m.columns);
      setBusy(false);
      setStatus(`${name}: ${plural(m.columns.length, 'colonna', 'colonne')}, separatore ` +
                `${separatorName(m.delimiter)}${chosen === null ? ' (trovato nel file)' : ''}.`);
    });
  }

  function outputName(name, to) {
    const dot = name.lastIndexOf('.');
    const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, '.csv'];
    return `${stem} in ${vi.currency(to).unit}${extension}`;
  }

  // The currencies to choose from, lire to euro at first; the window's result
  // and the audit only between lire and euro, a rounding only for a legal
  // result, the euro's decimals only between two national currencies.
  const option = (value, text) => {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = text;
    return o;
  };
  for (const select of [fromSelect, toSelect]) {
    select.replaceChildren(...vi.currencies.map((c) => option(c.code, `${c.code}: ${c.name}`)));
  }
  fromSelect.value = 'ITL';
  toSelect.value = 'EUR';
  for (let n = vi.euroDecimalsRange.min; n <= vi.euroDecimalsRange.max; n += 1) {
    euroDecimalsSelect.appendChild(option(String(n), `${n} decimali`));
  }
  function showChoices() {
    const lireEuro = vi.isLireEuro(fromSelect.value, toSelect.value);
    for (const o of modeSelect.options) {
      const offered = lireEuro || o.value === 'legal';
      o.hidden = !offered;
      o.disabled = !offered;
    }
    if (!lireEuro) modeSelect.value = 'legal';
    roundingRow.hidden = modeSelect.value !== 'legal';
    euroDecimalsRow.hidden = !vi.triangulates(fromSelect.value, toSelect.value);
  }
  // The same currency on both sides is no conversion: the other side takes
  // the one it had.
  let shownPair = [fromSelect.value, toSelect.value];
  function choosePair(changed) {
    if (fromSelect.value === toSelect.value) {
      if (changed === fromSelect) toSelect.value = shownPair[0];
      else fromSelect.value = shownPair[1];
    }
    shownPair = [fromSelect.value, toSelect.value];
    showChoices();
    clearResult();
  }
  fromSelect.addEventListener('change', () => choosePair(fromSelect));
  toSelect.addEventListener('change', () => choosePair(toSelect));
  modeSelect.addEventListener('change', showChoices);
  showChoices();

  // The result line: what converted and what did not, in one sentence.
  function summaryOf(m, mode) {
    const count = m.failures;
    let summary = count === 0 ? 'Fatto: ogni importo del file è convertito.'
      : `Fatto: ${plural(m.converted, 'importo convertito', 'importi convertiti')}; ` +
        `${count === 1 ? '1 non si converte e la sua cella resta vuota'
          : `${count} non si convertono e le loro celle restano vuote`}.`;
    if (mode === vi.modes.audit) {
      summary += ` ${m.differing} di ${plural(m.compared, 'importo', 'importi')} ` +
        `${m.differing === 1 ? 'differisce' : 'differiscono'} tra il risultato della finestra e quello legale.`;
    }
    return summary;
  }

  function convertFile() {
    if (!file || columns.length === 0 || delimiter === null) return;
    stopJob();
    clearResult();
    removeUnheldOutputs();
    const [from, to] = [fromSelect.value, toSelect.value];
    const mode = vi.modes[modeSelect.value];
    const rounding = mode === vi.modes.legal ? vi.roundings[roundingSelect.value] : vi.roundings.halfUp;
    const euroDecimals = vi.triangulates(from, to) ? Number(euroDecimalsSelect.value) : vi.exactEuro;
    const name = file.name;
    progress.max = Math.max(file.size, 1);
    progress.value = 0;
    shownPercent = -1;
    setBusy(true);
    setStatus(`Conversione di ${name}: 0%`);
    job = startJob({ type: 'convert', file, request: { from, to, mode, rounding, euroDecimals,
                                                       conventions: conventions(), delimiter,
                                                       column: columnSelect.value } }, (m) => {
      if (m.type === 'progress') {
        progress.value = m.done;
        // The status, which is announced, every tenth; the bar every block.
        const percent = Math.floor((m.done * 10) / Math.max(m.total, 1)) * 10;
        if (percent !== shownPercent) {
          shownPercent = percent;
          setStatus(`Conversione di ${name}: ${percent}%`);
        }
        return;
      }
      job = null;
      setBusy(false);
      if (m.type === 'error') { setStatus(`Il file non si legge: ${m.text}`); return; }
      if (m.type === 'columnError') {
        setStatus('La colonna non è nel file.');
        failures.textContent = '';
        const item = document.createElement('li');
        item.textContent = m.text;
        messageList.replaceChildren(item);
        report.hidden = false;
        return;
      }
      progress.value = progress.max;
      area.dataset.convertMs = String(m.convertMs);
      downloadUrl = URL.createObjectURL(m.blob);
      download.href = downloadUrl;
      download.download = outputName(name, to);
      download.textContent = `Scarica ${download.download}`;
      download.hidden = false;
      setStatus(summaryOf(m, mode));
      if (m.failures > 0) {
        failures.textContent = m.failures > m.messages.length ? `I primi ${m.messages.length} di ${m.failures}:`
          : 'Gli importi non convertiti:';
        messageList.replaceChildren(...m.messages.map((text) => {
          const item = document.createElement('li');
          item.textContent = text;
          return item;
        }));
        report.hidden = false;
      }
    });
  }

  // The converted files in the browser's storage for the page that no worker
  // holds any more (their tab closed, their worker stopped): removed once the
  // page has loaded and at each conversion. A worker holds a lock on each
  // file it writes or offers, taken before the file is made and released
  // when the worker lets the file go or ends. So the files are listed before
  // the locks are asked for: a file made after the locks were seen, by this
  // tab's next conversion or another tab's, must not look unheld.
  async function removeUnheldOutputs() {
    // Opened from the disk the page has no such storage, and asking costs
    // a couple of milliseconds.
    if (location.protocol === 'file:' || !navigator.storage || !navigator.storage.getDirectory ||
        !navigator.locks) return;
    try {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(vi.storage.folder);
      const names = [];
      for await (const name of folder.keys()) names.push(name);
      const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
      for (const name of names) {
        if (!held.has(vi.storage.lockPrefix + name)) await folder.removeEntry(name).catch(() => {});
      }
    } catch (e) {
      // No such folder (nothing converted here yet), or no such storage.
    }
  }
  window.addEventListener('load', () => { setTimeout(removeUnheldOutputs, 0); });

  function cancel() {
    if (!job) return;
    const running = job;
    job = null;
    // The worker ends the conversion at its next block and removes what it
    // wrote; its answer, how long that took and where it stopped, is only for
    // the benchmark and the tests.
    area.dataset.cancelledAt = String(progress.value);
    delete area.dataset.cancelMs;
    waiting.set(running.id, (m) => {
      if (m.type !== 'cancelled') return;
      area.dataset.cancelMs = String(m.ms);
      area.dataset.stoppedAt = String(m.done);
    });
    toWorker({ type: 'cancel', id: running.id, at: performance.timeOrigin + performance.now() });
    clearResult();
    setBusy(false);
    setStatus('Conversione annullata: nessun file.');
  }

  // A new file: read with the separator found in it, whatever was chosen for
  // the one before.
  function chooseFile(chosen) {
    file = chosen || null;
    delimiterSelect.value = 'auto';
    showFound(null);
    readHeader();
  }

  fileInput.addEventListener('change', () => chooseFile(fileInput.files[0]));
  delimiterSelect.addEventListener('change', readHeader);
  for (const control of [columnSelect, modeSelect, roundingSelect, euroDecimalsSelect]) {
    control.addEventListener('change', clearResult);
  }
  convertButton.addEventListener('click', convertFile);
  cancelButton.addEventListener('click', cancel);
  area.addEventListener('keydown', (event) => { if (event.key === 'Escape' && job) cancel(); });

  // A file dropped anywhere on the page.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    }
  });
  document.addEventListener('drop', (event) => {
    if (!event.dataTransfer || event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    if (job && !cancelButton.hidden) return;
    chooseFile(event.dataTransfer.files[0]);
    area.scrollIntoView({ block: 'nearest' });
  });
  setBusy(false);
})();
