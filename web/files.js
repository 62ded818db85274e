// The file area: a CSV or TSV file, chosen or dropped on the page, converted
// in a worker (file-worker.js) through the table layer's module, which is
// loaded only when a file is chosen; the result is offered as a download.
// Nothing leaves the page. F6 moves the focus between the window and this
// area, as the window keeps Tab among its own controls.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const area = $('files');
  const fileInput = $('fileInput');
  const delimiterSelect = $('fileDelimiter');
  const columnSelect = $('fileColumn');
  const modeSelect = $('fileMode');
  const convertButton = $('fileConvert');
  const cancelButton = $('fileCancel');
  const progress = $('fileProgress');
  const status = $('fileStatus');
  const download = $('fileDownload');
  const report = $('fileReport');
  const failures = $('fileFailures');
  const messageList = $('fileMessages');

  let file = null;
  let job = null;       // { stop } of the running header look-up or conversion
  let downloadUrl = null;
  let shownPercent = -1;

  const conventions = () => numberConventions(navigator.language);
  const delimiterValue = () => {
    const v = delimiterSelect.value;
    return v === 'auto' ? -1 : v === 'tab' ? 9 : v.charCodeAt(0);
  };
  const direction = () => document.querySelector('input[name="fileDirection"]:checked').value === 'euro';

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
  // its module compiled once; Cancel ends it, and the next job starts another.
  let worker = null;
  let noWorker = false;
  function startJob(message, onReply) {
    if (!worker && !noWorker) {
      try {
        worker = new Worker('file-worker.js');
      } catch (e) {
        noWorker = true;
      }
    }
    if (worker) {
      const mine = worker;
      mine.onmessage = (event) => onReply(event.data);
      mine.onerror = (event) => {
        event.preventDefault();
        if (worker === mine) worker = null;
        mine.terminate();
        onReply({ type: 'error', text: event.message || 'the worker stopped' });
      };
      mine.postMessage(message);
      return {
        stop: () => {
          if (worker === mine) worker = null;
          mine.terminate();
        },
      };
    }
    let stop = null;
    let stopped = false;
    if (fallbackLoaded === null) {
      fallbackLoaded = loadScript('valutrix-table-wasm.js')
        .then(() => loadScript('valutrix-table.js')).then(() => loadScript('file-worker.js'));
    }
    fallbackLoaded.then(() => { if (!stopped) stop = self.valutrixFileJob(message, onReply); },
                        (e) => onReply({ type: 'error', text: e.message }));
    return { stop: () => { stopped = true; if (stop) stop(); } };
  }

  function stopJob() {
    if (job) job.stop();
    job = null;
  }

  function clearResult() {
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    download.hidden = true;
    download.removeAttribute('href');
    report.hidden = true;
    failures.textContent = '';
    messageList.replaceChildren();
  }

  function setStatus(text) { status.textContent = text; }

  function setBusy(busy) {
    progress.hidden = !busy;
    cancelButton.hidden = !busy;
    convertButton.disabled = busy || columnSelect.options.length === 0;
    for (const control of [fileInput, delimiterSelect, columnSelect, modeSelect,
                           ...document.querySelectorAll('input[name="fileDirection"]')]) {
      control.disabled = busy || (control === columnSelect && columnSelect.options.length === 0);
    }
  }

  // The header's columns into the column list.
  function readHeader() {
    stopJob();
    clearResult();
    columnSelect.replaceChildren();
    convertButton.disabled = true;
    columnSelect.disabled = true;
    if (!file) return;
    setStatus(`Lettura dell'intestazione di ${file.name}…`);
    job = startJob({ type: 'header', file, delimiter: delimiterValue(), conventions: conventions() }, (m) => {
      job = null;
      if (m.type === 'error') { setStatus(`Il file non si legge: ${m.text}`); return; }
      m.columns.forEach((name, i) => {
        const option = document.createElement('option');
        option.value = String(i + 1);
        option.textContent = `${i + 1}: ${name}`;
        columnSelect.appendChild(option);
      });
      // The first column whose name speaks of an amount, else the last.
      const amount = m.columns.findIndex((name) => /lire|euro|prezzo|importo|amount|price/i.test(name));
      columnSelect.selectedIndex = amount >= 0 ? amount : m.columns.length - 1;
      columnSelect.disabled = false;
      convertButton.disabled = false;
      const separator = m.delimiter === 9 ? 'tabulazione' : String.fromCharCode(m.delimiter);
      setStatus(`${file.name}: ${m.columns.length} colonne, separatore ${separator}.`);
    });
  }

  function outputName(name, toEuro) {
    const dot = name.lastIndexOf('.');
    const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, '.csv'];
    return `${stem} in ${toEuro ? 'euro' : 'lire'}${extension}`;
  }

  function convertFile() {
    if (!file || columnSelect.options.length === 0) return;
    stopJob();
    clearResult();
    removeUnheldOutputs();
    const toEuro = direction();
    progress.max = Math.max(file.size, 1);
    progress.value = 0;
    shownPercent = -1;
    setBusy(true);
    setStatus(`Conversione di ${file.name}: 0%`);
    cancelButton.focus();
    job = startJob({ type: 'convert', file, delimiter: delimiterValue(), conventions: conventions(),
                     column: columnSelect.value, toEuro, mode: Number(modeSelect.value) }, (m) => {
      if (m.type === 'progress') {
        progress.value = m.done;
        // The status, which is announced, every tenth; the bar every block.
        const percent = Math.floor((m.done * 10) / Math.max(m.total, 1)) * 10;
        if (percent !== shownPercent) {
          shownPercent = percent;
          setStatus(`Conversione di ${file.name}: ${percent}%`);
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
      download.download = outputName(file.name, toEuro);
      download.textContent = `Scarica ${download.download}`;
      download.hidden = false;
      const count = m.failures;
      let summary = count === 0 ? 'Convertito: ogni importo è convertito.'
        : `Convertito: ${count} ${count === 1 ? 'importo non convertito' : 'importi non convertiti'}, le celle restano vuote nel file.`;
      if (Number(modeSelect.value) === 2) {
        summary += ` ${m.differing} di ${m.compared} importi differiscono tra il risultato della finestra e quello legale.`;
      }
      setStatus(summary);
      if (count > 0) {
        failures.textContent = count > m.messages.length ? `I primi ${m.messages.length} di ${count}:` : 'Gli importi non convertiti:';
        messageList.replaceChildren(...m.messages.map((text) => {
          const item = document.createElement('li');
          item.textContent = text;
          return item;
        }));
        report.hidden = false;
      }
      download.focus();
    });
  }

  // The converted files in the browser's storage for the page that no worker
  // holds any more (their tab closed, their conversion cancelled): removed
  // once the page has loaded and at each conversion. A worker holds a lock
  // on each file it writes or offers (file-worker.js's kOutputFolder and
  // kOutputLock), taken before the file is made and released when the worker
  // ends. So the files are listed before the locks are asked for: a file
  // made after the locks were seen, by this tab's next conversion or
  // another tab's, must not look unheld.
  async function removeUnheldOutputs() {
    // Opened from the disk the page has no such storage, and asking costs
    // a couple of milliseconds.
    if (location.protocol === 'file:' || !navigator.storage || !navigator.storage.getDirectory ||
        !navigator.locks) return;
    try {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('converted');
      const names = [];
      for await (const name of folder.keys()) names.push(name);
      const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
      for (const name of names) {
        if (!held.has(`valutrix-output:${name}`)) await folder.removeEntry(name).catch(() => {});
      }
    } catch (e) {
      // No such folder (nothing converted here yet), or no such storage.
    }
  }
  window.addEventListener('load', () => { setTimeout(removeUnheldOutputs, 0); });

  function cancel() {
    if (!job) return;
    stopJob();
    clearResult();
    setBusy(false);
    setStatus('Conversione annullata: nessun file.');
    convertButton.focus();
  }

  function chooseFile(chosen) {
    file = chosen || null;
    readHeader();
  }

  fileInput.addEventListener('change', () => chooseFile(fileInput.files[0]));
  delimiterSelect.addEventListener('change', readHeader);
  for (const control of [columnSelect, modeSelect, ...document.querySelectorAll('input[name="fileDirection"]')]) {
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

  // F6 and Shift+F6: between the window's button and the area's first control.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F6' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    if (area.contains(document.activeElement)) {
      document.getElementById('btnConverti').focus();
    } else {
      fileInput.focus();
      area.scrollIntoView({ block: 'nearest' });
    }
  });
  setBusy(false);
})();
