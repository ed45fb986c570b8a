// The browser against the native benchmarks, side by side in 5 rounds (a
// native run, then a browser run, so that the machine's load hits both):
// spinlat attempts/s (BM_AttemptsDrawnWithPoll), partibox sweeps/s
// (MonteCarloGas, 1000 atoms, drawn) and ensembox sweeps/s (BM_Sweep, the
// canonical, isobaric and Gibbs runs, drawn), and the kernels alone: spinlat
// undrawn (BM_UndrawnProgram) and ensembox's pair scan (BM_PairScan); medians
// of the rounds' ratios (ROUNDS=N in the environment for another count). Then the time from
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

const kRounds = Number(process.env.ROUNDS || 5);
// ensembox's runs: the rate page's names and the native BM_Sweep arguments.
const kEnsembles = [
  {key: 'ensemboxCanonical', name: 'canonical', filter: 'BM_Sweep/ensemble:0/view:1'},
  {key: 'ensemboxIsobaric', name: 'isobaric', filter: 'BM_Sweep/ensemble:1/view:1'},
  {key: 'ensemboxGibbs', name: 'Gibbs', filter: 'BM_Sweep/ensemble:3/view:1'},
];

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
  if (!results.some(r => r.what === 'ensembox scans same bits' && r.value === 1))
    throw new Error('the browser\'s ensembox scans differ from the scalar ones');
  const rates = {spinlat: of('spinlat attempts/s'), partibox: of('partibox sweeps/s')};
  for (const e of kEnsembles) rates[e.key] = of(`ensembox ${e.name} sweeps/s`);
  rates.spinlatUndrawn = of('spinlat undrawn attempts/s');
  rates.pairScan = 1 / of('ensembox ns/pair');  // pairs a ns, so that the ratio reads as the others
  return rates;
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
const rounds = {spinlat: [], partibox: []};
for (const e of kEnsembles) rounds[e.key] = [];
rounds.spinlatUndrawn = [];
rounds.pairScan = [];
for (let round = 0; round < kRounds; ++round) {
  const spinlat = nativeRate('spinlat_bench', 'BM_AttemptsDrawnWithPoll', 'items_per_second');
  const partibox = nativeRate('partibox_bench', 'MonteCarloGas/atoms:1000/draw:1', 'sweeps/s');
  const rates = await browserRates(benchPage, benchServer.url);
  console.error(`round ${round + 1}: native ${spinlat.toPrecision(4)} / ${partibox.toPrecision(4)}, ` +
                `browser ${rates.spinlat.toPrecision(4)} / ${rates.partibox.toPrecision(4)}`);
  rounds.spinlat.push({native: spinlat, browser: rates.spinlat});
  rounds.partibox.push({native: partibox, browser: rates.partibox});
  rounds.spinlatUndrawn.push({native: nativeRate('spinlat_bench', 'BM_UndrawnProgram', 'items_per_second'),
                              browser: rates.spinlatUndrawn});
  rounds.pairScan.push({native: 1 / nativeRate('ensembox_bench', 'BM_PairScan/potential:1/', 'ns/pair'),
                        browser: rates.pairScan});
  for (const e of kEnsembles) {
    const native = nativeRate('ensembox_bench', `${e.filter}/`, 'sweeps/s');
    console.error(`  ensembox ${e.name}: native ${native.toPrecision(4)}, browser ${rates[e.key].toPrecision(4)}`);
    rounds[e.key].push({native, browser: rates[e.key]});
  }
}
await benchPage.close();
benchServer.close();
const ready = await readyTimes(browser);
await browser.close();

const reported = [['spinlat attempts/s', rounds.spinlat], ['partibox sweeps/s (N = 1000)', rounds.partibox],
                  ...kEnsembles.map(e => [`ensembox ${e.name} sweeps/s (N = 300)`, rounds[e.key]]),
                  ['spinlat undrawn attempts/s', rounds.spinlatUndrawn],
                  ['ensembox pair scan, pairs a ns', rounds.pairScan]];
for (const [what, list] of reported) {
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
