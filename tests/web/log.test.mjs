// The observables log in the browser: written without a thread into memory,
// always recorded, every row handed to the page, ?log-every= giving the CSV
// and the metadata a native run writes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as web from './lib.mjs';

const kHeader = 'sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction';
let server, browser, chromium;

before(async () => {
  chromium = await web.startChromium({needsRunner: false});
  ({server, browser} = chromium);
});

after(async () => {
  await chromium?.close();
});

// spinlat on 9 x 9 (periodic, T = 1.666803): the rows the page saw, and the log's texts.
async function run(query) {
  const page = await web.openProgram(browser, server.url, 'spinlat', query);
  await page.evaluate(() => {
    window.seenRows = [];
    Module.onLogRow = row => window.seenRows.push(row);
  });
  await web.keys(page, ['Enter'], '9', ['Enter'], ...Array(5).fill(['Enter']));
  await page.waitForFunction(() => window.seenRows.length >= 20, {timeout: 15000});
  await web.keys(page, ['Escape']);
  assert.equal(await web.waitForEnd(page), 0);
  const result = await page.evaluate(() => ({
    rows: window.seenRows, csv: Module.logText(), meta: Module.logMetadata(),
    header: Module.logHeader(), recording: Module.logRecording(),
  }));
  await page.close();
  return result;
}

test('the page sees every row and keeps the CSV and its metadata, after the end too', async () => {
  const recorded = await run('?seed=5&pace=max&log-every=2');
  assert.equal(recorded.recording, true);
  assert.equal(recorded.header, kHeader);
  const lines = recorded.csv.trimEnd().split('\n');
  assert.equal(lines[0], kHeader);
  assert.deepEqual(lines.slice(1), recorded.rows);
  // Every second sweep (81 attempts each) of the lattice.
  recorded.rows.forEach((row, i) => {
    const fields = row.split(',');
    assert.equal(fields.length, 6, row);
    assert.equal(Number(fields[0]), 2 * (i + 1), row);
    assert.equal(fields[1], '1.666803');
  });
  const meta = recorded.meta.trimEnd().split('\n');
  assert.match(meta[0], /^# spinlat seed 5, boundary periodic, L 9, T 1.666803, h 0/);
  assert.ok(meta.includes('# one row per 2 measurements (set by --log-every)'), recorded.meta);

  // Thinned as it grows, with nothing asked for.
  const thinned = await run('?seed=5&pace=max');
  assert.equal(thinned.recording, true);
  assert.ok(thinned.rows.length >= 20);
  assert.deepEqual(thinned.csv.trimEnd().split('\n').slice(1), thinned.rows);
  assert.ok(thinned.meta.trimEnd().split('\n').some(line => /thinned to under/.test(line)), thinned.meta);
});
