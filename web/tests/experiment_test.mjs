// The page's experiment section, driven as a person drives it, against the experiments runner
// (segregation-batch, --batch): the same settings and seed give the runner's file byte for byte
// and its summary's values; a run opened from a row is the runner's --run-seed series; Cancel
// ends every worker; bad values get the runner's messages and start nothing.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { Test, RunTests, OpenPage, Check, Same, WaitFor, Failure, Downloaded, options } from './harness.mjs';

const run = promisify(execFile);

// The runner's records on standard output and its summary on standard error.
async function Runner(args) {
  const { stdout, stderr } = await run(options.batch, args, { maxBuffer: 256 << 20 });
  return { records: stdout, summary: stderr };
}

// The runner's message for a refused option, without its program name.
async function RunnerRefusal(args) {
  try {
    await run(options.batch, args);
  } catch (error) {
    Same(error.code, 2, `the runner's status for ${args.join(' ')}`);
    return error.stderr.trim().replace(/^segregation-batch: /, '');
  }
  throw new Failure(`the runner took ${args.join(' ')}`);
}

// The page open, its run paused, and the experiment section open and ready.
function ExperimentTest(name, body, viewport) {
  Test(name, async ({ browser, address }) => {
    const { context, page, errors } = await OpenPage(browser, address, viewport);
    try {
      await page.click('#B_experiment');
      await WaitFor(page, () => document.getElementById('experiment').dataset.ready === 'true');
      await body(page);
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  });
}

// Fills the section's fields: { agents, thresholds: [eighths], centres, runs, maxSteps, seed,
// series, jsonl, workers }; fields left out keep their values.
async function Fill(page, sweep) {
  const texts = { agents: 'ex_agents', runs: 'ex_runs', maxSteps: 'ex_max_steps', seed: 'ex_seed',
                  workers: 'ex_workers' };
  for (const [name, id] of Object.entries(texts)) {
    if (sweep[name] !== undefined) {
      await page.fill(`#${id}`, String(sweep[name]));
    }
  }
  if (sweep.thresholds !== undefined) {
    for (let eighths = 0; eighths <= 8; ++eighths) {
      await page.setChecked(`#ex_t${eighths}`, sweep.thresholds.includes(eighths));
    }
  }
  if (sweep.centres !== undefined) {
    await page.selectOption('#ex_centres', sweep.centres);
  }
  if (sweep.series !== undefined) {
    await page.setChecked('#ex_series', sweep.series);
  }
  if (sweep.jsonl !== undefined) {
    await page.selectOption('#ex_format', sweep.jsonl ? 'jsonl' : 'csv');
  }
}

function RunnerArgs(sweep) {
  return ['--agents', sweep.agents, '--threshold', sweep.thresholds.join(','),
          '--centres', sweep.centres, '--runs', String(sweep.runs),
          '--max-steps', String(sweep.maxSteps), '--seed', String(sweep.seed), '--jobs', '2',
          ...(sweep.series ? ['--series'] : []), ...(sweep.jsonl ? ['--format', 'jsonl'] : [])];
}

// Waits until the page has `count` workers (they start and end in tasks of their own).
async function Workers(page, count, what) {
  const deadline = Date.now() + 10000;
  while (page.workers().length !== count) {
    if (Date.now() > deadline) {
      throw new Failure(`${what}: ${page.workers().length} workers, not ${count}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const State = (page) => page.evaluate(() => document.getElementById('experiment').dataset.sweep);

async function RunSweep(page, sweep) {
  await Fill(page, sweep);
  Same(await page.isDisabled('#ex_run'), false, 'Run before the sweep');
  await page.click('#ex_run');
  await WaitFor(page, () => document.getElementById('experiment').dataset.sweep !== 'running',
                null, 240000);
  Same(await State(page), 'complete', 'the sweep');
  await Workers(page, 0, 'after the sweep');
}

// The results table's rows, each an array of its cells' texts.
async function TableRows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#ex_rows tr')].map((row) =>
    [...row.children].map((cell) => cell.textContent)));
}

// The columns the runner's summary has too, as it writes them: cells joined by single blanks.
const RunnerColumns = 9;
const AsRunner = (rows) => rows.map((cells) => cells.slice(0, RunnerColumns).join(' '));

// What the page shows of the like share at the end and the centre distance, computed here from
// the runner's records of the runs of each setting, in the rows' order: mean, standard error,
// quartiles, mean centre distance.
function FiguresOf(records) {
  const lines = records.trim().split('\n');
  const names = lines[2].split(',');
  const field = (name) => names.indexOf(name);
  const settings = new Map();
  for (const line of lines.slice(3)) {
    const values = line.split(',');
    const key = values.slice(0, 3).join(',');
    if (!settings.has(key)) {
      settings.set(key, { like: [], distance: [] });
    }
    settings.get(key).like.push(Number(values[field('like_share')]));
    settings.get(key).distance.push(Number(values[field('mean_centre_distance')]));
  }
  const percent = (v) => `${v.toFixed(1)}%`;
  const plain = (v) => String(Math.round(v * 100) / 100);
  const quartile = (sorted, q) => {
    const place = ((sorted.length - 1) * q) / 4;
    const below = Math.floor(place);
    const above = Math.min(below + 1, sorted.length - 1);
    return sorted[below] + (place - below) * (sorted[above] - sorted[below]);
  };
  return [...settings.values()].map(({ like, distance }) => {
    const n = like.length;
    const mean = like.reduce((sum, v) => sum + v, 0) / n;
    const error = n > 1 ? Math.sqrt(like.reduce((sum, v) => sum + (v - mean) ** 2, 0) / (n - 1) / n)
                        : NaN;
    const sorted = [...like].sort((a, b) => a - b);
    return [percent(mean), n > 1 ? plain(error) : '\u2013',
            ...[1, 2, 3].map((q) => percent(quartile(sorted, q))),
            plain(distance.reduce((sum, v) => sum + v, 0) / n)].join(' ');
  });
}

// The runner's summary rows, their first ten words (the columns the page shows), a missing
// value written as the page writes it.
function SummaryRows(summary) {
  return summary.trim().split('\n').slice(2, -1).map((line) =>
    line.trim().split(/\s+/).slice(0, 10).map((word) => (word === '-' ? '\u2013' : word)).join(' '));
}

// Both centre modes, several thresholds and counts, a list and a range, per run and per step,
// both formats, a given seed; more workers than some settings have runs, so that runs finish out
// of order.
const Sweeps = [
  { agents: '800', thresholds: [2, 3, 5], centres: 'both', runs: 4, maxSteps: 3000, seed: 1,
    workers: 3, count: 24 },
  { agents: '200,800,1400', thresholds: [0, 4, 8], centres: 'ten', runs: 2, maxSteps: 400,
    seed: 9007199254740991, workers: 4, jsonl: true, count: 18 },
  { agents: '400:1200:400', thresholds: [3, 6], centres: 'middle', runs: 2, maxSteps: 300,
    seed: 42, series: true, workers: 3, count: 12 },
  { agents: '800', thresholds: [1, 7], centres: 'both', runs: 3, maxSteps: 150, seed: 0,
    series: true, jsonl: true, workers: 2, count: 12 },
];

ExperimentTest('a sweep\'s records are the runner\'s file byte for byte, its table the runner\'s summary',
               async (page) => {
  for (const sweep of Sweeps) {
    const what = JSON.stringify(sweep);
    await RunSweep(page, { series: false, jsonl: false, ...sweep });
    const runner = await Runner(RunnerArgs(sweep));
    const { name, bytes } = await Downloaded(page, '#ex_download');
    Same(name, `sweep-${sweep.seed}.${sweep.jsonl ? 'jsonl' : 'csv'}`, `file name of ${what}`);
    if (bytes.toString() !== runner.records) {
      const ours = bytes.toString().split('\n');
      const theirs = runner.records.split('\n');
      const line = theirs.findIndex((text, i) => text !== ours[i]);
      throw new Failure(`${what} differs at line ${line + 1}: runner ${theirs[line]}, page ${ours[line]}`);
    }
    const rows = await TableRows(page);
    Same(AsRunner(rows).join('\n'), SummaryRows(runner.summary).join('\n'), `the table of ${what}`);
    if (!sweep.series && !sweep.jsonl) {
      Same(rows.map((cells) => cells.slice(RunnerColumns - 1).join(' ')).join('\n'),
           FiguresOf(runner.records).join('\n'), `the like shares and distances of ${what}`);
    }
    const options = runner.records.match(/records \d+ (--[^"\n]*)/)[1];
    Same(await page.textContent('#ex_command'),
         `segregation-batch ${options}${sweep.jsonl ? ' --format jsonl' : ''} ` +
         `--out sweep.${sweep.jsonl ? 'jsonl' : 'csv'}`, `the runner's command of ${what}`);
    Same(await page.textContent('#ex_state'), `Sweep seed ${sweep.seed}: all ${sweep.count} runs done.`,
         `the state of ${what}`);
  }
});

ExperimentTest('a run opened from a row is the page\'s run, step for step the runner\'s --run-seed series',
               async (page) => {
  const sweep = { agents: '300,800', thresholds: [3, 5], centres: 'both', runs: 3, maxSteps: 700,
                  seed: 11, series: false, workers: 4 };
  await RunSweep(page, sweep);
  // The middle centre, 800 agents at 5/8: the last row; its second run.
  await page.click('#ex_rows tr:last-child');
  const title = await page.textContent('#ex_runs_title');
  Same(title, 'Runs of the middle centre, 800 agents, threshold 5/8 62.5%', 'the runs\' title');
  Same(await page.locator('#ex_runs_rows tr').count(), 3, 'the runs of the row');
  const seed = await page.textContent('#ex_runs_rows tr:nth-child(2) td:nth-child(2)');
  const { records } = await Runner(RunnerArgs(sweep));
  const record = records.split('\n').find((line) => line.startsWith('800,middle,5,62.5,1,'));
  Same(record.split(',')[5], seed, 'the seed the row shows, the runner\'s run 1 of that setting');
  await page.click('#ex_runs_rows tr:nth-child(2) button');
  Same(await page.inputValue('#Edit_anzAg'), '800', 'the count field');
  Same(await page.isChecked('#CB_mCent'), false, 'the centre box');
  Same(await page.inputValue('#TrB_thresh'), '5', 'the track bar');
  Same(await page.textContent('#Lbl_seed'), `seed: ${seed}`, 'the seed shown');
  // The run from its start, stepped to the step limit, against the runner's series of its seed.
  const pageSteps = await page.evaluate((maxSteps) => {
    const { model, form } = window.segregation;
    form.newRun(model.runSeed);  // the same run from its first step, in one task
    let steps = 0;
    while (model.running && steps < maxSteps) {
      model.step();
      steps += 1;
    }
    return model.exportData();
  }, sweep.maxSteps);
  const series = await Runner(['--run-seed', seed, '--series', '--agents', '800', '--centres',
                               'middle', '--threshold', '5', '--max-steps', String(sweep.maxSteps),
                               '--quiet']);
  const fields = (line) => line.split(',').slice(6).join(',');  // step and its measures
  const expected = series.records.trim().split('\n').slice(3).map(fields);
  const got = pageSteps.trim().split('\n').filter((line) => /^\d/.test(line));
  Check(expected.length > 100, `the runner's series has ${expected.length} steps`);
  Same(got.join('\n'), expected.join('\n'), 'the steps of the opened run');
});

ExperimentTest('Cancel ends every worker at once; what was done stays shown, marked partial',
               async (page) => {
  await Fill(page, { agents: '800,1400', thresholds: [4, 5, 6, 7, 8], centres: 'both', runs: 400,
                     maxSteps: 3000, seed: 5, workers: 3 });
  await page.click('#ex_run');
  await Workers(page, 3, 'while the sweep runs');
  await WaitFor(page, () => /^[1-9]\d* of/.test(document.getElementById('ex_progress_text').textContent),
                null, 60000);
  await page.click('#ex_cancel');
  await Workers(page, 0, 'after Cancel');
  Same(await State(page), 'partial', 'the sweep after Cancel');
  const done = await page.textContent('#ex_progress_text');
  await page.waitForTimeout(1000);
  Same(await page.textContent('#ex_progress_text'), done, 'the progress a second after Cancel');
  const finished = Number(done.split(' ')[0]);
  Check(finished > 0 && finished < 8000, `${finished} runs done`);
  Check(/cancelled after \d+ of 8000 runs\. The results are partial/
    .test(await page.textContent('#ex_state')), 'the partial mark');
  Check(await page.evaluate(() => document.getElementById('ex_state').classList.contains('ex-partial')),
        'the partial look');
  Same(await page.isDisabled('#ex_download'), true, 'Download Records of a partial sweep');
  const rows = await TableRows(page);
  const runs = rows.reduce((sum, cells) => sum + Number(cells[3]), 0);
  Same(runs, finished, 'the runs the table counts');
  Same(await page.isDisabled('#ex_run'), false, 'Run after Cancel');
});

// A field, a text and the runner's options that give the same refusal.
const BadValues = [
  ['ex_agents', 'abc', ['--agents', 'abc']],
  ['ex_agents', '1700', ['--agents', '1700']],
  ['ex_agents', '800:200', ['--agents', '800:200']],
  ['ex_agents', '-5', ['--agents', '-5']],
  ['ex_agents', '', ['--agents', '']],
  ['ex_runs', '0', ['--runs', '0']],
  ['ex_runs', '2.5', ['--runs', '2.5']],
  ['ex_max_steps', '0', ['--max-steps', '0']],
  ['ex_max_steps', '99999999999', ['--max-steps', '99999999999']],
  ['ex_seed', '9007199254740992', ['--seed', '9007199254740992']],
  ['ex_seed', 'x\t1', ['--seed', 'x\t1']],
];

ExperimentTest('bad values get the runner\'s messages beside their fields, and start nothing',
               async (page) => {
  for (const [id, text, args] of BadValues) {
    const expected = await RunnerRefusal(args);
    await page.fill(`#${id}`, text);
    Same(await page.textContent(`#${id}_message`), expected, `the message for ${id} '${text}'`);
    Same(await page.getAttribute(`#${id}`, 'aria-invalid'), 'true', `${id} marked`);
    Same(await page.isDisabled('#ex_run'), true, `Run with ${id} '${text}'`);
    // Return in a field submits the form: nothing starts either.
    await page.press(`#${id}`, 'Enter');
    Same(page.workers().length, 0, `workers after ${id} '${text}'`);
    Same(await page.isHidden('#ex_results'), true, `results after ${id} '${text}'`);
    await page.fill(`#${id}`, { ex_agents: '800', ex_runs: '20', ex_max_steps: '3000', ex_seed: '' }[id]);
    Same(await page.textContent(`#${id}_message`), '', `the message once ${id} is good again`);
  }
  await Fill(page, { thresholds: [] });
  Same(await page.textContent('#ex_thresholds_message'), await RunnerRefusal(['--threshold', '']),
       'the message with no threshold');
  Same(await page.isDisabled('#ex_run'), true, 'Run with no threshold');
  await Fill(page, { thresholds: [3], workers: 0 });
  Same(await page.textContent('#ex_workers_message'), "--jobs '0': must be from 1 to 32",
       'the message for no workers');
  Same(await page.isDisabled('#ex_run'), true, 'Run with no workers');
  await Fill(page, { workers: 2 });
  Same(await page.isDisabled('#ex_run'), false, 'Run with every value good');
});

// The workers a sweep has unless told otherwise: one per logical processor the browser reports,
// at most 32; one where it reports none.
Test('a sweep has one worker per logical processor by default, at most 32',
     async ({ browser, address }) => {
  for (const [reported, workers] of [[6, '6'], [15, '15'], [32, '32'], [64, '32'], [1, '1'],
                                     [undefined, '1']]) {
    const init = `Object.defineProperty(Navigator.prototype, 'hardwareConcurrency',
                                        { get: () => ${reported ?? 'undefined'} });`;
    const { context, page, errors } = await OpenPage(browser, address, undefined, { init });
    try {
      Same(await page.evaluate(() => navigator.hardwareConcurrency ?? null), reported ?? null,
           'the logical processors reported');
      await page.click('#B_experiment');
      await WaitFor(page, () => document.getElementById('experiment').dataset.ready === 'true');
      Same(await page.inputValue('#ex_workers'), workers, `workers with ${reported} reported`);
      Same(await page.isDisabled('#ex_run'), false, `Run with ${reported} reported`);
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  }
});

ExperimentTest('a sweep too large for the page\'s memory is refused with its largest size',
               async (page) => {
  await Fill(page, { agents: '0:1600', thresholds: [0, 1, 2, 3, 4, 5, 6, 7, 8], centres: 'both',
                     runs: 1000, maxSteps: 3000, series: false });
  await page.click('#ex_run');
  const refusal = await page.textContent('#ex_refusal');
  const most = Number(refusal.match(/at most (\d+) runs/)?.[1]);
  Check(/^This sweep of 28818000 runs could need up to \d+ MB for its records, more than the page may take here \(\d+ MB\)/
    .test(refusal), `the refusal: ${refusal}`);
  Same(page.workers().length, 0, 'workers of a refused sweep');
  Same(await page.isHidden('#ex_results'), true, 'results of a refused sweep');
  // Steps too: far fewer runs fit; the most it names does fit.
  await Fill(page, { agents: '800', thresholds: [3], centres: 'ten', series: true, runs: 100000 });
  await page.click('#ex_run');
  const stepsRefusal = await page.textContent('#ex_refusal');
  const mostWithSteps = Number(stepsRefusal.match(/at most (\d+) runs/)?.[1]);
  Check(mostWithSteps > 100 && mostWithSteps < most, `at most ${mostWithSteps} runs with steps`);
  await Fill(page, { runs: mostWithSteps, maxSteps: 1 });
  await page.click('#ex_run');
  await WaitFor(page, () => document.getElementById('experiment').dataset.sweep === 'running');
  Same(await page.isHidden('#ex_refusal'), true, 'the refusal once the sweep fits');
  await page.click('#ex_cancel');
});

// The section on a laptop and on a phone held upright, during and after a sweep, as pictures for
// people to look at; on the phone nothing is wider than the screen.
for (const [device, viewport] of [['laptop', { width: 1280, height: 800 }],
                                  ['phone', { width: 390, height: 844 }]]) {
  ExperimentTest(`the section on a ${device}`, async (page) => {
    await mkdir(options.work, { recursive: true });
    await Fill(page, { agents: '800,1400', thresholds: [0, 1, 2, 3, 4, 5, 6, 7, 8], centres: 'both',
                       runs: 8, maxSteps: 1000, seed: 1, workers: 4 });
    await page.click('#ex_run');
    await WaitFor(page, () => /^[1-9]\d* of/.test(document.getElementById('ex_progress_text').textContent),
                  null, 60000);
    await page.screenshot({ path: path.join(options.work, `experiment-${device}-running.png`), fullPage: true });
    await WaitFor(page, () => document.getElementById('experiment').dataset.sweep === 'complete',
                  null, 240000);
    await page.click('#ex_rows tr:nth-child(4)');
    await page.screenshot({ path: path.join(options.work, `experiment-${device}-done.png`), fullPage: true });
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      screen: window.innerWidth,
      wide: [...document.querySelectorAll('#experiment *')]
        .filter((element) => element.closest('.ex-table-box') === null)
        .filter((element) => element.getBoundingClientRect().right > window.innerWidth + 0.5)
        .map((element) => element.id || element.tagName),
    }));
    Same(widths.page, widths.screen, 'the page\'s width');
    // The chart is drawn at the width it is shown at (from 320 to 720 pixels), its texts at their
    // size.
    const chart = await page.evaluate(() => {
      const canvas = document.getElementById('ex_chart');
      return { drawn: canvas.width, shown: canvas.parentElement.clientWidth };
    });
    Same(chart.drawn, Math.round(Math.min(720, Math.max(320, chart.shown))),
         `the chart's width, shown ${chart.shown} pixels wide`);
    Same(widths.wide.join(' '), '', 'what reaches beyond the screen');
    const { bytes } = await Downloaded(page, '#ex_save_chart');
    Same(bytes.subarray(1, 4).toString(), 'PNG', 'the saved chart');
  }, viewport);
}

await RunTests();
