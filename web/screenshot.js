// Takes docs/web.png: the page in headless Chromium under it-IT after
// converting 10000 lire.
//
//   node web/screenshot.js SITE OUTPUT.png
'use strict';
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require(path.join(__dirname, 'node_modules/playwright-core'));

const [site, output] = process.argv.slice(2);
(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const context = await browser.newContext({ locale: 'it-IT', viewport: { width: 800, height: 600 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(path.resolve(site), 'index.html')).href);
  await page.waitForSelector('html[data-ready="true"]');
  await page.fill('#edtLire', '10000');
  await page.click('#btnConverti');
  await page.locator('#form1').screenshot({ path: output });
  await browser.close();
})();
