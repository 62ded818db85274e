// Takes docs/web-files.png: the page's file area in headless Chromium under
// it-IT, served on the loopback address, after converting a small price
// list with one amount that does not convert.
//
//   node web/screenshot-files.js SITE OUTPUT.png
'use strict';
const path = require('node:path');
const support = require('./tests/support');

const [site, output] = process.argv.slice(2);
const list = 'Articolo;Prezzo (lire)\r\n"Pane; 1 kg";3500\r\nLatte;1800\r\nVino;dodicimila\r\n';
(async () => {
  const server = await support.serve(() => path.resolve(site));
  const browser = await support.launch();
  const context = await browser.newContext({ locale: 'it-IT', viewport: { width: 800, height: 600 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-ready="true"]');
  await page.locator('#fileInput').setInputFiles({ name: 'listino.csv', mimeType: 'text/csv', buffer: Buffer.from(list) });
  await page.locator('#fileColumn option').first().waitFor({ state: 'attached' });
  await page.locator('#fileConvert').click();
  await page.locator('#fileDownload').waitFor({ state: 'visible' });
  await page.locator('#files').screenshot({ path: output });
  await browser.close();
  await server.close();
})();
