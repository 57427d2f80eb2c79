// The page's benchmark (not a test): the WebAssembly step in Chromium against the native step,
// side by side in alternating rounds (the world's step, and the page's own, which notes the cells
// it changed and keeps the step for the export, both natively); the page's look at the cells the
// steps of a frame changed (16 steps, as at the fastest speed); the page's steps and frames per
// second at the fastest
// speed over 10 s, counted with requestAnimationFrame's timestamps, alone and while a sweep runs
// on the page's workers (as many as its default, one per logical processor, and one fewer);
// Export Data of a run at the export's cap of a million steps: its time and how much the module's
// memory grew; and sweeps of the experiment section with N workers beside the runner's with N
// jobs, the README's example sweep among them.
//   node web/tests/bench.mjs --page build/web-wasm/page --reference build/web/web_reference \
//     --batch build/src/batch/segregation-batch --work DIR
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdir, readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { Serve, LaunchBrowser, OpenPage, WaitFor, options } from './harness.mjs';

const run = promisify(execFile);
const Runs = 20;
const Rounds = 15;

// 'fresh-steps' the world's step, 'fresh-page-steps' the page's.
async function NativeStep(command, centres) {
  const { stdout } = await run(options.reference, [command, centres, String(Runs)]);
  return Number(stdout);
}

// The same as the native side: 800 agents at 3/8, the first 100 steps of seeds 1 to Runs, with
// the page's look at the cells changed after each StepsPerLook steps, as a frame at the fastest
// speed makes it: the mean times of a step and of a look, in microseconds.
const StepsPerLook = 16;
async function PageStep(page, centres) {
  return page.evaluate(({ centres, runs, every }) => {
    const { model, form } = window.segregation;
    let stepping = 0;
    let taken = 0;
    let looking = 0;
    let looks = 0;
    for (let seed = 1; seed <= runs; ++seed) {
      model.newRun('800', centres === 'ten', 3, String(seed));
      for (let step = 0; step < 100 && model.running;) {
        const start = performance.now();
        for (let k = 0; k < every && step < 100 && model.running; ++k, ++step) {
          model.step();
          taken += 1;
        }
        const stepped = performance.now();
        model.look();
        looking += performance.now() - stepped;
        stepping += stepped - start;
        looks += 1;
      }
    }
    form.stopClick();
    return { step: (stepping * 1000) / taken, look: (looking * 1000) / looks };
  }, { centres, runs: Runs, every: StepsPerLook });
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
// export's time and the module's memory before and after it. (Few agents, so that the steps are
// made quickly; with 800 the export takes longer, as their reals come again less often.)
async function PageExport(page, steps) {
  return page.evaluate(async (steps) => {
    const { model, form } = window.segregation;
    if (model.running) {
      form.stopClick();
    }
    model.newRun('100', true, 8, '1');
    model.pauseOrResume();  // the frames take no steps of it while it is exported
    while (model.record().step < steps) {
      model.step();
    }
    const memory = () => model.module.HEAPU8.buffer.byteLength;
    const before = memory();
    const start = performance.now();
    const blob = await model.exportBlob(() => globalThis.scheduler.yield());
    const seconds = (performance.now() - start) / 1000;
    return { seconds, bytes: blob.size, before, after: memory() };
  }, steps);
}

// A sweep of the experiment section with `workers` workers, from a page of its own: its runs per
// second, as the section counts them from its start to its last run.
async function PageSweep(browser, address, sweep, workers) {
  const { context, page } = await OpenPage(browser, address);
  try {
    await StartPageSweep(page, sweep, workers);
    await WaitFor(page, () => document.getElementById('experiment').dataset.sweep === 'complete',
                  null, 3600000);
    return page.evaluate(() => {
      const { done } = window.segregation.experiment;
      return done.count / ((done.ended - done.started) / 1000);
    });
  } finally {
    await context.close();
  }
}

async function StartPageSweep(page, sweep, workers) {
  await page.click('#B_experiment');
  await WaitFor(page, () => document.getElementById('experiment').dataset.ready === 'true');
  await page.fill('#ex_agents', sweep.agents);
  for (let eighths = 0; eighths <= 8; ++eighths) {
    await page.setChecked(`#ex_t${eighths}`, sweep.thresholds.includes(eighths));
  }
  await page.selectOption('#ex_centres', sweep.centres);
  await page.fill('#ex_runs', String(sweep.runs));
  await page.fill('#ex_seed', String(sweep.seed));
  await page.fill('#ex_workers', String(workers));
  await page.click('#ex_run');
}

// The same sweep made by the runner with `jobs` threads: its runs per second, from its summary.
async function RunnerSweep(sweep, jobs) {
  const { stderr } = await run(options.batch,
                               ['--agents', sweep.agents, '--threshold', sweep.thresholds.join(','),
                                '--centres', sweep.centres, '--runs', String(sweep.runs),
                                '--seed', String(sweep.seed), '--jobs', String(jobs),
                                '--out', path.join(options.work, 'bench-sweep.csv')],
                               { maxBuffer: 16 << 20 });
  return Number(stderr.match(/\(([\d.]+) runs\/s\)/)[1]);
}

await mkdir(options.work, { recursive: true });
const server = await Serve(options.page);
const browser = await LaunchBrowser();
try {
  const { page } = await OpenPage(browser, server.address);
  for (const centres of ['ten', 'middle']) {
    const native = [];
    const nativePage = [];
    const wasm = [];
    const looks = [];
    for (let round = 0; round < Rounds; ++round) {
      native.push(await NativeStep('fresh-steps', centres));
      nativePage.push(await NativeStep('fresh-page-steps', centres));
      const { step, look } = await PageStep(page, centres);
      wasm.push(step);
      looks.push(look);
    }
    const best = (values) => Math.min(...values);
    console.log(`fresh step, ${centres} centres: native world ${best(native).toFixed(1)} us, ` +
                `native page ${best(nativePage).toFixed(1)} us, ` +
                `wasm page in Chromium ${best(wasm).toFixed(1)} us, ` +
                `ratio ${(best(wasm) / best(native)).toFixed(2)} to the world's, ` +
                `${(best(wasm) / best(nativePage)).toFixed(2)} to the page's ` +
                `(fastest of ${Rounds} alternating rounds of ${Runs} runs x 100 steps); ` +
                `the page's look at the cells ${StepsPerLook} steps changed ` +
                `${best(looks).toFixed(1)} us`);
  }
  const Default = { agents: 800, ten: true, eighths: 3, seed: 1 };
  for (const [name, setup] of [
    ['default runs (800, ten centres, 3/8, seeds from 1)', Default],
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
  // The live run while a long sweep keeps every worker busy: with the section's default workers
  // (one per logical processor), and with one fewer.
  const processors = await page.evaluate(() => navigator.hardwareConcurrency);
  const workers = await page.evaluate(() => Number(document.getElementById('ex_workers').value));
  for (const [name, n] of [['the default', workers], ['one fewer', workers - 1]]) {
    if (n < 1) {
      continue;
    }
    await StartPageSweep(page, { agents: '800,1400', thresholds: [3, 4, 5, 6, 7, 8],
                                 centres: 'both', runs: 1000, seed: 1 }, n);
    const during = await PageRate(page, Default, 10);
    const done = await page.evaluate(() => window.segregation.experiment.running.finished);
    await page.click('#ex_cancel');
    console.log(`page at fastest while a sweep runs on ${n} workers, ${name} with ${processors} ` +
                `logical processors (${done} runs made): ${during.steps.toFixed(0)} steps/s, ` +
                `${during.frames.toFixed(1)} frames/s over 10 s`);
  }

  const Small = { agents: '800', thresholds: [0, 1, 2, 3, 4, 5, 6, 7, 8], centres: 'both',
                  runs: 10, seed: 1 };
  const Readme = { ...Small, runs: 100 };
  for (const [name, sweep, n] of [['180 runs', Small, 1], ['180 runs', Small, 4],
                                  ['the README\'s example, 1800 runs', Readme, 4]]) {
    const runner = await RunnerSweep(sweep, n);
    const ours = await PageSweep(browser, server.address, sweep, n);
    console.log(`sweep of ${name} (800 agents, 0/8 to 8/8, both centre modes, seed 1): ` +
                `page with ${n} workers ${ours.toFixed(1)} runs/s (${(sweep.runs * 18 / ours).toFixed(1)} s), ` +
                `runner with ${n} jobs ${runner.toFixed(1)} runs/s (${(sweep.runs * 18 / runner).toFixed(1)} s), ` +
                `ratio ${(runner / ours).toFixed(2)}`);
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
