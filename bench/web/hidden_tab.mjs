// The paced rate in a visible tab and in a hidden one, whose timers Chromium
// slows to about one a second: polls a second at spinlat's own pace on its
// default lattice (32 a frame, 1920 a second), medians of 15 one-second
// readings each. Chromium's own throttling is left on here (the tests turn it off).
//
//   scripts/build-web && cd tests/web && npm ci && node ../../bench/web/hidden_tab.mjs
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import * as web from '../../tests/web/lib.mjs';
import {withPort} from '../../tests/web/ranges.mjs';

// The tests' puppeteer-core (tests/web/node_modules).
const puppeteer = createRequire(new URL('../../tests/web/package.json', import.meta.url))('puppeteer-core');
const benchSite = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/web/bench-site');

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = seconds => new Promise(done => setTimeout(done, seconds * 1000));

// The readings that came in during the next `seconds`.
async function readings(page, seconds) {
  const before = await page.evaluate(() => Module.results.length);
  await sleep(seconds);
  return page.evaluate(from => Module.results.slice(from).map(r => r.value), before);
}

const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await withPort(port => puppeteer.launch({
  executablePath: web.chromiumPath(), headless: true, args: [...args, `--remote-debugging-port=${port}`],
  ignoreDefaultArgs: ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                      '--disable-backgrounding-occluded-windows'],
}));
const server = await web.serve(benchSite);
const page = await browser.newPage();
await page.goto(`${server.url}/rates.html?runs=paced`);
await page.waitForFunction('window.Module && Module.results.length > 2', {timeout: 30000});
const visible = await readings(page, 16);
const other = await browser.newPage();
await other.goto('about:blank');
await other.bringToFront();
await sleep(3);  // the throttling sets in
const state = await page.evaluate(() => document.visibilityState);
const hidden = await readings(page, 30);
console.log(JSON.stringify({
  wanted: 1920, visible: median(visible), hiddenState: state, hidden: median(hidden),
  hiddenReadings: hidden.length,
}));
await browser.close();
await server.close();
