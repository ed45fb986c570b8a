// The three browser engines the pages are tested in, each the system's own:
// Chromium and Firefox (firefox-esr) through puppeteer-core, Chromium over
// CDP and Firefox over WebDriver BiDi, and WebKit as WebKitGTK's MiniBrowser
// under WebKitWebDriver on a private Xvfb display (ports and display within
// WEB_PORTS and WEB_DISPLAYS, ranges.mjs), through selenium-webdriver's
// plain protocol client. None of them is ever downloaded: each is found on
// PATH or named by a setting. A WebKit page gets the little of puppeteer's Page
// that lib.mjs and the tests use, so one test runs in every engine.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {Button, Key, Origin, WebDriver} from 'selenium-webdriver';
import {Executor, HttpClient} from 'selenium-webdriver/http/index.js';

import * as web from './lib.mjs';
import {freePort, startXvfb, withPort} from './ranges.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];
const kViewport = {width: 1400, height: 1200};  // CSS pixels: the canvas larger than 1x

function onPath(names) {
  for (const name of names) {
    const found = spawnSync('sh', ['-c', `command -v "$0"`, name], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  return null;
}

// Firefox from PATH (or $FIREFOX).
export function firefoxPath() {
  const found = process.env.FIREFOX || onPath(['firefox-esr', 'firefox']);
  if (!found) throw new Error('no firefox-esr on PATH (set FIREFOX)');
  return found;
}

// WebKitGTK's WebDriver (or $WEBKIT_DRIVER) and the MiniBrowser it starts (or $WEBKIT_BROWSER).
export function webkitPaths() {
  const driver = process.env.WEBKIT_DRIVER || onPath(['WebKitWebDriver']);
  if (!driver) throw new Error('no WebKitWebDriver on PATH (set WEBKIT_DRIVER)');
  let browser = process.env.WEBKIT_BROWSER;
  if (!browser) {
    const multiarch = spawnSync('gcc', ['-print-multiarch'], {encoding: 'utf8'}).stdout?.trim() || 'x86_64-linux-gnu';
    browser = ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']
        .map(dir => path.join('/usr/lib', multiarch, dir, 'MiniBrowser')).find(file => fs.existsSync(file));
  }
  if (!browser) throw new Error('no WebKitGTK MiniBrowser (set WEBKIT_BROWSER)');
  return {driver, browser};
}

async function untilAnswers(url, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const answer = await fetch(url);
      if (answer.ok) return;
    } catch (e) {
      if (Date.now() > end) throw new Error(`${url} does not answer: ${e.message}`);
    }
    await new Promise(resolve => setTimeout(resolve, 50));
  }
}

function stop(child) {
  if (!child?.pid || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise(resolve => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

const kKeys = {Enter: Key.ENTER, Escape: Key.ESCAPE, Backspace: Key.BACK_SPACE, Tab: Key.TAB,
               Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, ArrowUp: Key.ARROW_UP,
               ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
               Home: Key.HOME, End: Key.END, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN};
const keyOf = name => kKeys[name] ?? (Array.from(name).length === 1 ? name : undefined);
const kButtons = {left: Button.LEFT, right: Button.RIGHT, middle: Button.MIDDLE};

// A WebDriver session's one window as the part of puppeteer's Page the tests use.
class WebDriverPage {
  constructor(driver) {
    this.driver = driver;
    const act = build => build(driver.actions({async: true})).perform();
    const key = name => {
      const value = keyOf(name);
      if (value === undefined) throw new Error(`no WebDriver key for ${name}`);
      return value;
    };
    this.keyboard = {
      press: name => act(a => a.keyDown(key(name)).keyUp(key(name))),
      down: name => act(a => a.keyDown(key(name))),
      up: name => act(a => a.keyUp(key(name))),
      type: text => act(a => Array.from(text).reduce((b, c) => b.keyDown(c).keyUp(c), a)),
    };
    // Whole CSS pixels: WebDriver pointers move by integers.
    this.mouse = {
      move: (x, y) => act(a => a.move({origin: Origin.VIEWPORT, x: Math.ceil(x), y: Math.ceil(y)})),
      down: ({button = 'left'} = {}) => act(a => a.press(kButtons[button])),
      up: ({button = 'left'} = {}) => act(a => a.release(kButtons[button])),
    };
  }

  async goto(url) { await this.driver.get(url); }
  async reload() { await this.driver.navigate().refresh(); }
  async title() { return this.driver.getTitle(); }

  // A function runs with the arguments given; a string is an expression.
  evaluate(fn, ...args) {
    const body = typeof fn === 'function' ? `return (${fn}).apply(null, arguments);` : `return (${fn});`;
    return this.driver.executeScript(body, ...args);
  }

  async waitForFunction(fn, {timeout = 30000, polling = 50} = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args).catch(() => false);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
      await new Promise(resolve => setTimeout(resolve, polling));
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)}), ...${JSON.stringify(args)})`);
  }

  async close() { await this.driver.get('about:blank'); }
}

// WebKitWebDriver with MiniBrowser on a display of its own; one page at a time.
async function launchWebKit() {
  const {driver: driverPath, browser: browserPath} = webkitPaths();
  let xvfb, driverProcess, driver;
  const close = async () => {
    await driver?.quit().catch(() => {});
    await stop(driverProcess);
    await stop(xvfb);
    process.off('exit', orphans);
  };
  // A test run that ends without closing leaves neither process behind.
  const orphans = () => {
    driverProcess?.kill();
    xvfb?.kill();
  };
  process.once('exit', orphans);
  try {
    let display;
    ({xvfb, display} = await startXvfb(['-screen', '0', '1600x1400x24', '-nolisten', 'tcp']));
    const env = {...process.env, DISPLAY: `:${display}`, GDK_BACKEND: 'x11'};
    delete env.WAYLAND_DISPLAY;
    // The driver on a port of WEB_PORTS (any free one when unset), the next when it fails.
    const url = await withPort(async port => {
      port ||= await freePort();
      driverProcess = spawn(driverPath, [`--port=${port}`], {stdio: ['ignore', 'ignore', 'inherit'], env});
      driverProcess.on('error', e => console.error(`${driverPath}: ${e.message}`));
      try {
        await untilAnswers(`http://127.0.0.1:${port}/status`, 10000);
      } catch (e) {
        await stop(driverProcess);
        throw e;
      }
      return `http://127.0.0.1:${port}`;
    });
    // A plain protocol client: the driver is there already, so nothing looks for one.
    driver = await WebDriver.createSession(new Executor(new HttpClient(url)), {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: browserPath, args: ['--automation']},
    });
    await driver.manage().window().setRect({x: 0, y: 0, ...kViewport});
    const version = (await driver.getCapabilities()).get('browserVersion');
    return {
      name: 'webkit',
      version: `WebKitGTK ${version}`,
      newPage: async () => new WebDriverPage(driver),
      close,
    };
  } catch (e) {
    await close();
    throw e;
  }
}

async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-firefox-'));
  const browser = await withPort(port => puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath: firefoxPath(), headless: true,
    userDataDir: profile, args: [`--remote-debugging-port=${port}`],
    // A tab in the background keeps running at full speed.
    extraPrefsFirefox: {'dom.min_background_timeout_value': 4, 'dom.timeout.enable_budget_timer_throttling': false},
  }));
  return puppeteerEngine('firefox', browser, profile);
}

async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-chromium-'));
  return puppeteerEngine('chromium', await web.launch(profile), profile);
}

async function puppeteerEngine(name, browser, profile) {
  return {
    name,
    version: await browser.version(),
    newPage: async () => {
      const page = await browser.newPage();
      await page.setViewport(kViewport);
      return page;
    },
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Starts an engine by name: {name, version, newPage(), close()}.
export function launchEngine(name) {
  if (name === 'chromium') return launchChromium();
  if (name === 'firefox') return launchFirefox();
  if (name === 'webkit') return launchWebKit();
  throw new Error(`no engine ${name} (${kEngines.join(', ')})`);
}

// Opens a program's page in an engine and waits for its first picture.
export async function openProgram(engine, base, program, query = '') {
  const page = await engine.newPage();
  await page.goto(`${base}/${program}.html${query}`);
  await page.waitForFunction('window.Module && Module.webPresents > 0', {timeout: 20000});
  return page;
}

// Moves the mouse to screen pixel (x, y) of the program, whatever the canvas scale.
export async function moveTo(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height};
  });
  // A whole CSS pixel near the pixel's middle, or at about 1x its top left
  // corner, so that the whole CSS pixel a WebKit pointer rounds up to lies inside it.
  const sx = box.width / web.kWidth, sy = box.height / web.kHeight;
  const at = (start, scale, i) => scale >= 1.5 ? Math.round(start + (i + 0.5) * scale) : start + i * scale;
  await page.mouse.move(at(box.x, sx, x), at(box.y, sy, y));
}
