// partibox's engine and spinlat's draws in the browser (their hand-written wasm
// SIMD) against the native build: the rate page's check runs MD in all three
// boundary conditions and spinlat's attempts in all three boundary codes (undrawn,
// and drawn for the picture), and compares the bits with the native fingerprints;
// partibox's pair forces also against the plain pair loop on a gas with awkward
// separations, and its Monte Carlo against the one-mover chain.
// ensembox's scans and its runs, moved and drawn, likewise.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './lib.mjs';

const benchSite = path.join(path.dirname(web.siteDir), 'bench-site');

test('partibox MD and spinlat\'s draws give the native bits in the browser', async () => {
  assert.ok(fs.existsSync(path.join(benchSite, 'web_rates.wasm')), `no rate page in ${benchSite}`);
  const server = await web.serve(benchSite);
  const browser = await web.launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/rates.html?runs=check`);
    await page.waitForFunction('Module.results.some(r => r.what === "done")', {timeout: 60000, polling: 200});
    const results = await page.evaluate(() => Module.results);
    assert.deepEqual(results.find(r => r.what === 'partibox bits as native')?.value, true, JSON.stringify(results));
    assert.deepEqual(results.find(r => r.what === 'partibox forces as the pair loop')?.value, true, JSON.stringify(results));
    assert.deepEqual(results.find(r => r.what === 'partibox MC as in order')?.value, true, JSON.stringify(results));
    assert.deepEqual(results.find(r => r.what === 'spinlat draws as native')?.value, true, JSON.stringify(results));
    assert.deepEqual(results.find(r => r.what === 'ensembox runs as native')?.value, true, JSON.stringify(results));
    assert.deepEqual(results.find(r => r.what === 'spinlat picture as native')?.value, true, JSON.stringify(results));
  } finally {
    await browser.close();
    await server.close();
  }
});
