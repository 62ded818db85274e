// What the page's tests share: the system's Chromium, headless; a fresh page
// of the site ready for input; a static server of a directory on the loopback
// address; axe-core's WCAG 2.1 A and AA rules run in a page.
'use strict';
const path = require('node:path');
const http = require('node:http');
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const site = path.resolve(process.env.SITE || path.join(__dirname, '../../build/web/site'));
const pageUrl = pathToFileURL(path.join(site, 'index.html')).href;
// Where the tests keep what they leave for a reader (screenshots).
const artefacts = path.resolve(process.env.ARTEFACTS || path.join(site, '../test-artefacts'));

const launchOptions = {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
};
const launch = () => chromium.launch(launchOptions);
// A browser with a profile on the disk: Chromium installs no app from the
// off-the-record contexts that launch() gives.
const launchWithProfile = (dir, contextOptions) =>
  chromium.launchPersistentContext(dir, { ...launchOptions, ...contextOptions });

// A fresh page in a new context (options: browser language, viewport, ...),
// opened at `url` and ready for input; console errors and uncaught
// exceptions are collected in `problems`.
async function openPage(browser, contextOptions, url = pageUrl) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  return {
    context,
    page,
    problems,
    lire: page.getByRole('textbox', { name: 'Lire:' }),
    euro: page.getByRole('textbox', { name: 'Euro:' }),
    button: page.getByRole('button', { name: 'Converti !' }),
    close: () => context.close(),
  };
}

const types = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A static server on 127.0.0.1 of the directory `root()` names at each
// request (so that a test can swap the site under it). Resolves to
// { url, requests, close }; `requests` counts the paths asked for.
async function serve(root) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const base = root();
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(pathname);
    const name = path.join(base, path.normalize(pathname === '/' ? '/index.html' : pathname));
    if (!name.startsWith(base + path.sep) || !fs.existsSync(name) || !fs.statSync(name).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                              'Cache-Control': 'no-cache' });
    response.end(fs.readFileSync(name));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// axe-core's violations of the WCAG 2.1 A and AA rules in the page as it is,
// as "rule: target, ..." lines (empty when there are none).
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(page) {
  // Through the DevTools protocol, which the page's Content-Security-Policy
  // does not govern.
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
  })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return violations;
}

module.exports = { site, pageUrl, artefacts, launch, launchWithProfile, openPage, serve, axeViolations };
