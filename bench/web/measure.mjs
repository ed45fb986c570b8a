// The browser against the native benchmarks, side by side in 5 rounds (a
// native run, then a browser run, so that the machine's load hits both):
// spinlat attempts/s (BM_AttemptsDrawnWithPoll) and partibox sweeps/s
// (MonteCarloGas, 1000 atoms, drawn); partibox MD steps/s of that gas against
// the native run on one thread (DynamicsThreads, 1000 atoms, drawn); medians
// of the rounds' ratios. Then the time from
// navigation to the first picture of each page (ready to type), median of 5
// loads, and the sizes of the .wasm files.
//
//   scripts/build-web && BUILD_KIND=release scripts/build
//   cd tests/web && npm ci && node ../../bench/web/measure.mjs
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import * as web from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const native = process.env.NATIVE_BENCH || path.join(root, 'build/release/bench');
const benchSite = path.join(root, 'build/web/bench-site');

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const kRounds = 5;

function nativeRate(program, filter, counter) {
  const result = spawnSync(path.join(native, program),
                           [`--benchmark_filter=${filter}`, '--benchmark_format=json'],
                           {encoding: 'utf8', maxBuffer: 1 << 26});
  if (result.status !== 0) throw new Error(`${program}: ${result.stderr}`);
  const runs = JSON.parse(result.stdout).benchmarks.filter(b => b.run_type === 'iteration');
  return median(runs.map(b => b[counter]));
}

async function browserRates(page, url) {
  const started = Date.now();
  await page.goto(`${url}/rates.html?runs=1`);
  await page.waitForFunction('Module.results.some(r => r.what === "done")', {timeout: 180000, polling: 500});
  const results = await page.evaluate(() => Module.results);
  console.error(`browser run: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  const of = what => median(results.filter(r => r.what === what).map(r => r.value));
  return {spinlat: of('spinlat attempts/s'), partibox: of('partibox sweeps/s'), partiboxMd: of('partibox MD steps/s')};
}

async function readyTimes(browser) {
  const server = await web.serve();
  const times = {};
  for (const program of ['partibox', 'spinlat', 'ensembox']) {
    const samples = [];
    for (let i = 0; i < 5; ++i) {
      const page = await browser.newPage();
      await page.goto(`${server.url}/${program}.html`);
      await page.waitForFunction('window.Module && Module.webPresents > 0', {timeout: 15000});
      samples.push(await page.evaluate(() => Module.webFirstPresent));
      await page.close();
    }
    times[program] = median(samples);
  }
  await server.close();
  return times;
}

const browser = await web.launch();
const benchServer = await web.serve(benchSite);
const benchPage = await browser.newPage();
const rounds = {spinlat: [], partibox: [], partiboxMd: []};
for (let round = 0; round < kRounds; ++round) {
  const spinlat = nativeRate('spinlat_bench', 'BM_AttemptsDrawnWithPoll', 'items_per_second');
  const partibox = nativeRate('partibox_bench', 'MonteCarloGas/atoms:1000/draw:1', 'sweeps/s');
  const rates = await browserRates(benchPage, benchServer.url);
  console.error(`round ${round + 1}: native ${spinlat.toPrecision(4)} / ${partibox.toPrecision(4)}, ` +
                `browser ${rates.spinlat.toPrecision(4)} / ${rates.partibox.toPrecision(4)}`);
  rounds.spinlat.push({native: spinlat, browser: rates.spinlat});
  rounds.partibox.push({native: partibox, browser: rates.partibox});
  const partiboxMd = nativeRate('partibox_bench', 'DynamicsThreads/atoms:1000/threads:1/draw:1', 'steps/s');
  console.error(`round ${round + 1}: partibox MD native ${partiboxMd.toPrecision(4)}, browser ${rates.partiboxMd.toPrecision(4)}`);
  rounds.partiboxMd.push({native: partiboxMd, browser: rates.partiboxMd});
}
await benchPage.close();
benchServer.close();
const ready = await readyTimes(browser);
await browser.close();

for (const [what, list] of [['spinlat attempts/s', rounds.spinlat], ['partibox sweeps/s (N = 1000)', rounds.partibox],
                            ['partibox MD steps/s (N = 1000, one thread)', rounds.partiboxMd]]) {
  const ratios = list.map(r => r.browser / r.native * 100);
  console.log(`${what}: browser ${median(list.map(r => r.browser)).toPrecision(4)}, ` +
              `native ${median(list.map(r => r.native)).toPrecision(4)} (medians); ` +
              `ratio median ${median(ratios).toFixed(0)} % (rounds: ${ratios.map(r => r.toFixed(0)).join(' ')})`);
}
for (const [program, ms] of Object.entries(ready)) console.log(`${program}: first picture ${ms.toFixed(0)} ms after navigation`);
for (const program of ['partibox', 'spinlat', 'ensembox']) {
  const size = fs.statSync(path.join(web.siteDir, `${program}.wasm`)).size;
  console.log(`${program}.wasm: ${size} bytes`);
}
