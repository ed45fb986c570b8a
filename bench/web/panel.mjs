// The cost of the live panel at full speed: the program's own rate on its
// page while the panel takes the log's rows (numbers and charts redrawn) and
// while it does not, in alternating windows of one run, so that the machine's
// load and the browser's compiled code are the same for both. The rows reach
// the page in both (they do whether or not anything shows them); the rate
// comes from them. Per page: the ratio of the medians of the windows; over
// the pages, the median. spinlat: sweeps per second on 81 x 81 spins (all
// answers at their defaults); ensembox: iterations per second of two disks in
// a box (its four charts). partibox makes a row per sampling interval (1 s by
// default), which the panel cannot slow down.
//
//   scripts/build-web
//   cd tests/web && npm ci && node ../../bench/web/panel.mjs [PAGES]
import * as web from '../../tests/web/lib.mjs';

const kPages = Number(process.argv[2] || 3);
const kWarmUpMs = 4000;  // the browser's optimised code takes over, the thinning settles
const kWindowMs = 2000;
const kWindows = 8;      // of each kind, per page
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Per program: what starts the run, and the progress column of a row.
const kRuns = {
  spinlat: {start: page => web.keys(page, ...Array(7).fill(['Enter'])), column: 'sweep'},
  // A box dragged out and two disks placed, as in the browser tests; the right button starts.
  ensembox: {start: async page => {
    await web.setUpEnsembox(page);
    await page.click('#right');
  }, column: 'iteration'},
};

// One page: the rates of the windows with the panel and without it.
async function rates(browser, base, program) {
  const run = kRuns[program];
  const page = await web.openProgram(browser, base, program, '?seed=1&pace=max');
  await page.evaluate(() => {
    const take = Module.onLogRow;
    window.panelOn = true;
    Module.onLogRow = row => {
      window.lastRow = row;
      if (window.panelOn) take(row);
    };
  });
  await run.start(page);
  const progress = async () => {
    const [row, header] = await page.evaluate(() => [window.lastRow, Module.logHeader()]);
    return {count: Number(row.split(',')[header.split(',').indexOf(run.column)]), at: Date.now()};
  };
  await page.waitForFunction(() => window.lastRow !== undefined, {timeout: 15000});
  await new Promise(resolve => setTimeout(resolve, kWarmUpMs));
  const windows = {true: [], false: []};
  let from = await progress();
  for (let i = 0; i < 2 * kWindows; ++i) {
    const on = i % 4 === 0 || i % 4 === 3;  // on off off on: no drift favours either
    await page.evaluate(value => { window.panelOn = value; }, on);
    await new Promise(resolve => setTimeout(resolve, kWindowMs));
    const to = await progress();
    windows[on].push((to.count - from.count) / ((to.at - from.at) / 1000));
    from = to;
  }
  if (await page.$$eval('.live .chart canvas', c => c.length) === 0) throw new Error(`${program}: no charts`);
  await page.close();
  return {panel: median(windows[true]), bare: median(windows[false])};
}

const server = await web.serve();
const browser = await web.launch();
for (const program of Object.keys(kRuns)) {
  const pages = [];
  for (let i = 0; i < kPages; ++i) {
    const r = await rates(browser, server.url, program);
    pages.push(r);
    console.error(`${program} page ${i + 1}: with the panel ${r.panel.toPrecision(4)}, without ` +
                  `${r.bare.toPrecision(4)} ${kRuns[program].column}/s`);
  }
  const costs = pages.map(r => (1 - r.panel / r.bare) * 100);
  console.log(`${program} ${kRuns[program].column}/s: with the panel ${median(pages.map(r => r.panel)).toPrecision(4)}, ` +
              `without ${median(pages.map(r => r.bare)).toPrecision(4)} (medians); cost median ` +
              `${median(costs).toFixed(1)} % (pages: ${costs.map(c => c.toFixed(1)).join(' ')})`);
}
await browser.close();
await server.close();
