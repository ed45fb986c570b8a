// What leaves the page and what it shows of a run: Download log gives the
// native runner's CSV and metadata for the same keys and seed, during the run
// and after it, with nothing ticked before; a page with rows not downloaded
// asks before it goes; Save picture gives the scripted device's screenshot,
// Download partibox.dup the kept file; the live panel shows each program's
// parameters and numbers from the log's rows, with axis titles and marks.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as web from './lib.mjs';

let server, browser, chromium, downloads;

before(async () => {
  chromium = await web.startChromium({needsRunner: true});
  ({server, browser} = chromium);
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'web-downloads-'));
});

after(async () => {
  await chromium?.close();
  if (downloads) fs.rmSync(downloads, {recursive: true, force: true});
});

// Clicks the button and resolves to the file it downloads (into a folder of its own).
async function download(page, selector) {
  const dir = fs.mkdtempSync(path.join(downloads, 'd-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
  await page.click(selector);
  for (let tries = 0; tries < 100; ++tries) {
    const done = fs.readdirSync(dir).filter(name => !name.endsWith('.crdownload'));
    if (done.length === 1) return {name: done[0], bytes: fs.readFileSync(path.join(dir, done[0]))};
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  throw new Error(`${selector} downloaded nothing`);
}

// The runner on a script with a log: its screenshots, the CSV and the metadata.
function runWithLog(program, script, {seed, every}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-log-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const result = spawnSync(web.runnerPath, ['--seed', String(seed), '--log', 'run.csv', '--log-every', String(every),
                                            'script.txt', program, 'shots'],
                           {cwd: dir, encoding: 'utf8', timeout: 60000});
  assert.equal(result.status, 0, result.stderr);
  const read = name => fs.readFileSync(path.join(dir, name), 'utf8');
  return {csv: read('run.csv'), meta: read('run.csv.meta'),
          shot: name => web.decodePng(fs.readFileSync(path.join(dir, 'shots', name)))};
}

// The panel's number of a column, and the last row's field of it, once the panel shows that row.
async function shownAndLast(page, column) {
  const header = (await page.evaluate(() => Module.logHeader())).split(',');
  const rows = await page.evaluate(() => window.rowsForTest);
  const last = rows[rows.length - 1].split(',')[header.indexOf(column)];
  await page.waitForFunction(c => document.querySelector(`.live dd[data-column="${c}"]`).textContent !== '\u2013',
                             {timeout: 5000}, column);
  return {shown: await page.$eval(`.live dd[data-column="${column}"]`, e => e.textContent), last};
}

// Rows the page saw, beside the panel's own hook.
async function watchRows(page) {
  await page.evaluate(() => {
    window.rowsForTest = [];
    const panelHook = Module.onLogRow;
    Module.onLogRow = row => {
      window.rowsForTest.push(row);
      panelHook(row);
    };
  });
}

test('spinlat: the log as the runner writes it, during the run and after; the picture as the device saves it',
     async () => {
  const seed = 5, every = 3;
  // Nine by nine spins, the other answers at their defaults.
  const native = runWithLog('spinlat', ['line', 'line 9', ...Array(5).fill('line'), 'screenshot run.png',
                                        'wait 2000', 'key Esc', ''].join('\n'), {seed, every});
  const page = await web.openProgram(browser, server.url, 'spinlat', `?seed=${seed}&pace=max&log-every=${every}`);
  await watchRows(page);
  await web.keys(page, ['Enter'], '9', ['Enter'], ...Array(4).fill(['Enter']));
  await web.holdAfter(page, ['Enter']);
  const held = await download(page, '#save-picture');
  assert.match(held.name, /^screen-\d{8}-\d{6}\.png$/);
  assert.equal(web.differingPixels(web.decodePng(held.bytes), native.shot('run.png')), 0, 'the saved picture');
  await web.release(page);

  await page.waitForFunction(() => window.rowsForTest.length >= 5);
  const early = (await download(page, '#download-log')).bytes.toString('utf8');
  await page.waitForFunction(() => window.rowsForTest.length >= 40, {timeout: 15000});
  await web.keys(page, ['Escape']);
  assert.equal(await web.waitForEnd(page), 0);
  const csv = await download(page, '#download-log'), meta = await download(page, '#download-meta');
  assert.equal(csv.name, 'spinlat.csv');
  assert.equal(meta.name, 'spinlat.csv.meta');
  const lines = csv.bytes.toString('utf8').split('\n'), nativeLines = native.csv.split('\n');
  assert.ok(csv.bytes.toString('utf8').startsWith(early), 'the early download is the start of the log');
  const rows = Math.min(lines.length, nativeLines.length) - 1;
  assert.ok(rows > 40, `${lines.length} ${nativeLines.length}`);
  assert.deepEqual(lines.slice(0, rows), nativeLines.slice(0, rows), 'rows differ from the runner\'s');
  assert.equal(lines.at(-1), '', 'the log ends with a whole row');
  // The notes as the runner's; the input record stamps the page's own polls, and holds every key.
  const notes = text => text.split('\n').filter(line => !line.startsWith('# input ')).join('\n');
  const pageMeta = meta.bytes.toString('utf8');
  assert.equal(notes(pageMeta), notes(native.meta));
  assert.match(pageMeta, /^# input 0 start spinlat log-every 3$/m);
  assert.match(pageMeta, /^# input \d+ key 57$/m, 'the 9 typed');
  assert.match(pageMeta, /^# input \d+ key 27$/m, 'Esc');

  // The panel's last numbers are the last row's, and a picture is still there after the end.
  for (const column of ['energy_per_spin', 'magnetisation_per_spin', 'T', 'h']) {
    const {shown, last} = await shownAndLast(page, column);
    assert.equal(shown, String(Number(Number(last).toPrecision(5))), column);
  }
  assert.equal(await page.$$eval('.live .chart canvas', c => c.length), 2);
  const ended = await download(page, '#save-picture');
  assert.equal(web.decodePng(ended.bytes).length, web.kWidth * web.kHeight * 3);
  await page.close();
});

test('partibox: Download log with nothing ticked, the method and N, one label per quantity', async () => {
  const page = await web.openProgram(browser, server.url, 'partibox', '?seed=7');
  await watchRows(page);
  // No special start, the rest at the defaults.
  await web.keys(page, 'n', ...Array(5).fill(['Enter']));
  await page.waitForFunction(() => window.rowsForTest.length >= 3, {timeout: 15000});
  const label = () => page.$eval('.live dd[data-column="Td_or_Tk"]', e => e.previousElementSibling.textContent);
  // NVT Monte Carlo has no demon; dynamics has a kinetic temperature.
  await page.waitForFunction(() => document.querySelector('.live dd[data-column="T"]').textContent !== '\u2013');
  assert.equal(await page.$eval('.live dd[data-column="Td_or_Tk"]', e => e.textContent), '\u2013');
  assert.equal(await label(), 'Td or Tk');
  await web.keys(page, 'm');
  await page.waitForFunction(() => /,NVT MD,/.test(window.rowsForTest.at(-1)), {timeout: 15000});
  await web.keys(page, ' ');  // frozen: the last row stays the last
  await new Promise(resolve => setTimeout(resolve, 600));
  for (const column of ['T', 'Td_or_Tk', 'P']) {
    const {shown, last} = await shownAndLast(page, column);
    assert.equal(Number(shown), Number(Number(last).toPrecision(5)), column);
  }
  assert.equal(await label(), 'Tk');
  assert.equal(await page.$eval('.live dd[data-column="method"]', e => e.textContent), 'NVT MD');
  const {shown, last} = await shownAndLast(page, 'N');
  assert.equal(shown, last);
  assert.equal(await page.$$eval('.live .chart canvas', c => c.length), 2);
  const keys = await page.$$eval('.live .chart', charts => charts.map(c => Array.from(
      c.querySelectorAll('.u-legend .u-series .u-label'), l => l.textContent)));
  assert.deepEqual(keys[0], ['seconds', 'T', 'Tk'], 'the chart names Tk as the number does');
  assert.equal(await page.$$eval('.live .chart figcaption', c => c[1].textContent),
               'P (reduced units) against time of the run (s)');
  const csv = (await download(page, '#download-log'));
  assert.equal(csv.name, 'partibox.csv');
  const rows = csv.bytes.toString('utf8').trimEnd().split('\n');
  const seen = await page.evaluate(() => window.rowsForTest);
  assert.deepEqual(rows.slice(1), seen.slice(0, rows.length - 1), 'the rows the page saw');
  await web.keys(page, ['Escape'], 'n');
  assert.equal(await web.waitForEnd(page), 0);
  await page.close();
});

test('ensembox: disks, density and acceptance of one box, then of both boxes of a Gibbs run, marked on the charts',
     async () => {
  const page = await web.openProgram(browser, server.url, 'ensembox', '?seed=5');
  await watchRows(page);
  await web.setUpEnsembox(page);
  await page.click('#right');
  await page.waitForFunction(() => window.rowsForTest.length >= 3, {timeout: 15000});
  await page.waitForFunction(() => document.querySelector('.live dd[data-column="rho1"]').textContent !== '\u2013');
  const text = column => page.$eval(`.live dd[data-column="${column}"]`, e => e.textContent);
  // A number by the label it shows under, as a reader finds it.
  const byLabel = label => page.$$eval('.live .numbers dt', (terms, l) =>
    terms.find(t => t.textContent === l).nextElementSibling.textContent, label);
  assert.equal(await text('N1'), '2');
  assert.equal(await text('N2'), '\u2013', 'one box');
  assert.equal(await text('ensemble'), 'NVT');
  const header = (await page.evaluate(() => Module.logHeader())).split(',');
  const field = (row, column) => row.split(',')[header.indexOf(column)];
  const area = Number(field(await page.evaluate(() => window.rowsForTest.at(-1)), 'A1'));
  assert.ok(Math.abs(Number(await text('rho1')) - 2 / area) < 1e-4 * (2 / area), `${await text('rho1')} ${area}`);
  const accepted = Number(await text('ar_displacement'));
  assert.ok(accepted >= 0 && accepted <= 1, String(accepted));
  assert.ok(Number.isFinite(Number(await text('u1'))));
  assert.equal(await page.$$eval('.live .chart canvas', c => c.length), 4);

  // Two boxes: once their densities differ, the end keeps the last row on the panel.
  await page.focus('#screen');
  await web.keys(page, 'g');
  await page.waitForFunction(i => window.rowsForTest.some(row => {
    const f = row.split(',');
    return f[i.ensemble] === 'Gibbs' && f[i.rho1] !== f[i.rho2];
  }), {timeout: 15000}, {ensemble: header.indexOf('ensemble'), rho1: header.indexOf('rho1'), rho2: header.indexOf('rho2')});
  await new Promise(resolve => setTimeout(resolve, 1200));  // the charts drawn since the change
  await web.keys(page, ['Escape']);
  assert.equal(await web.waitForEnd(page), 0);
  await new Promise(resolve => setTimeout(resolve, 400));
  const last = await page.evaluate(() => window.rowsForTest.at(-1));
  const shortText = value => String(Number(Number(value).toPrecision(5)));
  for (const [label, column] of [['\u03c1 box 1', 'rho1'], ['\u03c1 box 2', 'rho2'], ['N box 2', 'N2'],
                                 ['u box 2', 'u2']]) {
    assert.equal(await byLabel(label), shortText(field(last, column)), label);
  }
  assert.equal(await byLabel('ensemble'), 'Gibbs');
  // The change of ensemble is a dashed line on each chart.
  const marked = await page.$$eval('.live .chart canvas', canvases => canvases.map(c => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] === 0xb5 && data[i + 1] === 0x89 && data[i + 2] === 0) ++count;
    return count;
  }));
  assert.ok(marked.every(count => count > 20), JSON.stringify(marked));
  assert.equal(await page.$$eval('.live .chart figcaption', c => c[1].textContent),
               '\u03c1 (disks per unit area, reduced units) against iteration');
  // The readout under the pointer: box 2's density at the right end of its chart.
  await new Promise(resolve => setTimeout(resolve, 1200));  // the charts drawn with the last row
  await page.$$eval('.live .chart', c => c[1].scrollIntoView());
  const over = await (await page.$$('.live .chart .u-over'))[1].boundingBox();
  await page.mouse.move(over.x + over.width - 1, over.y + over.height / 2);
  const readout = await page.$$eval('.live .chart', c => Array.from(
      c[1].querySelectorAll('.u-legend .u-series'), s => s.querySelector('.u-value')?.textContent));
  assert.deepEqual(readout, [field(last, 'iteration'), shortText(field(last, 'rho1')), shortText(field(last, 'rho2'))]);
  await page.close();
});

test('a page with rows not downloaded asks before it goes; after Download log it goes', async () => {
  const page = await web.openProgram(browser, server.url, 'spinlat', '?seed=9&pace=max');
  await watchRows(page);
  await web.keys(page, ...Array(7).fill(['Enter']));
  await page.waitForFunction(() => window.rowsForTest.length >= 3, {timeout: 15000});
  const asked = new Promise(resolve => page.once('dialog', resolve));
  page.reload().catch(() => {});
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  assert.ok(await page.evaluate(() => Module.webPresents > 0), 'the page stays');
  await web.keys(page, ' ');  // frozen: no row comes after the download
  await new Promise(resolve => setTimeout(resolve, 300));
  await download(page, '#download-log');
  let dialogs = 0;
  page.on('dialog', d => { ++dialogs; d.accept(); });
  await page.reload();
  assert.equal(dialogs, 0);
  await page.close();
});

test('Download partibox.dup gives the kept configuration under its name', async () => {
  const page = await web.openProgram(browser, server.url, 'partibox');
  await page.evaluate(() => localStorage.setItem('statmech-demos/partibox.dup', btoa('kept\n')));
  const file = await download(page, '#download');
  assert.equal(file.name, 'partibox.dup');
  assert.equal(file.bytes.toString('latin1'), 'kept\n');
  await page.evaluate(() => localStorage.clear());
  await page.close();
});
