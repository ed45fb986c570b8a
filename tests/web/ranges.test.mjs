// WEB_PORTS confines the ports the tests take: a taken port passes to the next
// of the range, a range with none free and a malformed setting are refused.
import assert from 'node:assert/strict';
import net from 'node:net';
import {after, test} from 'node:test';

import {listenInRange, rangeOf} from './ranges.mjs';

const saved = process.env.WEB_PORTS;
after(() => {
  if (saved === undefined) delete process.env.WEB_PORTS;
  else process.env.WEB_PORTS = saved;
});

const listening = [];
after(() => Promise.all(listening.map(s => new Promise(done => s.close(done)))));

async function listen(port) {
  const server = net.createServer();
  listening.push(server);
  process.env.WEB_PORTS = `${port}-${port}`;
  return listenInRange(server);
}

function isFree(port) {
  const probe = net.createServer();
  return new Promise(resolve => probe.once('error', () => resolve(false))
                                   .listen(port, '127.0.0.1', () => probe.close(() => resolve(true))));
}

// The first of two neighbouring free ports, inside the setting's range when there is one.
async function twoFreePorts() {
  const range = saved ? rangeOf('WEB_PORTS') : null;
  for (let tries = 0; tries < 20; ++tries) {
    let first;
    if (range) {
      first = range.first + tries;
      if (first >= range.last) break;
    } else {
      const probe = net.createServer();
      delete process.env.WEB_PORTS;
      first = await listenInRange(probe);
      await new Promise(done => probe.close(done));
    }
    if ((await isFree(first)) && (await isFree(first + 1))) return first;
  }
  throw new Error('no two neighbouring free ports');
}

test('a taken port passes to the next of the range; a range with none free is refused', async () => {
  const first = await twoFreePorts();
  assert.equal(await listen(first), first);
  process.env.WEB_PORTS = `${first}-${first + 1}`;
  const next = net.createServer();
  listening.push(next);
  assert.equal(await listenInRange(next), first + 1);
  const none = net.createServer();
  await assert.rejects(listenInRange(none), /no free port in WEB_PORTS/);
});

test('a malformed range is refused; none means any port', () => {
  for (const text of ['9300', '9310-9300', 'a-b', '9300-70000']) {
    process.env.WEB_PORTS = text;
    assert.throws(() => rangeOf('WEB_PORTS'), /not FIRST-LAST/, text);
  }
  delete process.env.WEB_PORTS;
  assert.equal(rangeOf('WEB_PORTS'), null);
});
