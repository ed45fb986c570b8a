// The browser against the native benchmarks, in one run side by side:
// spinlat attempts/s (BM_AttemptsDrawnWithPoll) and partibox sweeps/s
// (MonteCarloGas, 1000 atoms, drawn), medians of 5; then the time from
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

function nativeRate(program, filter, counter) {
  const result = spawnSync(path.join(native, program),
                           [`--benchmark_filter=${filter}`, '--benchmark_repetitions=5',
                            '--benchmark_format=json'], {encoding: 'utf8', maxBuffer: 1 << 26});
  if (result.status !== 0) throw new Error(`${program}: ${result.stderr}`);
  const runs = JSON.parse(result.stdout).benchmarks.filter(b => b.run_type === 'iteration');
  return median(runs.map(b => b[counter]));
}

async function browserRates(browser) {
  const server = await web.serve(benchSite);
  const page = await browser.newPage();
  await page.goto(`${server.url}/rates.html`);
  await page.waitForFunction('Module.results.some(r => r.what === "done")', {timeout: 180000});
  const results = await page.evaluate(() => Module.results);
  await page.close();
  await server.close();
  const of = what => median(results.filter(r => r.what === what).map(r => r.value));
  return {spinlat: of('spinlat attempts/s'), partibox: of('partibox sweeps/s')};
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
const spinlatNative = nativeRate('spinlat_bench', 'BM_AttemptsDrawnWithPoll', 'items_per_second');
const partiboxNative = nativeRate('partibox_bench', 'MonteCarloGas/atoms:1000/draw:1', 'sweeps/s');
const rates = await browserRates(browser);
const ready = await readyTimes(browser);
await browser.close();

const line = (what, browserValue, nativeValue) =>
  console.log(`${what}: browser ${browserValue.toPrecision(4)}, native ${nativeValue.toPrecision(4)}, ` +
              `ratio ${(browserValue / nativeValue * 100).toFixed(0)} %`);
line('spinlat attempts/s', rates.spinlat, spinlatNative);
line('partibox sweeps/s (N = 1000)', rates.partibox, partiboxNative);
for (const [program, ms] of Object.entries(ready)) console.log(`${program}: first picture ${ms.toFixed(0)} ms after navigation`);
for (const program of ['partibox', 'spinlat', 'ensembox']) {
  const size = fs.statSync(path.join(web.siteDir, `${program}.wasm`)).size;
  console.log(`${program}.wasm: ${size} bytes`);
}
