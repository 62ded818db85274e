// The site as an installable offline app, served over HTTP on the loopback
// address: the service worker takes control, the page opens and converts
// offline, Chromium finds nothing that stops its installation, the
// manifest's icons load, and a rebuilt site with a changed file replaces the
// old version and its cache. Opened from the disk the page registers no
// worker.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const support = require('./support');

const root = path.resolve(__dirname, '../..');
const siteBuild = path.resolve(process.env.SITE_BUILD || path.join(support.site, '..'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'valutrix-offline-'));

let browser;
test.before(async () => { browser = await support.launch(); });
test.after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The page under control of an activated service worker.
async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  // Polled from here: waitForFunction's evaluation in the page is refused by
  // its Content-Security-Policy once the first look finds no controller.
  await until(() => page.evaluate(() => navigator.serviceWorker.controller !== null));
}
// Waits for `condition` to hold, checking every 100 ms, for 20 s at most.
async function until(condition) {
  for (let i = 0; i < 200; i += 1) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never came true: ${condition}`);
}
const cacheNames = (page) => page.evaluate(() => caches.keys());
const versionOf = (site) => /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];

async function convertsTenThousand(w) {
  await w.lire.fill('10000');
  await w.button.click();
  assert.equal(await w.euro.inputValue(), '5,16');
}

test('served over HTTP: the worker takes control, the page reloads and converts offline', async () => {
  const server = await support.serve(() => support.site);
  try {
    const w = await support.openPage(browser, { locale: 'it-IT' }, server.url);
    await controlled(w.page);
    assert.deepEqual(await cacheNames(w.page), [`valutrix-${versionOf(support.site)}`]);
    await w.context.setOffline(true);
    const before = server.requests.length;
    await w.page.reload();
    await w.page.waitForSelector('html[data-ready="true"]');
    await convertsTenThousand(w);
    assert.equal(server.requests.length, before, 'nothing asked of the server while offline');
    assert.deepEqual(w.problems, []);
    await w.close();
  } finally {
    await server.close();
  }
});

test('no installability errors; the manifest and its icons load', async () => {
  const server = await support.serve(() => support.site);
  const context = await support.launchWithProfile(path.join(work, 'profile'), { locale: 'it-IT' });
  try {
    const page = context.pages()[0] || await context.newPage();
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    await page.goto(server.url);
    await page.waitForSelector('html[data-ready="true"]');
    await controlled(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { url, errors, data } = await cdp.send('Page.getAppManifest');
    assert.equal(url, `${server.url}manifest.webmanifest`);
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'standalone');
    // The name a user looks for; the window inside keeps its own caption.
    assert.deepEqual([manifest.name, manifest.short_name], ['Valutrix', 'Valutrix']);
    assert.equal(manifest.lang, 'it');
    assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'));
    // Each icon as the page's Content-Security-Policy lets it load, at its size.
    for (const icon of manifest.icons) {
      const size = await page.evaluate((src) => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => reject(new Error(`${src} did not load`));
        image.src = src;
      }), icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.close();
  }
});

// The site built again by the build's own script from the page's sources
// with one changed file: its version differs, the next load after the new
// worker took over shows the change, and the old cache is gone.
test('a rebuilt site with a changed file: a new version, its cache only', async () => {
  const sources = path.join(work, 'src');
  fs.mkdirSync(sources);
  for (const f of fs.readdirSync(path.join(root, 'web')).filter((f) => /\.(html|css|js)$/.test(f))) {
    fs.copyFileSync(path.join(root, 'web', f), path.join(sources, f));
  }
  fs.appendFileSync(path.join(sources, 'page.css'), '#form1 { outline-color: rgb(1, 2, 3); }\n');
  const rebuilt = path.join(work, 'site');
  execFileSync('python3', [path.join(root, 'web/make-site.py'), '--out', rebuilt,
    '--icon', path.join(root, 'assets/valutrix.svg'), '--module', path.join(siteBuild, 'web/valutrix-core.js'),
    '--sources', sources], { stdio: 'ignore' });
  const [oldVersion, newVersion] = [versionOf(support.site), versionOf(rebuilt)];
  assert.notEqual(oldVersion, newVersion);

  let served = support.site;
  const server = await support.serve(() => served);
  try {
    const w = await support.openPage(browser, { locale: 'it-IT' }, server.url);
    await controlled(w.page);
    assert.deepEqual(await cacheNames(w.page), [`valutrix-${oldVersion}`]);
    const marker = () => w.page.evaluate(() => getComputedStyle(document.getElementById('form1')).outlineColor);
    const oldMarker = await marker();
    served = rebuilt;
    // This load still comes from the old cache; it finds the new worker.
    await w.page.reload();
    await until(async () => (await cacheNames(w.page)).join() === `valutrix-${newVersion}`);
    assert.equal(await marker(), oldMarker);
    await w.page.reload();
    await w.page.waitForSelector('html[data-ready="true"]');
    assert.equal(await marker(), 'rgb(1, 2, 3)');
    assert.deepEqual(await cacheNames(w.page), [`valutrix-${newVersion}`]);
    await convertsTenThousand(w);
    await w.close();
  } finally {
    await server.close();
  }
});

// The site's scripts are their sources without comments and indentation
// (make-site.py's compact): the same syntax trees, and on code written to
// trip it (comment marks in strings, templates within templates, regular
// expressions against divisions, lines that end without a semicolon).
test('the site\'s scripts parse to the same code as their sources', () => {
  // Debian's acorn, which emscripten itself uses.
  const places = [...(process.env.NODE_PATH || '').split(':').filter(Boolean), '/usr/share/nodejs'];
  const acorn = require(places.map((p) => path.join(p, 'acorn')).find((p) => fs.existsSync(p)));
  const tree = (text) => JSON.stringify(acorn.parse(text, { ecmaVersion: 'latest' }),
                                        (key, value) => (['start', 'end', 'raw'].includes(key) ? undefined : value));
  for (const f of ['interface.js', 'page.js', 'files.js', 'file-worker.js']) {
    const built = fs.readFileSync(path.join(support.site, f), 'utf8');
    assert.equal(tree(built), tree(fs.readFileSync(path.join(root, 'web', f), 'utf8')), f);
    assert.ok(!/^\s*\/\//m.test(built), `${f} keeps a comment line`);
  }
  // Each with the comments' words that must be gone.
  const snippets = [
    ["const a = 'http://x/*y*/' + \"//z\"; // gone\nconst b = a", ['gone']],
    ['const t = `a ${`b ${1 + 2} // c`} /* d */\n  e`;\nconst u = t', []],
    ['let x = 4\n/ 2 / 1; const r = /[/]\\/+/g.test(x) ? x / 2 : /a/i;\nreturn_ = typeof /b/', []],
    ['const f = (n) => { return /^\\d+: /.exec(n) }\n// last\n/* block\n over lines */ f(1)\n[1, 2].map(f)',
      ['last', 'block']],
    ['const o = { a: `${{ b: 1 }.b}` }; if (o) /x/.test(`}`) /* end */', ['end']],
  ];
  const compact = (text) => execFileSync('python3', ['-c',
    'import runpy, sys\n' +
    `site = runpy.run_path(${JSON.stringify(path.join(root, 'web/make-site.py'))})\n` +
    "sys.stdout.write(site['compact'](sys.stdin.read(), True))"], { input: text, encoding: 'utf8' });
  for (const [snippet, gone] of snippets) {
    const out = compact(snippet);
    assert.equal(tree(out), tree(snippet), `${snippet}\n->\n${out}`);
    for (const word of gone) assert.ok(!out.includes(word), `${word} in\n${out}`);
  }
});

test('opened from the disk the page registers no service worker and still converts', async () => {
  const context = await browser.newContext({ locale: 'it-IT' });
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(new URL(r.url()).pathname.split('/').pop()));
  await page.goto(support.pageUrl);
  await page.waitForSelector('html[data-ready="true"]');
  await page.waitForLoadState('load');
  await page.waitForTimeout(200);
  assert.ok(asked.includes('page.js'), asked.join());
  assert.ok(!asked.includes('sw.js'), asked.join());
  await page.fill('#edtLire', '10000');
  await page.click('#btnConverti');
  assert.equal(await page.inputValue('#edtEuro'), '5,16');
  await context.close();
});
