// The pages as a class uses them, in headless Chromium with touch emulated:
// full screen with the field and keys inside it, the question as page text
// before it is answered and in view above an on-screen keyboard, the answer
// field's limits, the skip link, ensembox set up by keyboard alone and by
// finger (the press where the finger came down, the run started only once a
// disk is placed), and the program's notes in the panel.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import * as web from './lib.mjs';

let server, browser, chromium;

before(async () => {
  chromium = await web.startChromium({needsRunner: true});
  ({server, browser} = chromium);
});

after(async () => {
  await chromium?.close();
});

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const activeId = page => page.evaluate(() => document.activeElement.id || document.activeElement.dataset.key);

async function openTouch(program, query = '', {width = 1024, height = 768, touch = true} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, hasTouch: touch, isMobile: touch});
  page.on('pageerror', error => console.log(`${program} page error: ${error.message}`));
  await page.goto(`${server.url}/${program}.html${query}`);
  await page.waitForFunction('window.Module && Module.webPresents > 0', {timeout: 15000});
  return page;
}

// Where an element is against the visible part of the screen.
const placeOf = (page, selector) => page.$eval(selector, e => {
  const r = e.getBoundingClientRect(), view = window.visualViewport;
  return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, viewTop: view.offsetTop,
          viewBottom: view.offsetTop + view.height, viewRight: view.width};
});
const inView = p => p.top >= p.viewTop - 1 && p.bottom <= p.viewBottom + 1 && p.left >= -1 && p.right <= p.viewRight + 1;

// spinlat's first question, as its text screen shows it.
const kBoundaryQuestion = /0=walls {2}1=periodic in x {2}2=periodic {2}3=horizontal interface = 2 ===>$/;

describe('the question and the answer field', () => {
  test('the question is page text above the field before it is answered, and each new one replaces it', async () => {
    const page = await openTouch('spinlat', '?seed=3');
    await page.waitForSelector('#answer:not([hidden])');
    await page.waitForFunction(() => document.getElementById('question').textContent !== '');
    assert.match(await page.$eval('#question', e => e.textContent), kBoundaryQuestion);
    const looks = await page.$eval('#question', e => ({size: parseFloat(getComputedStyle(e).fontSize),
                                                        live: e.getAttribute('aria-live')}));
    assert.ok(looks.size >= 16, JSON.stringify(looks));
    assert.equal(looks.live, 'polite');
    const question = await placeOf(page, '#question'), field = await placeOf(page, '#answer-text');
    assert.ok(question.bottom <= field.top + 1, 'the question is above the field');
    await page.tap('#answer-text');
    await page.type('#answer-text', '1');
    await pause(500);
    assert.match(await page.$eval('#question', e => e.textContent), kBoundaryQuestion, 'typing is no new question');
    const first = await page.$eval('#question', e => e.textContent);
    await page.keyboard.press('Enter');
    await page.waitForFunction(q => document.getElementById('question').textContent !== q, {timeout: 5000}, first);
    const next = await page.$eval('#question', e => e.textContent);
    assert.ok(next !== '' && !kBoundaryQuestion.test(next), next);
    await page.close();
  });

  for (const [width, height] of [[360, 640], [844, 390]]) {
    test(`at ${width} x ${height} with a keyboard up the question and the field stay in view`, async () => {
      const page = await openTouch('spinlat', '?seed=3', {width, height});
      await page.waitForSelector('#answer:not([hidden])');
      await page.waitForFunction(() => document.getElementById('question').textContent !== '');
      await page.tap('#answer-text');
      // An on-screen keyboard takes about 40 % of the height from the viewport.
      await page.setViewport({width, height: Math.round(height * 0.6), hasTouch: true, isMobile: true});
      await pause(300);
      const question = await placeOf(page, '#question'), field = await placeOf(page, '#answer-text');
      assert.ok(inView(question), JSON.stringify(question));
      assert.ok(inView(field), JSON.stringify(field));
      assert.equal(await activeId(page), 'answer-text');
      await page.close();
    });
  }

  test('at 844 x 390 the picture fits the height below the header', async () => {
    const page = await openTouch('ensembox', '', {width: 844, height: 390});
    const picture = await placeOf(page, '#screen');
    assert.ok(picture.bottom <= 391 && picture.top >= 0, JSON.stringify(picture));
    await page.close();
  });

  test('the field passes on what the program can take: a paste of a million characters, Backspace when empty',
       async () => {
    const page = await openTouch('spinlat', '?seed=3');
    await page.waitForSelector('#answer:not([hidden])');
    await page.tap('#answer-text');
    const started = Date.now();
    await page.keyboard.sendCharacter('7'.repeat(1000000));
    const answered = await page.evaluate(() => new Promise(resolve => setTimeout(() => resolve(Date.now()), 0)));
    console.log(`a paste of 10^6 characters: the page answered after ${answered - started} ms`);
    assert.equal(await page.$eval('#answer-text', e => e.value.length), 79, 'the line holds 79 characters');
    await page.$eval('#answer-text', e => { e.value = ''; e.dispatchEvent(new Event('input')); });
    // Keys typed on the picture reach the line too: Backspace in the empty field takes them back.
    await page.focus('#screen');
    await page.keyboard.type('1');
    await page.focus('#answer-text');
    await page.keyboard.press('Backspace');
    await page.type('#answer-text', '0');
    await page.keyboard.press('Enter');
    await web.waitForText(page, 'interface = 2 ===>0\n');
    await page.close();
  });
});

describe('full screen on a tablet', () => {
  test('at 1024 x 768 it holds the picture beside the field and keys, larger than 1x, and they work', async () => {
    const page = await openTouch('partibox', '?seed=7');
    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'program');
    await pause(300);
    const picture = await placeOf(page, '#screen');
    assert.ok(picture.right - picture.left > 640 * 1.05, JSON.stringify(picture));
    assert.ok(inView(picture), JSON.stringify(picture));
    const inside = await page.evaluate(() => ['answer-text', 'keys', 'panels', 'question'].every(
        id => document.fullscreenElement.contains(document.getElementById(id))));
    assert.ok(inside, 'the field, keys and panel are in full screen');
    await page.waitForSelector('#answer:not([hidden])');
    assert.ok(inView(await placeOf(page, '#answer-text')));
    await page.tap('#answer-text');
    assert.match(await page.$eval('#question', e => e.textContent), /special initial conditions/);
    await page.type('#answer-text', 'n');
    await page.waitForFunction(() => /hard walls/.test(document.getElementById('question').textContent));
    // The key buttons answer the other questions (the defaults) and end the run.
    const enter = '#keys button[data-key="Enter"]';
    await page.$eval(enter, e => e.scrollIntoView({block: 'nearest'}));
    for (let i = 0; i < 5; ++i) await page.tap(enter);
    await page.waitForSelector('#answer[hidden]', {timeout: 10000});
    assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'program', 'still full screen');
    await page.tap('#keys button[data-key="Escape"]');
    await page.waitForSelector('#answer:not([hidden])');
    await page.tap('#answer-text');
    await page.type('#answer-text', 'n');
    assert.equal(await web.waitForEnd(page), 0);
    await page.close();
  });
});

describe('the picture and the charts on screen together', () => {
  const run = async (width, height, touch) => {
    const page = await openTouch('spinlat', '?seed=3&pace=max', {width, height, touch});
    await web.keys(page, ...Array(7).fill(['Enter']));
    await page.waitForFunction(() => document.querySelector('.live .chart canvas'), {timeout: 15000});
    return page;
  };
  for (const [width, height, touch] of [[1024, 768, true], [1366, 768, false]]) {
    test(`at ${width} x ${height}`, async () => {
      const page = await run(width, height, touch);
      assert.ok(inView(await placeOf(page, '#screen')), 'the picture');
      assert.ok(inView(await placeOf(page, '.live .chart')), 'the first chart');
      await page.close();
    });
  }
  test('at 360 x 640 the Charts control brings them under the picture, which stays in view', async () => {
    const page = await run(360, 640, true);
    assert.ok(!inView(await placeOf(page, '.live .chart')), 'the chart starts below the screen');
    await page.tap('#swap');
    await pause(300);
    assert.ok(inView(await placeOf(page, '#screen')), 'the picture');
    assert.ok(inView(await placeOf(page, '.live .chart')), 'the first chart');
    await page.close();
  });
});

describe('keyboard and screen readers', () => {
  test('the skip link is the first stop of Tab and leads to the data and downloads', async () => {
    const page = await web.openProgram(browser, server.url, 'spinlat');
    // The first stop: Shift+Tab from the header's first link.
    await page.focus('.top a');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'skip');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.id === 'panels');
    await page.keyboard.press('Tab');
    assert.equal(await activeId(page), 'download-log');
    const named = await page.evaluate(() => ({
      canvas: document.getElementById('screen').getAttribute('aria-label'),
      transcript: document.getElementById('transcript').getAttribute('aria-live'),
      unnamed: Array.from(document.querySelectorAll('button, input, a, canvas'))
          .filter(e => !(e.getAttribute('aria-label') || e.textContent.trim() || e.labels?.length))
          .map(e => e.outerHTML),
    }));
    assert.match(named.canvas, /^spinlat picture: spinlat - /);
    assert.equal(named.transcript, 'polite');
    assert.deepEqual(named.unnamed, []);
    await page.close();
    for (const program of ['partibox', 'ensembox']) {
      const other = await web.openProgram(browser, server.url, program);
      const unnamed = await other.evaluate(() => Array.from(document.querySelectorAll('button, input, a, canvas'))
          .filter(e => !(e.getAttribute('aria-label') || e.textContent.trim() || e.labels?.length))
          .map(e => e.outerHTML));
      assert.deepEqual(unnamed, [], program);
      await other.close();
    }
  });

  test('ensembox is set up by keyboard alone, pixel for pixel as the mouse sets it up on the scripted device',
       async () => {
    const seed = 5;
    const device = web.runScript('ensembox', [
      'mouse 400 250', 'press left', 'wait 5', 'mouse 430 260', 'wait 5', 'release left', 'wait 5',
      ...[[320, 240], [345, 240]].flatMap(([x, y]) => [`mouse ${x} ${y}`, 'press left', 'wait 5', 'release left',
                                                        'wait 5']),
      'screenshot setup.png', 'close', 'wait 10', ''].join('\n'), {seed});
    assert.equal(device.code, 0, device.stderr);
    const page = await web.openProgram(browser, server.url, 'ensembox', `?seed=${seed}`);
    await web.setUpEnsemboxByKeys(page);
    assert.equal(await web.waitForCanvas(page, device.shots['setup.png']), 0, 'box and disks of the set-up');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !/right button: start/.test(document.title));
    assert.match(await page.$eval('#screen', e => e.getAttribute('aria-label')), /N = 2/);
    await page.close();
  });
});

describe('ensembox by finger', () => {
  // A touch point inside screen pixel (x, y): touch points are whole CSS pixels.
  async function touchPoint(page, x, y) {
    const box = await (await page.$('#screen')).boundingBox();
    const inside = (c, start, size, screen, want) => Math.floor((c - start) * screen / size) === want;
    const point = await web.screenPoint(page, x, y);
    const near = (value, start, size, screen, want) =>
      [0, 1, -1].map(d => Math.round(value) + d).find(c => inside(c, start, size, screen, want));
    return {x: near(point.x, box.x, box.width, web.kWidth, x), y: near(point.y, box.y, box.height, web.kHeight, y)};
  }
  async function drag(page, [x1, y1], [x2, y2], steps) {
    const from = await touchPoint(page, x1, y1), to = await touchPoint(page, x2, y2);
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= steps; ++i) {
      await page.touchscreen.touchMove(Math.round(from.x + (to.x - from.x) * i / steps),
                                       Math.round(from.y + (to.y - from.y) * i / steps));
    }
    await page.touchscreen.touchEnd();
  }
  // The mouse events the program got, as [x, y, left, right].
  const watchMouse = page => page.evaluate(() => {
    window.mouseForTest = [];
    const hook = Module.onMouseEvent;
    Module.onMouseEvent = (left, right, x, y) => {
      window.mouseForTest.push([x, y, left ? 1 : 0, right ? 1 : 0]);
      hook(left, right, x, y);
    };
  });

  test('a drag presses where the finger came down, not where it left the slop', async () => {
    const seed = 5;
    const device = web.runScript('ensembox', [
      'mouse 400 250', 'press left', 'wait 5', 'mouse 430 260', 'wait 5', 'release left', 'wait 5',
      'mouse 320 240', 'press left', 'wait 5', 'mouse 340 240', 'wait 5', 'release left', 'wait 5',
      'screenshot drag.png', 'close', 'wait 10', ''].join('\n'), {seed});
    assert.equal(device.code, 0, device.stderr);
    const page = await openTouch('ensembox', `?seed=${seed}`);
    await watchMouse(page);
    await drag(page, [400, 250], [430, 260], 5);
    const pressed = await page.evaluate(() => window.mouseForTest.find(e => e[2] === 1));
    assert.deepEqual(pressed, [400, 250, 1, 0], 'the box starts at the corner touched');
    // A drag while placing: a disk where the finger came down, and one where it went.
    await drag(page, [320, 240], [340, 240], 1);
    assert.equal(await web.waitForCanvas(page, device.shots['drag.png']), 0, 'the disks of the drag');
    await page.close();
  });

  test('a finger held still places the first disk; once one is placed it starts the run', async () => {
    const page = await openTouch('ensembox', '?seed=5');
    await drag(page, [400, 250], [430, 260], 5);
    const hold = async (x, y) => {
      const point = await touchPoint(page, x, y);
      await page.touchscreen.touchStart(point.x, point.y);
      await pause(800);
      await page.touchscreen.touchEnd();
    };
    await hold(320, 240);
    await pause(300);
    assert.match(await page.evaluate(() => document.title), /right button: start/, 'no run with no disk');
    assert.equal(await page.$eval('#right', e => e.textContent), 'Start the run');
    await hold(345, 240);
    await page.waitForFunction(() => !/right button: start/.test(document.title));
    assert.match(await page.evaluate(() => document.title), /N = [12],/);
    await page.close();
  });
});

test('a program note shows in the panel, highlighted for a while, and in a live region', async () => {
  const page = await web.openProgram(browser, server.url, 'ensembox');
  await page.evaluate(() => Module.onProgramNote('g needs a box half-side of at most 10'));
  const note = await page.$eval('#note', e => ({text: e.textContent, hidden: e.hidden, fresh: e.classList.contains('fresh'),
                                                 role: e.getAttribute('role'),
                                                 inPanel: document.getElementById('panels').contains(e)}));
  assert.deepEqual(note, {text: 'g needs a box half-side of at most 10', hidden: false, fresh: true, role: 'status',
                          inPanel: true});
  await page.waitForFunction(() => !document.getElementById('note').classList.contains('fresh'), {timeout: 8000});
  await page.close();
});
