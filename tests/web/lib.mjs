// What the browser tests share: a static server for build/web/site, the
// system's Chromium through puppeteer-core, the native runner's screenshots,
// and pixel reads of the page's canvas.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {listenInRange, withPort} from './ranges.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = process.env.WEB_SITE || path.join(root, 'build/web/site');
export const runnerPath = process.env.RUNNER || path.join(root, 'build/release/tools/runner');
export const kWidth = 640, kHeight = 480;

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.css': 'text/css'};

// Serves dir on 127.0.0.1 at a free port (of WEB_PORTS); resolves to {url, close}.
export function serve(dir = siteDir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return listenInRange(server).then(port => ({
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise(done => server.close(done)),
  }));
}

// Chromium from PATH (or $CHROMIUM); never a downloaded one.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

export async function launch(userDataDir) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                // A tab in the background keeps running at full speed.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  // The DevTools port of WEB_PORTS (0: any, as puppeteer's own default).
  return withPort(port => puppeteer.launch({executablePath: chromiumPath(), headless: true,
                                            args: [...args, `--remote-debugging-port=${port}`], userDataDir}));
}

// For one test file: the site served and Chromium on a fresh profile (the
// runner too, with needsRunner); resolves to {server, browser, close}.
export async function startChromium({needsRunner = false} = {}) {
  if (!fs.existsSync(path.join(siteDir, 'spinlat.wasm'))) throw new Error(`no web build in ${siteDir}`);
  if (needsRunner && !fs.existsSync(runnerPath)) throw new Error(`no runner at ${runnerPath}`);
  const server = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-profile-'));
  const browser = await launch(profile);
  return {server, browser, close: async () => {
    await browser.close();
    await server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }};
}

// Opens a program's page and (unless told otherwise) waits for its first picture.
export async function openProgram(browser, base, program, query = '', {picture = true} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1200});
  page.on('pageerror', error => console.log(`${program} page error: ${error.message}`));
  await page.goto(`${base}/${program}.html${query}`);
  if (picture) await page.waitForFunction('window.Module && Module.webPresents > 0', {timeout: 15000});
  return page;
}

// The canvas as RGB bytes, 640 x 480.
export async function canvasRgb(page) {
  const text = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(rgba.length / 4 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) {
      rgb[j++] = rgba[i];
      rgb[j++] = rgba[i + 1];
      rgb[j++] = rgba[i + 2];
    }
    let raw = '';
    for (let i = 0; i < rgb.length; i += 0x8000) raw += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(raw);
  });
  return Buffer.from(text, 'base64');
}

// Pixels that differ between two RGB pictures.
export function differingPixels(a, b) {
  if (a.length !== b.length) return Math.max(a.length, b.length) / 3;
  let count = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  }
  return count;
}

// Pixels of each colour, keyed 'rrggbb'.
export function colourCounts(rgb, box = {x1: 0, y1: 0, x2: kWidth - 1, y2: kHeight - 1}) {
  const counts = {};
  for (let y = box.y1; y <= box.y2; ++y) {
    for (let x = box.x1; x <= box.x2; ++x) {
      const i = (y * kWidth + x) * 3;
      const key = ((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]).toString(16).padStart(6, '0');
      counts[key] = (counts[key] || 0) + 1;
    }
  }
  return counts;
}

// Waits until the canvas shows the expected picture; the last difference when it does not.
export async function waitForCanvas(page, expected, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let differing = -1;
  do {
    differing = differingPixels(await canvasRgb(page), expected);
    if (differing === 0) return 0;
    await new Promise(resolve => setTimeout(resolve, 100));
  } while (Date.now() < end);
  return differing;
}

export async function waitForText(page, text, timeoutMs = 10000) {
  await page.waitForFunction(t => document.getElementById('transcript').textContent.includes(t),
                             {timeout: timeoutMs}, text);
}

// Waits for the page's notice that the program ended; its exit code.
export async function waitForEnd(page, timeoutMs = 10000) {
  await page.waitForFunction(() => document.getElementById('status').dataset.exitCode !== undefined,
                             {timeout: timeoutMs});
  return Number(await page.evaluate(() => document.getElementById('status').dataset.exitCode));
}

// Keys to the canvas: strings are typed, [name] pressed (puppeteer's key names).
export async function keys(page, ...steps) {
  for (const step of steps) {
    if (Array.isArray(step)) {
      for (const name of step) await page.keyboard.press(name);
    } else {
      await page.keyboard.type(step);
    }
  }
}

// The next picture stays on the canvas at the first poll after the keys
// given now are taken, until release(); the scripted device's screenshot
// after the same keys is taken at that poll.
export async function holdAfter(page, ...steps) {
  await page.evaluate(() => Module.webPush(Module.webEvent.armHold));
  await keys(page, ...steps);
  await page.waitForFunction('Module.webHeld === true', {timeout: 10000});
}

export async function release(page) {
  await page.evaluate(() => Module.webRelease());
}

// A mouse event at screen pixel (x, y) of the program, whatever the canvas scale.
export async function screenPoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  return {x: box.x + (x + 0.5) * box.width / kWidth, y: box.y + (y + 0.5) * box.height / kHeight};
}

// Moves the mouse to screen pixel (x, y) of the program in steps.
export async function mouseTo(page, x, y, steps = 1) {
  const point = await screenPoint(page, x, y);
  await page.mouse.move(point.x, point.y, {steps});
}

// ensembox's mouse set-up as the browser tests make it: a box dragged from
// (400, 250) out to (430, 260), then a left click at each of the disks' places.
export const kEnsemboxDisks = [[320, 240], [345, 240]];
export async function setUpEnsembox(page, disks = kEnsemboxDisks) {
  await mouseTo(page, 400, 250);
  await page.mouse.down();
  await mouseTo(page, 430, 260, 5);
  await page.mouse.up();
  for (const [x, y] of disks) {
    await mouseTo(page, x, y);
    await page.mouse.down();
    await page.mouse.up();
  }
}

// The same set-up by keys alone: the arrows move the pointer from the middle
// (320, 240), a pixel or with Shift ten; the space bar held is the left button.
export async function setUpEnsemboxByKeys(page) {
  const shifted = async (key, times) => {
    await page.keyboard.down('Shift');
    for (let i = 0; i < times; ++i) await page.keyboard.press(key);
    await page.keyboard.up('Shift');
  };
  await shifted('ArrowRight', 8);  // (400, 250)
  await shifted('ArrowDown', 1);
  await page.keyboard.down(' ');
  await shifted('ArrowRight', 3);  // (430, 260)
  await shifted('ArrowDown', 1);
  await page.keyboard.up(' ');
  await shifted('ArrowLeft', 11);  // (320, 240)
  await shifted('ArrowUp', 2);
  await page.keyboard.press(' ');
  await shifted('ArrowRight', 2);  // (345, 240)
  for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
  await page.keyboard.press(' ');
}

// Runs the native runner on a script in dir; the RGB pixels of each screenshot it names.
export function runScript(program, script, {seed, dir} = {}) {
  dir = dir || fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const args = seed === undefined ? [] : ['--seed', String(seed)];
  const result = spawnSync(runnerPath, [...args, 'script.txt', program, 'shots'],
                           {cwd: dir, encoding: 'utf8', timeout: 60000});
  const shots = {};
  for (const line of script.split('\n')) {
    const match = /^screenshot (\S+)/.exec(line.trim());
    if (match) shots[match[1]] = decodePng(fs.readFileSync(path.join(dir, 'shots', match[1])));
  }
  return {code: result.status, stdout: result.stdout, stderr: result.stderr, shots, dir};
}

// 8-bit RGB PNG (as the runner writes them) to RGB bytes.
export function decodePng(file) {
  let offset = 8, width = 0, height = 0;
  const data = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset), type = file.toString('latin1', offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error('not an 8-bit RGB PNG');
    }
    if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * 3;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0, b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      if (filter === 2) predictor = b;
      if (filter === 3) predictor = (a + b) >> 1;
      if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return out;
}

