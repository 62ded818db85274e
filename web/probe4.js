const fs = require('fs'); const path = require('path'); const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');
(async () => {
  const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const p = await (await b.newContext({locale:'en-US'})).newPage();
  await p.goto(pathToFileURL('/tmp/wb/site-i/index.html').href); await p.waitForSelector('html[data-ready="true"]');
  for (const f of process.argv.slice(2)) {
  const texts = fs.readFileSync('/tmp/wb/'+f,'utf8').split('\n'); texts.pop();
  const r = await p.evaluate(([texts]) => {
      const core = window.__core; const enc = new TextEncoder();
      const pt = core._malloc(2); core.HEAPU8.set([0x2e,0],pt); const sep = core._malloc(1); core.HEAPU8[sep]=0;
      const bufs = texts.map((t) => enc.encode(t)); const out = [];
      for (let pass=0; pass<3; pass++) {
        let s = performance.now();
        for (const b of bufs) { const at = core._vx_input(b.length); core.HEAPU8.set(b, at); core._vx_convert(1, 0x2e, pt, sep, 0); }
        out.push((performance.now()-s)*1000/texts.length);
        s = performance.now(); for (const t of texts) window.__convert(true, t); out.push((performance.now()-s)*1000/texts.length);
        s = performance.now(); window.valutrixConvertTimes(true, texts); out.push((performance.now()-s)*1000/texts.length);
      }
      return out.map((x) => x.toFixed(2)).join(' ');
  }, [texts]);
  console.log(f, 'raw / convert / valutrixConvertTimes:', r);
  }
  await b.close();
})();
