// The three programs in headless Chromium: the dialogs answered by keys (and
// ensembox set up with the mouse) give the scripted device's screens pixel
// for pixel, the runs show what they must, the ways out end the page's
// program with the right code, and partibox keeps its file across a reload.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import * as web from './lib.mjs';

const kBlue = '0000aa', kYellow = 'ffff55', kWhite = 'ffffff', kBlack = '000000';
let server, browser, chromium;

before(async () => {
  chromium = await web.startChromium({needsRunner: true});
  ({server, browser} = chromium);
});

after(async () => {
  await chromium?.close();
});

async function sameAsDevice(page, expected, what) {
  assert.equal(await web.waitForCanvas(page, expected), 0, `${what}: pixels differ from the scripted device`);
}

describe('spinlat', () => {
  const seed = 123;
  // Seven questions; Enter keeps each default (L = 81, periodic, blue and yellow).
  const device = web.runScript('spinlat', [
    'screenshot question1.png', 'line', 'line', 'line', 'line', 'line', 'line',
    'screenshot question7.png', 'line', 'screenshot run.png', 'wait 1000', 'key Esc', ''].join('\n'), {seed});

  test('dialog and first picture as on the scripted device; spins; Esc ends with 0', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await web.openProgram(browser, server.url, 'spinlat', `?seed=${seed}`);
    await web.waitForText(page, `spinlat: seed ${seed}`);
    await sameAsDevice(page, device.shots['question1.png'], 'first question');
    await web.keys(page, ...Array(6).fill(['Enter']));
    await sameAsDevice(page, device.shots['question7.png'], 'last question');
    await web.holdAfter(page, ['Enter']);
    assert.equal(web.differingPixels(await web.canvasRgb(page), device.shots['run.png']), 0,
                 'first picture of the run');
    await web.release(page);

    // Left of the legend only spins (blue +1, yellow -1, about half each at the random
    // start) and their black border; then they flip.
    const lattice = {x1: 0, y1: 0, x2: 479, y2: 479}, area = 480 * 480;
    const first = web.colourCounts(await web.canvasRgb(page), lattice);
    assert.equal(first[kBlue] + first[kYellow] + first[kBlack], area, JSON.stringify(first));
    assert.ok(first[kBlue] > 0.3 * area && first[kYellow] > 0.3 * area, JSON.stringify(first));
    await page.waitForFunction(() => Module.webPresents > 30);
    const later = await web.canvasRgb(page);
    assert.ok(web.differingPixels(later, device.shots['run.png']) > 1000, 'the spins do not flip');

    assert.match(await page.title(), /^spinlat - pace \d+ steps? per frame$/);
    await web.keys(page, ['Escape']);
    assert.equal(await web.waitForEnd(page), 0);
    assert.match(await page.$eval('#status', e => e.textContent), /spinlat has ended \(exit code 0\)/);
    assert.equal(await page.$eval('#again', e => e.hidden), false);
    await page.close();
  });

  test('keys reach the program only while the canvas has the focus', async () => {
    const answered = web.runScript('spinlat', 'line 2\nscreenshot answered.png\n', {seed});
    const page = await web.openProgram(browser, server.url, 'spinlat', `?seed=${seed}`);
    await sameAsDevice(page, device.shots['question1.png'], 'first question');
    await page.evaluate(() => document.activeElement.blur());
    await web.keys(page, '1', ['Enter'], '99', ['Enter']);
    await page.focus('#screen');
    await web.keys(page, '2', ['Enter']);
    await sameAsDevice(page, answered.shots['answered.png'], 'only the keys typed on the canvas');
    await page.close();
  });

  test('the pace chords change the title, never the program', async () => {
    const page = await web.openProgram(browser, server.url, 'spinlat', '?pace=4');
    assert.equal(await page.title(), 'spinlat - pace 4 steps per frame');
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.title === 'spinlat - pace 8 steps per frame');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.title === 'spinlat - full speed');
    assert.equal(await page.$eval('#title', e => e.textContent), 'spinlat - full speed');
    await page.close();
  });

  test('a bad ?pace= is refused with the usage line and code 2; Stop ends a run', async () => {
    const page = await web.openProgram(browser, server.url, 'spinlat', '?pace=3', {picture: false});
    assert.equal(await web.waitForEnd(page), 2);
    assert.match(await page.$eval('#transcript', e => e.textContent), /usage: spinlat \[--pace/);
    await page.close();

    const running = await web.openProgram(browser, server.url, 'spinlat');
    await running.click('#stop');
    assert.equal(await web.waitForEnd(running), 0);
    await running.click('#again');
    await running.waitForFunction(() => document.getElementById('status').dataset.exitCode === undefined &&
                                        Module.webPresents > 0, {timeout: 15000});
    await running.close();
  });
});

describe('partibox', () => {
  const seed = 7;
  // No special start; boundary, atoms, box, wall density and sampling rate at their defaults.
  const answers = [['Enter'], ['Enter'], ['Enter'], ['Enter']];
  const device = web.runScript('partibox', [
    'screenshot question1.png', 'key n', 'line', 'line', 'line', 'line', 'screenshot question6.png',
    'line', 'screenshot run.png', 'wait 100', 'key Esc', 'screenshot exit.png', 'key y', ''].join('\n'), {seed});
  const stored = page => page.evaluate(() => localStorage.getItem('statmech-demos/partibox.dup'));

  test('dialog and first run as on the scripted device; saved at exit, the same atoms after a reload', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await web.openProgram(browser, server.url, 'partibox', `?seed=${seed}`);
    await page.evaluate(() => localStorage.clear());
    await sameAsDevice(page, device.shots['question1.png'], 'first question');
    await web.keys(page, 'n', ...answers);
    await sameAsDevice(page, device.shots['question6.png'], 'last question');
    await web.holdAfter(page, ['Enter']);
    const picture = await web.canvasRgb(page);
    assert.equal(web.differingPixels(picture, device.shots['run.png']), 0, 'first picture of the run');
    await web.release(page);
    // 64 white atoms in the cell, inside its red outline.
    const cell = web.colourCounts(picture, {x1: 0, y1: 0, x2: 479, y2: 479});
    assert.ok(cell[kWhite] > 64 * 40 && cell['ff5555'] >= 4 * 470, JSON.stringify(cell));

    await web.keys(page, ['Escape']);
    await sameAsDevice(page, device.shots['exit.png'], 'exit question');
    await web.keys(page, 'y');
    assert.equal(await web.waitForEnd(page), 0);
    const saved = Buffer.from(await stored(page), 'base64').toString('latin1');
    assert.match(saved, /^64 n\r?\n/);

    // The same file on the scripted device, and the page after a reload, start alike.
    const fromFile = ['key y', 'line 6', 'line', 'screenshot fromfile.png', 'wait 10', 'key Esc', 'key n', ''];
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-partibox-'));
    fs.writeFileSync(path.join(dir, 'partibox.dup'), saved, 'latin1');
    const again = web.runScript('partibox', fromFile.join('\n'), {seed, dir});
    assert.equal(again.code, 0, again.stderr);
    page.on('dialog', dialog => dialog.accept());  // the run's log was not downloaded
    await page.reload();
    await page.waitForFunction('Module.webPresents > 0');
    await web.keys(page, 'y', '6', ['Enter']);
    await web.holdAfter(page, ['Enter']);
    assert.equal(web.differingPixels(await web.canvasRgb(page), again.shots['fromfile.png']), 0,
                 'the atoms of the file');
    await web.release(page);
    assert.match(await page.$eval('#transcript', e => e.textContent), /6=read from file PARTIBOX\.DUP/);
    await web.keys(page, ['Escape'], 'n');
    assert.equal(await web.waitForEnd(page), 0);
    await page.close();
  });

  test('a file loaded from the computer that the program refuses: its message on the page', async () => {
    const page = await web.openProgram(browser, server.url, 'partibox');
    const bad = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-bad-')), 'mine.dup');
    fs.writeFileSync(bad, 'not a configuration\n');
    await (await page.$('#upload')).uploadFile(bad);
    await page.waitForFunction(() => /mine\.dup is loaded as partibox\.dup/.test(document.getElementById('status').textContent));
    await page.focus('#screen');
    await web.keys(page, 'y', '6', ['Enter']);
    // The message stays on the screen until a key ends the program.
    await page.waitForFunction(() => /press a key to end/.test(document.getElementById('title').textContent));
    await web.keys(page, 'x');
    const code = await web.waitForEnd(page);
    assert.notEqual(code, 0);
    const transcript = await page.$eval('#transcript', e => e.textContent);
    assert.match(transcript, /configuration file partibox\.dup, line 1: the atom count/);
    assert.match(await page.$eval('#status', e => e.textContent), new RegExp(`exit code ${code}`));
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

describe('ensembox', () => {
  const seed = 5;
  const clicks = web.kEnsemboxDisks;
  // A box dragged from (400, 250) out to (430, 260), two disks placed, the right button starts.
  const device = web.runScript('ensembox', [
    'mouse 400 250', 'press left', 'wait 5', 'mouse 430 260', 'wait 5', 'screenshot drag.png',
    'release left', 'wait 5',
    ...clicks.flatMap(([x, y], i) => [`mouse ${x} ${y}`, 'press left', 'wait 5', 'release left', 'wait 5',
                                      `screenshot disk${i + 1}.png`]),
    'screenshot setup.png', 'close', 'wait 10', ''].join('\n'), {seed});

  test('the mouse set-up as on the scripted device; the run moves the disks in the box; Esc ends', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await web.openProgram(browser, server.url, 'ensembox', `?seed=${seed}`);
    await web.setUpEnsembox(page);
    await sameAsDevice(page, device.shots['setup.png'], 'box and disks of the set-up');

    await web.mouseTo(page, 330, 250);
    await page.mouse.down({button: 'right'});
    await page.mouse.up({button: 'right'});
    let running;
    for (let tries = 0; tries < 100; ++tries) {
      running = await web.canvasRgb(page);
      if (web.differingPixels(running, device.shots['setup.png']) > 0) break;
      await new Promise(resolve => setTimeout(resolve, 100));
    }
    const counts = web.colourCounts(running);
    // The outline of the box (220 pixels a side) and two disks, white on black; they moved.
    assert.deepEqual(Object.keys(counts).sort(), [kBlack, kWhite], JSON.stringify(counts));
    assert.ok(counts[kWhite] > 4 * 215, JSON.stringify(counts));
    assert.ok(web.differingPixels(running, device.shots['setup.png']) > 0, 'the disks stand still');

    await web.keys(page, ['Escape']);
    assert.equal(await web.waitForEnd(page), 0);
    await page.close();
  });

  test('the right button never opens the browser menu over the canvas', async () => {
    const page = await web.openProgram(browser, server.url, 'ensembox');
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      return !document.getElementById('screen').dispatchEvent(event);
    });
    assert.equal(prevented, true);
    await page.close();
  });
});
