// The ports and X displays that the browser tests and benchmarks take:
// WEB_PORTS=FIRST-LAST and WEB_DISPLAYS=FIRST-LAST confine them, as
// WINDOW_DISPLAYS does the window tests, so that two runs on one machine keep
// apart. Unset, the system picks any free one, as before.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

const kStarts = 3;  // a process that fails to start this often is not the port's fault

// {first, last} of a FIRST-LAST setting, null when unset; a malformed one throws.
export function rangeOf(name) {
  const text = process.env[name];
  if (!text) return null;
  const match = /^(\d+)-(\d+)$/.exec(text);
  const first = match && Number(match[1]), last = match && Number(match[2]);
  if (!match || first > last || last > 65535) throw new Error(`${name} is '${text}', not FIRST-LAST`);
  return {first, last};
}

// Each number of the range once, from a random start, so that runs at once spread over it.
function* candidates({first, last}) {
  const count = last - first + 1, start = Math.floor(Math.random() * count);
  for (let i = 0; i < count; ++i) yield first + (start + i) % count;
}

function listenOn(server, port, host) {
  return new Promise((resolve, reject) => {
    const failed = e => reject(e);
    server.once('error', failed);
    server.listen(port, host, () => {
      server.off('error', failed);
      resolve(server.address().port);
    });
  });
}

// Listens with server on host at a port of WEB_PORTS, the next one when a port
// is taken (any free port when unset); resolves to the port.
export async function listenInRange(server, host = '127.0.0.1') {
  const ports = rangeOf('WEB_PORTS');
  if (!ports) return listenOn(server, 0, host);
  for (const port of candidates(ports)) {
    try {
      return await listenOn(server, port, host);
    } catch (e) {
      if (e.code !== 'EADDRINUSE') throw e;
    }
  }
  throw new Error(`no free port in WEB_PORTS=${process.env.WEB_PORTS}`);
}

async function isFree(port, host) {
  const probe = net.createServer();
  try {
    await listenOn(probe, port, host);
    await new Promise(done => probe.close(done));
    return true;
  } catch (e) {
    return false;
  }
}

// Starts a process that opens its own port: start(port) with a port of
// WEB_PORTS that is free now, the next one when the start fails (it may have
// been taken meanwhile); start(0) once when unset. Resolves to what start does.
export async function withPort(start, host = '127.0.0.1') {
  const ports = rangeOf('WEB_PORTS');
  if (!ports) return start(0);
  let failures = 0, last = null;
  for (const port of candidates(ports)) {
    if (!(await isFree(port, host))) continue;
    try {
      return await start(port);
    } catch (e) {
      last = e;
      if (++failures === kStarts) break;
    }
  }
  throw last || new Error(`no free port in WEB_PORTS=${process.env.WEB_PORTS}`);
}

// A free port for a process that takes its port as a number: of WEB_PORTS, or any.
export async function freePort(host = '127.0.0.1') {
  const probe = net.createServer();
  const port = await listenInRange(probe, host);
  await new Promise(done => probe.close(done));
  return port;
}

// Resolves once Xvfb, told to with -displayfd, writes its display number on fd 3.
function displayOf(child, timeoutMs) {
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), timeoutMs);
    child.on('error', e => reject(new Error(`no Xvfb: ${e.message}`)));
    child.on('exit', code => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended with ${code}`));
    });
    child.stdio[3].on('data', chunk => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
  });
}

// Starts Xvfb with args on a display of WEB_DISPLAYS that has no server yet,
// the next one when it cannot (any free display when unset); resolves to
// {xvfb, display}. The caller stops xvfb.
export async function startXvfb(args, timeoutMs = 10000) {
  const start = async display => {
    const xvfb = spawn('Xvfb', [...(display === null ? [] : [`:${display}`]), '-displayfd', '3', ...args],
                       {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    try {
      return {xvfb, display: await displayOf(xvfb, timeoutMs)};
    } catch (e) {
      xvfb.kill();
      throw e;
    }
  };
  const displays = rangeOf('WEB_DISPLAYS');
  if (!displays) return start(null);
  let last = null;
  for (const display of candidates(displays)) {
    if (fs.existsSync(`/tmp/.X${display}-lock`) || fs.existsSync(`/tmp/.X11-unix/X${display}`)) continue;
    try {
      return await start(display);
    } catch (e) {
      last = e;
      if (/no Xvfb/.test(e.message)) break;
    }
  }
  throw last || new Error(`no free display in WEB_DISPLAYS=${process.env.WEB_DISPLAYS}`);
}
