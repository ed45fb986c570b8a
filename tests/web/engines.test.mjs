// Each program in the other engines (Firefox and WebKit; programs.test.mjs
// covers Chromium): the dialog answered by keys, or ensembox set up with the
// mouse or by keys alone, gives the scripted device's screens pixel for pixel,
// so does the first picture of a seeded run, the run goes on, and the program
// ends in order; the question is page text before it is answered.
// ENGINES=chromium,firefox,webkit picks others.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import * as engines from './engines.mjs';
import * as web from './lib.mjs';

const kBlue = '0000aa', kYellow = 'ffff55', kWhite = 'ffffff', kBlack = '000000';
const chosen = (process.env.ENGINES || 'firefox,webkit').split(',').filter(Boolean);

// The scripted device's screens, the same for every engine.
const spinlatSeed = 123, partiboxSeed = 7, ensemboxSeed = 5;
const spinlat = web.runScript('spinlat', [
  'screenshot question1.png', 'line', 'line', 'line', 'line', 'line', 'line',
  'screenshot question7.png', 'line', 'screenshot run.png', 'wait 1000', 'key Esc', ''].join('\n'),
  {seed: spinlatSeed});
const partibox = web.runScript('partibox', [
  'screenshot question1.png', 'key n', 'line', 'line', 'line', 'line', 'screenshot question6.png',
  'line', 'screenshot run.png', 'wait 100', 'key Esc', 'screenshot exit.png', 'key y', ''].join('\n'),
  {seed: partiboxSeed});
const clicks = [[320, 240], [345, 240]];
const ensembox = web.runScript('ensembox', [
  'mouse 400 250', 'press left', 'wait 5', 'mouse 430 260', 'wait 5', 'release left', 'wait 5',
  ...clicks.flatMap(([x, y]) => [`mouse ${x} ${y}`, 'press left', 'wait 5', 'release left', 'wait 5']),
  'screenshot setup.png', 'close', 'wait 10', ''].join('\n'), {seed: ensemboxSeed});

async function sameAsDevice(page, expected, what) {
  assert.equal(await web.waitForCanvas(page, expected), 0, `${what}: pixels differ from the scripted device`);
}

// The first picture a hold keeps after the keys, as on the device.
async function heldAfter(page, expected, what, ...steps) {
  await web.holdAfter(page, ...steps);
  const differing = web.differingPixels(await web.canvasRgb(page), expected);
  await web.release(page);
  assert.equal(differing, 0, `${what}: pixels differ from the scripted device`);
}

// Resolves once the canvas has changed from `from`; the new picture.
async function changedFrom(page, from, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const now = await web.canvasRgb(page);
    if (web.differingPixels(now, from) > 0 || Date.now() > end) return now;
    await new Promise(resolve => setTimeout(resolve, 100));
  }
}

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(web.siteDir, 'spinlat.wasm')), `no web build in ${web.siteDir}`);
  for (const device of [spinlat, partibox, ensembox]) assert.equal(device.code, 0, device.stderr);
  server = await web.serve();
});
after(async () => server?.close());

for (const name of chosen) {
  describe(name, () => {
    let engine;
    before(async () => {
      engine = await engines.launchEngine(name);
      console.log(`${name}: ${engine.version}`);
    });
    after(async () => engine?.close());

    test('spinlat: dialog, first picture of the run, spins flip, Esc ends with 0', async () => {
      const page = await engines.openProgram(engine, server.url, 'spinlat', `?seed=${spinlatSeed}`);
      await web.waitForText(page, `spinlat: seed ${spinlatSeed}`);
      await sameAsDevice(page, spinlat.shots['question1.png'], 'first question');
      await page.waitForFunction(() => /interface = 2 ===>$/.test(document.getElementById('question').textContent));
      await web.keys(page, ...Array(6).fill(['Enter']));
      await sameAsDevice(page, spinlat.shots['question7.png'], 'last question');
      await heldAfter(page, spinlat.shots['run.png'], 'first picture of the run', ['Enter']);

      const presents = await page.evaluate(() => Module.webPresents);
      await page.waitForFunction(n => Module.webPresents > n + 30, {timeout: 10000}, presents);
      const lattice = web.colourCounts(await web.canvasRgb(page), {x1: 0, y1: 0, x2: 479, y2: 479});
      assert.equal(lattice[kBlue] + lattice[kYellow] + lattice[kBlack], 480 * 480, JSON.stringify(lattice));
      assert.ok(web.differingPixels(await web.canvasRgb(page), spinlat.shots['run.png']) > 1000,
                'the spins do not flip');
      await web.keys(page, ['Escape']);
      assert.equal(await web.waitForEnd(page), 0);
      await page.close();
    });

    test('partibox: dialog, first picture of the run, the gas moves, saved at the exit question', async () => {
      const page = await engines.openProgram(engine, server.url, 'partibox', `?seed=${partiboxSeed}`);
      await page.evaluate(() => localStorage.clear());
      await sameAsDevice(page, partibox.shots['question1.png'], 'first question');
      await web.keys(page, 'n', ['Enter'], ['Enter'], ['Enter'], ['Enter']);
      await sameAsDevice(page, partibox.shots['question6.png'], 'last question');
      await heldAfter(page, partibox.shots['run.png'], 'first picture of the run', ['Enter']);

      const moved = await changedFrom(page, partibox.shots['run.png']);
      const cell = web.colourCounts(moved, {x1: 0, y1: 0, x2: 479, y2: 479});
      assert.ok(cell[kWhite] > 64 * 40, JSON.stringify(cell));
      assert.ok(web.differingPixels(moved, partibox.shots['run.png']) > 0, 'the atoms stand still');
      await web.keys(page, ['Escape']);
      await sameAsDevice(page, partibox.shots['exit.png'], 'exit question');
      await web.keys(page, 'y');
      assert.equal(await web.waitForEnd(page), 0);
      const saved = await page.evaluate(() => localStorage.getItem('statmech-demos/partibox.dup'));
      assert.match(Buffer.from(saved || '', 'base64').toString('latin1'), /^64 n\r?\n/);
      await page.evaluate(() => localStorage.clear());
      await page.close();
    });

    test('ensembox: the set-up by keys alone, Enter starts the run', async () => {
      const page = await engines.openProgram(engine, server.url, 'ensembox', `?seed=${ensemboxSeed}`);
      await web.setUpEnsemboxByKeys(page);
      await sameAsDevice(page, ensembox.shots['setup.png'], 'box and disks of the set-up');
      await page.keyboard.press('Enter');
      await changedFrom(page, ensembox.shots['setup.png']);
      await page.waitForFunction(() => /N = 2,/.test(document.title));
      await page.close();
    });

    test('ensembox: the mouse set-up, the right button starts the run, Esc ends with 0', async () => {
      const page = await engines.openProgram(engine, server.url, 'ensembox', `?seed=${ensemboxSeed}`);
      await engines.moveTo(page, 400, 250);
      await page.mouse.down();
      for (const [x, y] of [[406, 252], [418, 256], [430, 260]]) await engines.moveTo(page, x, y);
      await page.mouse.up();
      for (const [x, y] of clicks) {
        await engines.moveTo(page, x, y);
        await page.mouse.down();
        await page.mouse.up();
      }
      await sameAsDevice(page, ensembox.shots['setup.png'], 'box and disks of the set-up');

      await engines.moveTo(page, 330, 250);
      await page.mouse.down({button: 'right'});
      await page.mouse.up({button: 'right'});
      const running = await changedFrom(page, ensembox.shots['setup.png']);
      // The outline of the box and two disks, white on black; they moved.
      const counts = web.colourCounts(running);
      assert.deepEqual(Object.keys(counts).sort(), [kBlack, kWhite], JSON.stringify(counts));
      assert.ok(counts[kWhite] > 4 * 215, JSON.stringify(counts));
      assert.ok(web.differingPixels(running, ensembox.shots['setup.png']) > 0, 'the disks stand still');
      await web.keys(page, ['Escape']);
      assert.equal(await web.waitForEnd(page), 0);
      await page.close();
    });
  });
}
