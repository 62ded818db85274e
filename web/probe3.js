const fs = require('fs'); const path = require('path'); const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');
(async () => {
  const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const site = process.argv[2];
  const p = await (await b.newContext({locale:'en-US'})).newPage();
  await p.goto(pathToFileURL(path.join(site, 'index.html')).href); await p.waitForSelector('html[data-ready="true"]');
  for (const f of process.argv.slice(3)) {
  const texts = fs.readFileSync('/tmp/wb/'+f,'utf8').split('\n'); texts.pop();
  const out = [];
  for (let i = 0; i < 4; i++) out.push(await p.evaluate(([t]) => window.valutrixConvertTimes(true, t), [texts]));
  console.log(f, out.map((x) => (x*1000/texts.length).toFixed(2)).join(' '));
  }
  await b.close();
})();
