// The page's benchmark (not a test): the WebAssembly step in Chromium against the native step,
// side by side in alternating rounds, and the page's steps and frames per second at the fastest
// speed over 10 s, counted with requestAnimationFrame's timestamps, and Export Data of a run at
// the export's cap of a million steps: its time and how much the module's memory grew.
//   node web/tests/bench.mjs --page build/web-wasm/page --reference build/web/web_reference --work DIR
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { Serve, LaunchBrowser, OpenPage, WaitFor, options } from './harness.mjs';

const run = promisify(execFile);
const Runs = 20;
const Rounds = 5;

async function NativeStep(centres) {
  const { stdout } = await run(options.reference, ['fresh-steps', centres, String(Runs)]);
  return Number(stdout);
}

// The same as the native side: 800 agents at 3/8, the first 100 steps of seeds 1 to Runs.
async function PageStep(page, centres) {
  return page.evaluate(({ centres, runs }) => {
    const { model, form } = window.segregation;
    let spent = 0;
    let taken = 0;
    for (let seed = 1; seed <= runs; ++seed) {
      model.newRun('800', centres === 'ten', 3, String(seed));
      const start = performance.now();
      for (let step = 0; step < 100 && model.running; ++step) {
        model.step();
        taken += 1;
      }
      spent += performance.now() - start;
    }
    form.stopClick();
    return (spent * 1000) / taken;
  }, { centres, runs: Runs });
}

// Steps and frames per second over `seconds` at the fastest speed, from a seeded setup; a run that
// stops by itself is followed by the run of the next seed, so that the page keeps stepping.
async function PageRate(page, { agents, ten, eighths, seed }, seconds) {
  await page.evaluate(({ agents, ten, eighths, seed }) => {
    document.getElementById('Edit_anzAg').value = String(agents);
    document.getElementById('CB_mCent').checked = ten;
    document.getElementById('TrB_thresh').value = String(eighths);
    window.segregation.form.thresholdChange();
    window.segregation.form.newRun(String(seed));
  }, { agents, ten, eighths, seed });
  return page.evaluate(({ seconds, seed }) => new Promise((resolve) => {
    const { form } = window.segregation;
    const steps = form.stepsTaken;
    let first = null;
    let frames = 0;
    let runs = 1;
    const count = (time) => {
      if (first === null) {
        first = time;
      } else {
        frames += 1;
      }
      if (!form.model.running) {
        form.newRun(String(seed + runs));
        runs += 1;
      }
      if (time - first < seconds * 1000) {
        requestAnimationFrame(count);
      } else {
        const elapsed = (time - first) / 1000;
        resolve({ steps: (form.stepsTaken - steps) / elapsed, frames: frames / elapsed, runs });
      }
    };
    requestAnimationFrame(count);
  }), { seconds, seed });
}

// Export Data of a run of `steps` steps at 8/8 (a run that never stops), 100 agents: the
// export's time in the page's task, and the module's memory before and after it. (Few agents:
// the export's time does not depend on them, a step's does.)
async function PageExport(page, steps) {
  return page.evaluate((steps) => {
    const { model } = window.segregation;
    model.newRun('100', true, 8, '1');
    while (model.record().step < steps) {
      model.step();
    }
    const memory = () => model.module.HEAPU8.buffer.byteLength;
    const before = memory();
    const start = performance.now();
    const blob = model.exportBlob();
    return { seconds: (performance.now() - start) / 1000, bytes: blob.size, before, after: memory() };
  }, steps);
}

const server = await Serve(options.page);
const browser = await LaunchBrowser();
try {
  const { page } = await OpenPage(browser, server.address);
  for (const centres of ['ten', 'middle']) {
    const native = [];
    const wasm = [];
    for (let round = 0; round < Rounds; ++round) {
      native.push(await NativeStep(centres));
      wasm.push(await PageStep(page, centres));
    }
    const best = (values) => Math.min(...values);
    console.log(`fresh step, ${centres} centres: native ${best(native).toFixed(1)} us, ` +
                `wasm in Chromium ${best(wasm).toFixed(1)} us, ratio ${(best(wasm) / best(native)).toFixed(2)} ` +
                `(fastest of ${Rounds} alternating rounds of ${Runs} runs x 100 steps)`);
  }
  for (const [name, setup] of [
    ['default runs (800, ten centres, 3/8, seeds from 1)', { agents: 800, ten: true, eighths: 3, seed: 1 }],
    ['middle centre at 5/8 (800, seed 9)', { agents: 800, ten: false, eighths: 5, seed: 9 }],
  ]) {
    const rate = await PageRate(page, setup, 10);
    console.log(`page at fastest, ${name}: ${rate.steps.toFixed(0)} steps/s, ` +
                `${rate.frames.toFixed(1)} frames/s over 10 s (${rate.runs} runs)`);
  }
  for (const steps of [100000, 1000000]) {
    const made = await PageExport(page, steps);
    const mib = (bytes) => (bytes / 1048576).toFixed(1);
    console.log(`Export Data of ${steps} steps: ${made.seconds.toFixed(2)} s for ${mib(made.bytes)} MiB, ` +
                `the module's memory ${mib(made.before)} MiB before, ${mib(made.after)} MiB after`);
  }
  let bytes = 0;
  for (const file of await readdir(options.page)) {
    bytes += (await stat(path.join(options.page, file))).size;
  }
  console.log(`page size: ${bytes} bytes in ${options.page}`);
} finally {
  await browser.close();
  await server.close();
}
