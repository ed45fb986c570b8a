// The memory the always-recorded log takes in the page at full speed: the
// growth of the CSV kept in memory over a window of the run, after the
// thinning has settled, as bytes an hour; and the program's whole WebAssembly
// memory at the end of the window (which only grows, in steps). The rows are
// thinned to under 100 a second, so the growth is steady. spinlat on 81 x 81
// spins, ensembox with two disks, partibox's gas at its defaults.
//
//   scripts/build-web
//   cd tests/web && npm ci && node ../../bench/web/log_memory.mjs [WINDOW_SECONDS]
import * as web from '../../tests/web/lib.mjs';

const kWindowMs = 1000 * Number(process.argv[2] || 30);
const kSettleMs = 5000;  // the thinning finds its rate

const kStarts = {
  spinlat: page => web.keys(page, ...Array(7).fill(['Enter'])),
  partibox: page => web.keys(page, 'n', ...Array(5).fill(['Enter'])),
  ensembox: async page => {
    await web.setUpEnsembox(page);
    await page.click('#right');
  },
};

const {browser, server, close} = await web.startChromium();
try {
  for (const [program, start] of Object.entries(kStarts)) {
    const page = await web.openProgram(browser, server.url, program, '?seed=1&pace=max');
    await start(page);
    await new Promise(resolve => setTimeout(resolve, kSettleMs));
    const take = () => page.evaluate(() => ({bytes: Module.logText().length, at: performance.now(),
                                             heap: Module.HEAP8.length}));
    const from = await take();
    await new Promise(resolve => setTimeout(resolve, kWindowMs));
    const to = await take();
    const perHour = (to.bytes - from.bytes) / ((to.at - from.at) / 1000) * 3600;
    console.log(`${program}: log ${(perHour / 1e6).toFixed(1)} MB an hour ` +
                `(${to.bytes} bytes after ${((to.at - from.at) / 1000 + kSettleMs / 1000).toFixed(0)} s), ` +
                `WebAssembly memory ${(to.heap / 1e6).toFixed(1)} MB`);
    await page.close();
  }
} finally {
  await close();
}
