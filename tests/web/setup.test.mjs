// Set-ups in the page: ?setup= starts each program with no typing and, held
// at its first poll, shows the scripted device's picture for the same answers
// typed; Pause/Resume and Restart; Copy link gives the run's set-up and seed.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import * as web from './lib.mjs';

let server, browser, chromium;

before(async () => {
  chromium = await web.startChromium({needsRunner: true});
  ({server, browser} = chromium);
});

after(async () => {
  await chromium?.close();
});

const seed = 7;
const ensemboxMouse = ['mouse 441 361', 'press left', 'wait 2', 'release left', 'wait 2',
                       ...[284, 320, 356].flatMap(x => [`mouse ${x} 240`, 'wait 3', 'press left',
                                                        'release left', 'wait 2']),
                       'mouse 300 300', 'wait 5', 'press right', 'release right', 'wait 3'];
const programs = {
  spinlat: {answers: ['line 0', 'line 12', 'line 2.2', 'line', 'line', 'type +', 'type -', 'type -',
                      'type +', 'line', 'line'], end: ['key Esc']},
  partibox: {answers: ['key n', 'line 1', 'line 30', 'line', 'line', 'line 0'], end: ['key Esc', 'key n']},
  ensembox: {answers: ensemboxMouse, end: ['key Esc']},
};

// The title names the program (and its values), then "paused".
async function paused(page, program) {
  await page.waitForFunction(p => {
    const title = document.getElementById('title').textContent;
    return title.startsWith(p + ' - ') && title.endsWith(' - paused');
  }, {timeout: 15000}, program);
}

for (const [program, {answers, end}] of Object.entries(programs)) {
  test(`${program}: a set-up in the address starts the run the typed answers start`, async () => {
    const native = web.runScript(program, [...answers, 'pause', 'screenshot first.png', 'resume', 'wait 10',
                                           ...end, ''].join('\n'), {seed});
    assert.equal(native.code, 0, native.stderr);
    const setup = [...answers, 'pause', ''].join('\n');
    const page = await web.openProgram(browser, server.url, program,
                                       `?seed=${seed}&pace=max&setup=${encodeURIComponent(setup)}`);
    await paused(page, program);
    assert.equal(await page.$eval('#pause', e => e.textContent), 'Resume');
    if (program === 'ensembox') {  // the set-up's steps are done, though the page's mouse took none
      assert.deepEqual(await page.$$eval('#hint [data-step]', lines => lines.map(e => e.className)),
                       ['done', 'done', 'now'], 'the hint follows the set-up');
    }
    assert.equal(await web.waitForCanvas(page, native.shots['first.png']), 0, 'the first picture');
    await new Promise(resolve => setTimeout(resolve, 1000));
    assert.equal(web.differingPixels(await web.canvasRgb(page), native.shots['first.png']), 0,
                 'the paused picture moved');
    await page.click('#pause');
    await page.waitForFunction(() => document.getElementById('pause').textContent === 'Pause');
    await page.close();
  });
}

// spinlat started again by Restart: its questions are asked a second time; then Esc ends it.
async function askedAgainThenEnded(page) {
  await page.waitForFunction(() => document.getElementById('transcript').textContent
                                       .split('color of spin -1').length === 3, {timeout: 15000});
  await page.focus('#screen');
  await web.keys(page, ['Escape']);
  assert.equal(await web.waitForEnd(page), 0);
  await page.close();
}

test('spinlat: Restart runs the set-up again; Copy link gives the set-up and the seed', async () => {
  const {answers} = programs.spinlat;
  const page = await web.openProgram(browser, server.url, 'spinlat',
                                     `?seed=${seed}&setup=${encodeURIComponent(answers.join('\n') + '\n')}`);
  await web.waitForText(page, 'color of spin -1');
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('copy-link').dataset.link !== undefined);
  const link = new URL(await page.$eval('#copy-link', e => e.dataset.link));
  assert.equal(link.pathname, '/spinlat.html');
  assert.equal(link.searchParams.get('seed'), String(seed));
  assert.equal(link.searchParams.get('setup'), answers.join('\n') + '\n');
  page.on('dialog', dialog => dialog.accept());  // rows not downloaded may be asked about
  await page.click('#restart');
  await askedAgainThenEnded(page);
});

test('spinlat: Restart asks before it drops rows not downloaded', async () => {
  const {answers} = programs.spinlat;
  const page = await web.openProgram(browser, server.url, 'spinlat',
                                     `?seed=${seed}&pace=max&setup=${encodeURIComponent(answers.join('\n') + '\n')}`);
  await page.waitForFunction(() => Module.logText && Module.logText().split('\n').length > 3, {timeout: 15000});
  const asked = [];
  const prompts = () => page.$eval('#transcript', e => e.textContent.split('color of spin -1').length - 1);
  page.once('dialog', dialog => { asked.push(dialog.message()); dialog.dismiss(); });
  await page.click('#restart');
  await new Promise(resolve => setTimeout(resolve, 500));
  assert.equal(asked.length, 1, 'the question');
  assert.match(asked[0], /rows not downloaded/);
  assert.equal(await prompts(), 1, 'no restart when the user says no');
  page.once('dialog', dialog => dialog.accept());
  await page.click('#restart');
  await askedAgainThenEnded(page);
});

test('a lesson name that is not a plain name is refused', async () => {
  const page = await web.openProgram(browser, server.url, 'spinlat', '?lesson=..%2Fsecret', {picture: false});
  await page.waitForFunction(() => document.getElementById('status').dataset.exitCode !== undefined);
  assert.match(await page.$eval('#status', e => e.textContent), /lower-case letters, digits and -/);
  await page.close();
});

test('partibox: after an answer that ended it, Start again asks only that answer again', async () => {
  const setup = 'key n\nline 1\nline 5000\n';
  const page = await web.openProgram(browser, server.url, 'partibox', `?setup=${encodeURIComponent(setup)}`);
  await web.waitForText(page, 'sorry, maximum is 1000 atoms');
  await page.waitForFunction(() => document.getElementById('title').textContent.endsWith('press a key to end'));
  await page.focus('#screen');
  await web.keys(page, ['x']);
  assert.equal(await web.waitForEnd(page), 0);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  assert.equal(new URL(page.url()).searchParams.get('setup'), 'type n\nline 1\n');
  // The boundary answer taken; the atom count asked (the field waits for it).
  await web.waitForText(page, '= 0 ===>1');
  await page.waitForFunction(() => !document.getElementById('answer').hidden);
  const transcript = await page.$eval('#transcript', e => e.textContent);
  assert.ok(!transcript.includes('sorry'), transcript);
  assert.match(transcript, /special initial conditions \? \(Y\/N\/C\) N/);
  await page.close();
});
