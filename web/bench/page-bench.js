// Benchmarks of the page in the system's Chromium, headless:
//   - the size of what the first view loads (the page, its style, its
//     scripts and the WebAssembly in one of them) and of the whole site;
//   - the time from navigation to ready for input, opened from the disk in a
//     fresh browser context each time, beside the same time for a bare page
//     with the same controls and style and one deferred script instead of the
//     page's (what such a page costs in this browser), the two loaded in
//     turns;
//   - the time of the first conversion after a load (a click 100 ms after
//     ready, as soon as a user could) beside the next ones;
//   - the time of one conversion in the page, over the amount texts of two
//     files (one per line, decimal mark '.', so the page runs under en-US):
//     all texts, those that convert and those that fail, each beside the
//     same binding compiled natively on the software model of the extended
//     format (bench/binding_bench.cpp), measured in the same run: the native
//     passes before and after the page's, and each side's fastest pass. The
//     machines this runs on are shared, and their speed drifts by up to half
//     within a minute; another program's load only ever adds time, so the
//     fastest pass is the one nearest each side's own cost. The page runs in
//     three fresh browsers, one after the other: a browser keeps to the
//     processor it starts on, and on a shared machine some are busier than
//     others (a fifth and more between the fastest passes of two starts), so
//     the page's figure is the middle start's fastest pass, with every
//     start's beside it.
//
//   node web/bench/page-bench.js SITE LIRE_TEXTS EURO_TEXTS BINDING_BENCH [LOADS]
//
// The conversions run in a browser that no debugger is attached to, inside
// a click listener as the button's do. With the DevTools protocol attached
// (as playwright attaches it) Chromium records a stack trace for every
// exception thrown, which in the core is every failed conversion, and that
// would be measured instead of the page.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require(path.join(__dirname, '../node_modules/playwright-core'));

const [siteArg, lireFile, euroFile, bindingBench, loadsText = '20'] = process.argv.slice(2);
if (!siteArg || !lireFile || !euroFile || !bindingBench) {
  process.stderr.write('usage: page-bench.js SITE LIRE_TEXTS EURO_TEXTS BINDING_BENCH [LOADS]\n');
  process.exit(2);
}
const site = path.resolve(siteArg);
const loads = Number(loadsText);
// Fresh browsers, one after the other, in which the page's conversions run.
const pageRuns = 3;
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const browserArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync', '--no-first-run'];
const median = (values) => { const v = [...values].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const lines = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((t, i, all) => i < all.length - 1 || t !== '');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'valutrix-page-bench-'));

// Milliseconds from navigation to the 'valutrix-ready' mark of each page,
// `loads` times, the pages taking turns, so that both meet the machine's
// drifting speed alike: with all the loads of the bare page before all of
// the page's, three runs of one build gave ratios of 1.34, 1.43 and 1.52;
// taking turns, five runs gave 1.27 to 1.39.
async function readyTimes(browser, urls) {
  const times = urls.map(() => []);
  for (let i = 0; i < loads; i += 1) {
    for (const [k, url] of urls.entries()) {
      const context = await browser.newContext({ locale: 'en-US' });
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForSelector('html[data-ready="true"]');
      times[k].push(await page.evaluate(() => performance.getEntriesByName('valutrix-ready')[0].startTime));
      await context.close();
    }
  }
  return times;
}

// The texts of each direction, all of them and split by whether the core
// converts them, as the page under en-US does.
async function corpora() {
  const base64 = /'([A-Za-z0-9+/=]+)'/.exec(fs.readFileSync(path.join(site, 'valutrix-core-wasm.js'), 'ascii'))[1];
  const core = await require(path.join(site, 'valutrix-core.js'))({ wasmBinary: Buffer.from(base64, 'base64') });
  core.HEAPU8.set(Buffer.from('.,'), core._vx_input(2));
  core._vx_set_conventions(1, 1, 1);
  const converts = (toEuro, text) => {
    const bytes = Buffer.from(text, 'utf8');
    core.HEAPU8.set(bytes, core._vx_input(bytes.length));
    return core.HEAPU8[core._vx_convert(bytes.length, toEuro ? 1 : 0)] === 0x3d;
  };
  const sets = [];
  for (const [direction, toEuro, file] of [['lire to euro', true, lireFile], ['euro to lire', false, euroFile]]) {
    const all = lines(file);
    const converted = [];
    const failed = [];
    for (const t of all) (converts(toEuro, t) ? converted : failed).push(t);
    for (const [kind, texts] of [['all', all], ['converted', converted], ['failed', failed]]) {
      if (texts.length === 0) continue;
      const name = `${toEuro ? 'lire' : 'euro'}_${kind}`;
      const file = path.join(work, `${name}.txt`);
      fs.writeFileSync(file, texts.join('\n') + '\n');
      sets.push({ name, direction, kind, toEuro, texts, file });
    }
  }
  return sets;
}

// Microseconds per text in the page, for each set: the fastest and the
// median of five passes after one pass of warm-up, each pass inside a click
// listener, as "fastest,median".
async function pageTimes(sets, run) {
  const benchSite = path.join(work, `site-${run}`);
  fs.mkdirSync(benchSite);
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(benchSite, f));
  const data = Object.fromEntries(sets.map((s) => [s.name, { toEuro: s.toEuro, texts: s.texts }]));
  fs.writeFileSync(path.join(benchSite, 'bench-texts.js'), `window.benchTexts = ${JSON.stringify(data)};\n`);
  fs.writeFileSync(path.join(benchSite, 'bench.js'), `'use strict';
(function waitForReady() {
  if (document.documentElement.dataset.ready !== 'true') { setTimeout(waitForReady, 10); return; }
  const names = Object.keys(window.benchTexts);
  const results = [];
  const probe = document.createElement('span');
  let job = null;
  probe.addEventListener('click', () => job());
  const inClick = (f) => new Promise((resolve) => setTimeout(() => { job = () => resolve(f()); probe.click(); }, 0));
  (async () => {
    for (const name of names) {
      const { toEuro, texts } = window.benchTexts[name];
      await inClick(() => window.valutrixConvertTimes(toEuro, texts));
      const passes = [];
      for (let i = 0; i < 5; i += 1) passes.push(await inClick(() => window.valutrixConvertTimes(toEuro, texts)));
      passes.sort((a, b) => a - b);
      results.push(name + '=' + (passes[0] * 1000 / texts.length).toFixed(4) + ',' +
                   (passes[2] * 1000 / texts.length).toFixed(4));
    }
    console.log('VALUTRIX-BENCH language=' + navigator.language + ' ' + results.join(' '));
  })();
})();
`);
  const index = path.join(benchSite, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  const scripts = '<script src="page.js" defer></script>';
  if (!html.includes(scripts)) throw new Error('page-bench: index.html does not load page.js as expected');
  fs.writeFileSync(index, html.replace(scripts,
    `${scripts}\n<script src="bench-texts.js" defer></script>\n<script src="bench.js" defer></script>`));

  const browser = spawn(chromiumPath, [...browserArgs, '--headless', '--lang=en-US', '--enable-logging=stderr',
    '--v=0', `--user-data-dir=${path.join(work, `profile-${run}`)}`, pathToFileURL(index).href],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  const line = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('page-bench: no result from the page in 10 minutes')), 600000);
    browser.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /VALUTRIX-BENCH ([^"]*)"/.exec(seen);
      if (found) { clearTimeout(timer); resolve(found[1]); }
    });
    browser.on('exit', () => reject(new Error('page-bench: the browser ended before the page gave a result')));
  });
  browser.kill();
  const fields = Object.fromEntries(line.trim().split(' ').map((f) => f.split('=')));
  if (fields.language !== 'en-US') throw new Error(`page-bench: the page ran under ${fields.language}, not en-US`);
  return fields;
}

// Microseconds per text natively, for each set, from the binding benchmark:
// every repetition's time, in a list per set.
function nativeTimes(sets) {
  const out = path.join(work, 'native.json');
  execFileSync(bindingBench, ['--benchmark_repetitions=5', `--benchmark_out=${out}`,
    '--benchmark_out_format=json',
    ...sets.map((s) => `${s.name}=${s.toEuro ? 'to-euro' : 'to-lire'}:${s.file}`)], { stdio: 'ignore' });
  const runs = JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks.filter((b) => b.run_type === 'iteration');
  const scale = { ms: 1e3, us: 1, ns: 1e-3 };
  const times = {};
  for (const b of runs) (times[b.run_name] ??= []).push(b.real_time * scale[b.time_unit] / b.texts);
  return times;
}

// Milliseconds of the button's click handler converting 10000 lire: the first
// time in a fresh page 100 ms after it is ready, then twice more; `loads` pages.
// With `captionFirst`, a click on the lire caption comes before them: the
// first click of any kind in a page costs the browser more than the later
// ones, whatever its handler does, and this tells the two apart.
async function firstConversionTimes(browser, url, captionFirst) {
  const first = [];
  const later = [];
  const caption = [];
  for (let i = 0; i < loads; i += 1) {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    const times = await page.evaluate((withCaption) => new Promise((resolve) => setTimeout(() => {
      const lire = document.getElementById('edtLire');
      const button = document.getElementById('btnConverti');
      const clicks = [];
      if (withCaption) {
        const start = performance.now();
        document.getElementById('Label1').click();
        clicks.push(performance.now() - start);
      }
      for (const text of ['10000', '20000', '30000']) {
        lire.value = text;
        lire.dispatchEvent(new Event('input'));
        const start = performance.now();
        button.click();
        clicks.push(performance.now() - start);
      }
      resolve(clicks);
    }, 100)), captionFirst);
    if (captionFirst) caption.push(times.shift());
    first.push(times[0]);
    later.push(...times.slice(1));
    await context.close();
  }
  return { first, later, caption };
}

(async () => {
  const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile());
  const size = (f) => fs.statSync(path.join(site, f)).size;
  const bytes = files.reduce((sum, f) => sum + size(f), 0);
  // What index.html loads itself: its style sheet and scripts (the manifest
  // and the icons come later, when the browser wants them).
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const loaded = ['index.html', ...[...html.matchAll(/<(?:script src|link rel="stylesheet" href)="([^"]+)"/g)].map((m) => m[1])];
  const firstView = loaded.reduce((sum, f) => sum + size(f), 0);
  const kib = (n) => `${n} bytes (${(n / 1024).toFixed(1)} KiB)`;
  console.log(`first view: ${loaded.join(' ')}: ${kib(firstView)}, at most 160 KiB`);
  console.log(`whole site: ${files.length} files, ${kib(bytes)}, at most 300 KiB`);

  // The bare page: the same markup, style and icons, one script that only
  // marks ready instead of the page's.
  const bare = path.join(work, 'bare');
  fs.mkdirSync(bare);
  for (const f of files) fs.copyFileSync(path.join(site, f), path.join(bare, f));
  const scripts = /(<script src="[^"]+" defer><\/script>\n)+/;
  if (!scripts.test(html)) throw new Error('page-bench: index.html does not load its scripts as expected');
  fs.writeFileSync(path.join(bare, 'index.html'), html.replace(scripts, '<script src="bare.js" defer></script>\n'));
  fs.writeFileSync(path.join(bare, 'bare.js'), "setTimeout(() => { performance.mark('valutrix-ready'); " +
    "document.documentElement.dataset.ready = 'true'; }, 0);\n");
  const browser = await chromium.launch({ executablePath: chromiumPath, args: browserArgs });
  const [floor, ready] = await readyTimes(browser, [pathToFileURL(path.join(bare, 'index.html')).href,
                                                    pathToFileURL(path.join(site, 'index.html')).href]);
  const clicks = await firstConversionTimes(browser, pathToFileURL(path.join(site, 'index.html')).href, false);
  const afterCaption = await firstConversionTimes(browser, pathToFileURL(path.join(site, 'index.html')).href, true);
  await browser.close();
  // The first load after the browser started finds its caches cold.
  const summary = (times) => `median ${median(times).toFixed(1)} ms, first ${times[0].toFixed(1)} ms, ` +
                             `max of the others ${Math.max(...times.slice(1)).toFixed(1)} ms`;
  console.log(`ready for input after navigation, ${loads} loads: ${summary(ready)}; ` +
              `a bare page: ${summary(floor)}; ratio of the medians ${(median(ready) / median(floor)).toFixed(2)}, ` +
              'at most 1.5');
  const spread = (times) => `median ${median(times).toFixed(2)} ms (max ${Math.max(...times).toFixed(2)})`;
  console.log(`the button's click handler, 10000 lire, ${loads} loads: as the first click after a load ` +
              `${spread(clicks.first)}; the next ones ${spread(clicks.later)}; after a first click on a caption ` +
              `(${spread(afterCaption.caption)}) ${spread(afterCaption.first)}`);

  const sets = await corpora();
  const before = nativeTimes(sets);
  const pages = [];
  for (let run = 0; run < pageRuns; run += 1) pages.push(await pageTimes(sets, run));
  const after = nativeTimes(sets);
  console.log(`a conversion, microseconds per text, the fastest pass (page: of 5 passes in each of ${pageRuns} ` +
              'browser starts, the middle start; native: of 5 repetitions before the page and 5 after); ' +
              'the medians in brackets; every start\'s fastest pass after "starts"');
  for (const s of sets) {
    const runs = pages.map((page) => page[s.name].split(',').map(Number));
    const fastest = median(runs.map((r) => r[0]));
    const middle = median(runs.map((r) => r[1]));
    const native = [...before[s.name], ...after[s.name]];
    const nativeFastest = Math.min(...native);
    console.log(`  ${s.direction}, ${s.kind} (${s.texts.length} texts): page ${fastest.toFixed(3)} ` +
                `(${middle.toFixed(3)}), native soft ${nativeFastest.toFixed(3)} (${median(native).toFixed(3)}), ` +
                `ratio ${(fastest / nativeFastest).toFixed(2)} (${(middle / median(native)).toFixed(2)}), at most 2; ` +
                `starts ${runs.map((r) => r[0].toFixed(3)).join(' ')}`);
  }
  fs.rmSync(work, { recursive: true, force: true });
})().catch((e) => {
  fs.rmSync(work, { recursive: true, force: true });
  console.error(e.message);
  process.exit(1);
});
