// Benchmarks of the page in the system's Chromium, headless: the size of the
// site, the time from navigation to ready for input (opened from the disk, a
// fresh browser context each time), and the time of one conversion in the
// page over the amount texts of a file, one per line.
//
//   node web/bench/page-bench.js SITE LIRE_TEXTS EURO_TEXTS [ROUNDS]
//
// The texts are read with the full stop as decimal mark (an en-US page).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require(path.join(__dirname, '../node_modules/playwright-core'));

const [site, lireFile, euroFile, roundsText = '20'] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (values) => { const v = [...values].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const lines = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((t, i, all) => i < all.length - 1 || t !== '');

(async () => {
  const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile());
  const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
  console.log(`site: ${files.length} files, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB)`);

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const url = pathToFileURL(path.join(path.resolve(site), 'index.html')).href;
  const ready = [];
  for (let i = 0; i < rounds; i += 1) {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    ready.push(await page.evaluate(() => performance.getEntriesByName('valutrix-ready')[0].startTime));
    await context.close();
  }
  console.log(`ready for input after navigation: median ${median(ready).toFixed(1)} ms, ` +
              `max ${Math.max(...ready).toFixed(1)} ms over ${rounds} loads`);

  const context = await browser.newContext({ locale: 'en-US' });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  for (const [name, toEuro, file] of [['lire to euro', true, lireFile], ['euro to lire', false, euroFile]]) {
    const texts = lines(file);
    await page.evaluate(([e, t]) => window.valutrixConvertTimes(e, t), [toEuro, texts.slice(0, 10000)]);
    const times = [];
    for (let i = 0; i < 5; i += 1) {
      times.push(await page.evaluate(([e, t]) => window.valutrixConvertTimes(e, t), [toEuro, texts]));
    }
    console.log(`in the page, ${name}: ${(median(times) * 1000 / texts.length).toFixed(3)} us per text ` +
                `(median of 5 passes over ${texts.length} texts)`);
  }
  await browser.close();
})();
