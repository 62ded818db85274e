const fs = require('fs'); const path = require('path'); const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');
(async () => {
  const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const p = await (await b.newContext({locale:'en-US'})).newPage();
  await p.goto(pathToFileURL(process.argv[2] + '/index.html').href); await p.waitForSelector('html[data-ready="true"]');
  for (const f of process.argv.slice(3)) {
  const texts = fs.readFileSync('/tmp/wb/'+f,'utf8').split('\n'); texts.pop();
  const r = await p.evaluate(async ([texts]) => {
      const out = [];
      for (let pass=0; pass<3; pass++) {
        out.push(window.valutrixConvertTimes(true, texts));
        out.push(await Promise.resolve().then(() => window.valutrixConvertTimes(true, texts)));
        out.push(await new Promise((res) => setTimeout(() => res(window.valutrixConvertTimes(true, texts)), 0)));
      }
      return out.map((x) => (x*1000/texts.length).toFixed(2)).join(' ');
  }, [texts]);
  console.log(f, 'direct / microtask / timer:', r);
  }
  await b.close();
})();
