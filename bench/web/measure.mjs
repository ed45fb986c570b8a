// The browser engines against the native benchmarks, side by side in 5 rounds
// (a native run, then a run in each engine, so that the machine's load hits
// all): spinlat attempts/s (BM_AttemptsDrawnWithPoll), partibox sweeps/s
// (MonteCarloGas, 1000 atoms, drawn) and partibox MD steps/s of that gas
// against the native run on one thread (DynamicsThreads, 1000 atoms, drawn),
// ensembox sweeps/s (BM_Sweep, the canonical, isobaric and Gibbs runs, drawn),
// and the kernels alone: spinlat undrawn (BM_UndrawnProgram) and ensembox's
// pair scan (BM_PairScan); medians of the rounds' ratios to native and to
// Chromium (ROUNDS=N in the environment for another count). Then, in each
// engine, the time from navigation to the first picture of each page (ready to
// type), median of 5 loads, and the sizes of the .wasm files.
// ENGINES=chromium,firefox,webkit (the default) picks them; ONLY=spinlat,partibox,md,ensembox
// (the default: all) picks the workloads, and READY=0 leaves out the page loads.
//
//   scripts/build-web && scripts/build -DBUILD_BENCHMARKS=ON
//   cd tests/web && npm ci && node ../../bench/web/measure.mjs
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import * as engines from '../../tests/web/engines.mjs';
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
const kGroups = {spinlat: ['spinlat', 'spinlatUndrawn'], partibox: ['partibox'], md: ['partiboxMd'],
                 ensembox: ['pairScan', ...kEnsembles.map(e => e.key)]};
const only = process.env.ONLY || '';
const groups = (only || Object.keys(kGroups).join(',')).split(',').filter(Boolean);
for (const group of groups) if (!kGroups[group]) throw new Error(`ONLY: no workload group ${group}`);
const measured = key => groups.some(group => kGroups[group].includes(key));
const chosen = (process.env.ENGINES || engines.kEngines.join(',')).split(',').filter(Boolean);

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
  await page.goto(`${url}/rates.html?runs=1&only=${groups.join(',')}`);
  await page.waitForFunction('Module.results.some(r => r.what === "done")', {timeout: 180000, polling: 500});
  const results = await page.evaluate(() => Module.results);
  console.error(`browser run: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  const of = what => median(results.filter(r => r.what === what).map(r => r.value));
  if (measured('pairScan') && !results.some(r => r.what === 'ensembox scans same bits' && r.value === 1))
    throw new Error('the browser\'s ensembox scans differ from the scalar ones');
  const rates = {spinlat: of('spinlat attempts/s'), partibox: of('partibox sweeps/s'),
                 partiboxMd: of('partibox MD steps/s')};
  for (const e of kEnsembles) rates[e.key] = of(`ensembox ${e.name} sweeps/s`);
  rates.spinlatUndrawn = of('spinlat undrawn attempts/s');
  rates.pairScan = 1 / of('ensembox ns/pair');  // pairs a ns, so that the ratio reads as the others
  for (const key of Object.keys(rates)) if (!measured(key)) delete rates[key];
  return rates;
}

async function readyTimes(engine) {
  const server = await web.serve();
  const times = {};
  for (const program of ['partibox', 'spinlat', 'ensembox']) {
    const samples = [];
    for (let i = 0; i < 5; ++i) {
      const page = await engines.openProgram(engine, server.url, program);
      samples.push(await page.evaluate(() => Module.webFirstPresent));
      await page.close();
    }
    times[program] = median(samples);
  }
  server.close();
  return times;
}

const running = [];
for (const name of chosen) running.push(await engines.launchEngine(name));
const benchServer = await web.serve(benchSite);
const benchPages = await Promise.all(running.map(engine => engine.newPage()));
const rounds = [];  // per round: {native: rates, engine name: rates}, rates {spinlat, partibox, partiboxMd}
for (let round = 0; round < kRounds; ++round) {
  const nativeRuns = {
    spinlat: () => nativeRate('spinlat_bench', 'BM_AttemptsDrawnWithPoll', 'items_per_second'),
    partibox: () => nativeRate('partibox_bench', 'MonteCarloGas/atoms:1000/draw:1', 'sweeps/s'),
    partiboxMd: () => nativeRate('partibox_bench', 'DynamicsThreads/atoms:1000/threads:1/draw:1', 'steps/s'),
    spinlatUndrawn: () => nativeRate('spinlat_bench', 'BM_UndrawnProgram', 'items_per_second'),
    pairScan: () => 1 / nativeRate('ensembox_bench', 'BM_PairScan/potential:1/', 'ns/pair'),
  };
  for (const e of kEnsembles) nativeRuns[e.key] = () => nativeRate('ensembox_bench', `${e.filter}/`, 'sweeps/s');
  const rates = {native: {}};
  for (const [key, run] of Object.entries(nativeRuns)) if (measured(key)) rates.native[key] = run();
  for (const [i, engine] of running.entries()) rates[engine.name] = await browserRates(benchPages[i], benchServer.url);
  console.error(`round ${round + 1}: ` + Object.entries(rates).map(([name, r]) =>
      `${name} ${Object.values(r).map(v => v.toPrecision(4)).join(' / ')}`).join(', '));
  rounds.push(rates);
}
for (const page of benchPages) await page.close();
benchServer.close();  // open keep-alive connections would hold it up
const ready = {};
if (process.env.READY !== '0') {
  for (const engine of running) ready[engine.name] = await readyTimes(engine);
}
const versions = running.map(engine => `${engine.name}: ${engine.version}`);
for (const engine of running) await engine.close();

console.log(versions.join('; '));
const reported = [['spinlat attempts/s', 'spinlat'], ['partibox sweeps/s (N = 1000)', 'partibox'],
                  ['partibox MD steps/s (N = 1000, one thread)', 'partiboxMd'],
                  ...kEnsembles.map(e => [`ensembox ${e.name} sweeps/s (N = 300)`, e.key]),
                  ['spinlat undrawn attempts/s', 'spinlatUndrawn'], ['ensembox pair scan, pairs a ns', 'pairScan']];
for (const [what, key] of reported.filter(([, key]) => measured(key))) {
  console.log(`${what}: native ${median(rounds.map(r => r.native[key])).toPrecision(4)} (median)`);
  for (const name of chosen) {
    const ratios = rounds.map(r => r[name][key] / r.native[key] * 100);
    let line = `  ${name} ${median(rounds.map(r => r[name][key])).toPrecision(4)}, ` +
               `ratio to native median ${median(ratios).toFixed(0)} % (rounds: ${ratios.map(r => r.toFixed(0)).join(' ')})`;
    if (name !== 'chromium' && chosen.includes('chromium')) {
      line += `, to chromium ${median(rounds.map(r => r[name][key] / r.chromium[key] * 100)).toFixed(0)} %`;
    }
    console.log(line);
  }
}
for (const [name, times] of Object.entries(ready)) {
  console.log(`${name}: first picture ` + Object.entries(times).map(([program, ms]) =>
      `${program} ${ms.toFixed(0)} ms`).join(', ') + ' after navigation');
}
for (const program of ['partibox', 'spinlat', 'ensembox']) {
  const size = fs.statSync(path.join(web.siteDir, `${program}.wasm`)).size;
  console.log(`${program}.wasm: ${size} bytes`);
}
