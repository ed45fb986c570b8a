// Before and after in one run: alternates two builds' benchmark programs
// (rounds of one run each, so that the machine's load hits both alike) and
// prints the median of each benchmark's counter and the after/before ratio.
//
//   node bench/interleave.mjs BEFORE_BENCH_DIR AFTER_BENCH_DIR PROGRAM FILTER [COUNTER] [ROUNDS]
//   e.g. node bench/interleave.mjs /tmp/base/build/bench build/release/bench ensembox_bench BM_Sweep sweeps/s
// COUNTER defaults to items_per_second; ROUNDS to 5.
import {spawnSync} from 'node:child_process';
import path from 'node:path';

const [before, after, program, filter, counter = 'items_per_second', rounds = '5'] = process.argv.slice(2);
if (!program || !filter) {
  console.error('usage: interleave.mjs BEFORE_DIR AFTER_DIR PROGRAM FILTER [COUNTER] [ROUNDS]');
  process.exit(2);
}
const median = values => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

function run(dir) {
  const result = spawnSync(path.join(dir, program), [`--benchmark_filter=${filter}`, '--benchmark_format=json'],
                           {encoding: 'utf8', maxBuffer: 1 << 26});
  if (result.status !== 0) throw new Error(`${dir}/${program}: ${result.stderr}`);
  return JSON.parse(result.stdout).benchmarks.filter(b => b.run_type === 'iteration' && !b.error_occurred);
}

const samples = {};  // name -> {before: [], after: []}
for (let round = 0; round < Number(rounds); ++round) {
  const order = round % 2 === 0 ? [['before', before], ['after', after]] : [['after', after], ['before', before]];
  for (const [side, dir] of order) {
    for (const b of run(dir)) {
      if (b[counter] === undefined) continue;
      samples[b.name] ??= {before: [], after: []};
      samples[b.name][side].push(b[counter]);
    }
  }
}
for (const [name, {before: b, after: a}] of Object.entries(samples)) {
  if (!b.length || !a.length) continue;
  const mb = median(b), ma = median(a);
  console.log(`${name}: before ${mb.toPrecision(4)}, after ${ma.toPrecision(4)} ${counter} (medians of ${b.length}); ` +
              `after/before ${(ma / mb).toFixed(2)}`);
}
