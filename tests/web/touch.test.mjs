// The pages on a touch screen without a keyboard, in headless Chromium with
// touch emulated: ensembox set up by finger and the page's right button,
// partibox answered through the answer field, spinlat steered by the key
// buttons; the picture inside a phone's screen; the notices of a page that
// cannot start; a loaded file kept only once partibox has read it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import * as web from './lib.mjs';

let server, browser, chromium;

before(async () => {
  chromium = await web.startChromium({needsRunner: false});
  ({server, browser} = chromium);
});

after(async () => {
  await chromium?.close();
});

// A program's page on a tablet (or the given screen), with a finger for a pointer.
async function openTouch(program, query = '', {width = 1024, height = 768, picture = true} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, hasTouch: true, isMobile: true});
  page.on('pageerror', error => console.log(`${program} page error: ${error.message}`));
  await page.goto(`${server.url}/${program}.html${query}`);
  if (picture) await page.waitForFunction('window.Module && Module.webPresents > 0', {timeout: 15000});
  return page;
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const activeId = page => page.evaluate(() => document.activeElement.id || document.activeElement.dataset.key);

// A whole CSS pixel inside screen pixel (x, y): touch points are whole pixels.
async function touchPoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  const inside = (client, start, size, screen, want) => Math.floor((client - start) * screen / size) === want;
  const near = (value, start, size, screen, want) =>
    [0, 1, -1].map(d => Math.round(value) + d).find(c => inside(c, start, size, screen, want));
  const point = await web.screenPoint(page, x, y);
  return {x: near(point.x, box.x, box.width, web.kWidth, x), y: near(point.y, box.y, box.height, web.kHeight, y)};
}

// Taps the key buttons of the page, by their keys ('Ctrl+End' for a chord).
async function tapKeys(page, ...keys) {
  for (const key of keys) await page.tap(`#keys button[data-key="${key}"]`);
}

describe('ensembox by finger', () => {
  const seed = 5;
  const taps = [[320, 240], [345, 240]];
  const device = web.runScript('ensembox', [
    'mouse 400 250', 'press left', 'wait 5', 'mouse 430 260', 'wait 5', 'release left', 'wait 5',
    ...taps.flatMap(([x, y]) => [`mouse ${x} ${y}`, 'press left', 'wait 5', 'release left', 'wait 5']),
    'screenshot setup.png', 'close', 'wait 10', ''].join('\n'), {seed});
  const step = page => page.$eval('#hint .now', e => Number(e.dataset.step));

  async function dragBox(page) {
    const from = await touchPoint(page, 400, 250), to = await touchPoint(page, 430, 260);
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 5; ++i) {
      await page.touchscreen.touchMove(Math.round(from.x + (to.x - from.x) * i / 5),
                                       Math.round(from.y + (to.y - from.y) * i / 5));
    }
    await page.touchscreen.touchEnd();
  }

  test('a drag and taps set it up as the mouse does; the Start the run control starts it', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await openTouch('ensembox', `?seed=${seed}`);
    assert.equal(await step(page), 0, 'the page says first what to do');
    assert.match(await page.$eval('#hint .now', e => e.textContent), /drag out the box/);
    await dragBox(page);
    assert.equal(await step(page), 1);
    for (const [x, y] of taps) {
      const point = await touchPoint(page, x, y);
      await page.touchscreen.tap(point.x, point.y);
    }
    assert.equal(await web.waitForCanvas(page, device.shots['setup.png']), 0, 'box and disks of the set-up');

    await page.tap('#right');
    assert.equal(await step(page), 2);
    assert.equal(await activeId(page), 'screen', 'the picture has the focus back');
    await page.waitForFunction(() => !/right button: start/.test(document.title));
    let moved = 0;
    for (let tries = 0; tries < 100 && moved === 0; ++tries) {
      moved = web.differingPixels(await web.canvasRgb(page), device.shots['setup.png']);
      await pause(100);
    }
    assert.ok(moved > 0, 'the disks stand still');
    await tapKeys(page, 'Escape');
    assert.equal(await web.waitForEnd(page), 0);
    await page.close();
  });
});

describe('partibox through the answer field', () => {
  const seed = 7;
  const device = web.runScript('partibox', [
    'key n', 'line 2', 'line 50', 'line', 'line', 'screenshot run.png', 'wait 10', 'key Esc', 'key y', ''].join('\n'),
                                 {seed});

  test('the field is there while a question waits; typed answers start the gas, and the field goes', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await openTouch('partibox', `?seed=${seed}`);
    await page.waitForSelector('#answer:not([hidden])');
    // A tap on the picture gives the field the focus (and brings up the on-screen keyboard).
    const middle = await web.screenPoint(page, 320, 240);
    await page.touchscreen.tap(middle.x, middle.y);
    assert.equal(await activeId(page), 'answer-text');
    await page.type('#answer-text', 'n');
    await page.type('#answer-text', '2');
    await page.keyboard.press('Enter');
    await page.type('#answer-text', '500');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.type('#answer-text', '0');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await web.holdAfter(page, ['Enter']);
    assert.equal(web.differingPixels(await web.canvasRgb(page), device.shots['run.png']), 0,
                 'first picture of the run');
    await web.release(page);
    await page.waitForSelector('#answer[hidden]');
    assert.equal(await activeId(page), 'screen', 'the focus goes back to the picture');
    await page.waitForFunction(() => Module.webPresents > 20);
    assert.ok(web.differingPixels(await web.canvasRgb(page), device.shots['run.png']) > 0, 'the atoms stand still');
    await page.close();
  });

  test('a loaded file is kept only once partibox has read it and runs', async () => {
    const stored = page => page.evaluate(() => localStorage.getItem('statmech-demos/partibox.dup'));
    const good = path.join(device.dir, 'partibox.dup');
    assert.ok(fs.existsSync(good), 'the scripted device wrote no partibox.dup');
    const bad = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-bad-')), 'mine.dup');
    fs.writeFileSync(bad, 'not a configuration\n');

    const page = await openTouch('partibox');
    await page.evaluate(() => localStorage.setItem('statmech-demos/partibox.dup', btoa('kept\n')));
    await page.reload();
    await page.waitForFunction('Module.webPresents > 0');
    await (await page.$('#upload')).uploadFile(bad);
    await page.waitForFunction(() => /mine\.dup is loaded/.test(document.getElementById('status').textContent));
    await page.focus('#screen');
    await web.keys(page, 'y', '6', ['Enter']);
    await page.waitForFunction(() => /press a key to end/.test(document.getElementById('title').textContent));
    await web.keys(page, 'x');
    assert.notEqual(await web.waitForEnd(page), 0);
    assert.equal(await stored(page), btoa('kept\n'), 'a refused file replaced the kept one');

    await page.reload();
    await page.waitForFunction('Module.webPresents > 0');
    await (await page.$('#upload')).uploadFile(good);
    await page.waitForFunction(() => /partibox\.dup is loaded/.test(document.getElementById('status').textContent));
    assert.equal(await stored(page), btoa('kept\n'), 'kept before partibox has read it');
    await page.focus('#screen');
    await web.keys(page, 'y', '6', ['Enter'], ['Enter']);
    await page.waitForFunction(() => /is now the kept partibox\.dup/.test(document.getElementById('status').textContent));
    assert.equal(Buffer.from(await stored(page), 'base64').toString('latin1'), fs.readFileSync(good, 'latin1'));
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

describe('spinlat by the key buttons', () => {
  const seed = 123;
  const device = web.runScript('spinlat', [
    ...Array(7).fill('line'), 'wait 100', 'key c', 'wait 100', 'screenshot critical.png', 'key Esc', ''].join('\n'),
                                {seed});

  test('the buttons answer the questions, steer the run and end it; each gives the picture the focus back', async () => {
    assert.equal(device.code, 0, device.stderr);
    const page = await openTouch('spinlat', `?seed=${seed}`);
    const enter = await page.$eval('#keys button[data-key="Enter"]',
                                   e => ({width: e.offsetWidth, height: e.offsetHeight}));
    assert.ok(enter.width >= 44 && enter.height >= 44, JSON.stringify(enter));
    await tapKeys(page, ...Array(7).fill('Enter'));
    await page.waitForSelector('#answer[hidden]');
    await tapKeys(page, 'c');
    // The status panel (right of the lattice) reads the critical point, as on the scripted device.
    const panel = {x1: 491, y1: 0, x2: 639, y2: 64};
    const panelOf = rgb => JSON.stringify(web.colourCounts(rgb, panel));
    for (let tries = 0; tries < 50; ++tries) {
      if (panelOf(await web.canvasRgb(page)) === panelOf(device.shots['critical.png'])) break;
      await pause(100);
    }
    assert.equal(panelOf(await web.canvasRgb(page)), panelOf(device.shots['critical.png']), 'T=2.414 h=0.00');
    await tapKeys(page, 'Ctrl+End');
    await page.waitForFunction(() => document.title === 'spinlat - full speed');
    assert.equal(await activeId(page), 'screen');
    await tapKeys(page, 'Escape');
    assert.equal(await web.waitForEnd(page), 0);
    await page.close();
  });

  test('Tab and Shift+Tab take the focus from the picture to the controls and back', async () => {
    const page = await web.openProgram(browser, server.url, 'spinlat');
    await page.focus('#screen');
    await page.keyboard.press('Tab');
    const next = await activeId(page);
    assert.notEqual(next, 'screen');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await activeId(page), 'screen');
    await page.close();
  });
});

describe('layout and notices', () => {
  for (const [width, height] of [[360, 640], [640, 360]]) {
    test(`at ${width} x ${height} the whole picture fits the screen, with no sideways scroll`, async () => {
      const page = await openTouch('spinlat', '', {width, height});
      const box = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        canvas.scrollIntoView();
        const r = canvas.getBoundingClientRect();
        const keys = Array.from(document.querySelectorAll('#keys button'), b => b.getBoundingClientRect());
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                keysRight: Math.max(...keys.map(k => k.right)), keysLeft: Math.min(...keys.map(k => k.left)),
                scrollWidth: document.documentElement.scrollWidth};
      });
      // Within a pixel: the layout may place the picture at a fraction of one.
      assert.ok(box.left >= -1 && box.top >= -1 && box.right <= width + 1 && box.bottom <= height + 1,
                JSON.stringify(box));
      assert.ok(box.scrollWidth <= width && box.keysLeft >= 0 && box.keysRight <= width, JSON.stringify(box));
      // The last key button can be reached and used.
      await page.tap('#keys button[data-key="Ctrl+Home"]');
      assert.equal(await activeId(page), 'screen');
      await page.close();
    });
  }

  test('from the disk, or without its .wasm, the page says it needs a web server', async () => {
    const local = await browser.newPage();
    await local.goto(`file://${path.join(web.siteDir, 'spinlat.html')}`);
    const said = await local.$eval('#notice', e => e.hidden ? '' : e.textContent);
    assert.match(said, /needs a web server/);
    assert.match(said, /scripts\/web/);
    await local.close();

    const page = await browser.newPage();
    await page.setRequestInterception(true);
    page.on('request', request => request.url().endsWith('.wasm') ? request.abort() : request.continue());
    await page.goto(`${server.url}/spinlat.html`);
    await page.waitForSelector('#notice:not([hidden])', {timeout: 15000});
    assert.match(await page.$eval('#notice', e => e.textContent), /spinlat\.wasm did not load[^]*scripts\/web/);
    await page.close();
  });
});
