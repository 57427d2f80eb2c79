// The page's experiment section: the settings of a sweep, read as the runner reads its options
// and refused with its messages; the sweep's runs made by Web Workers, each with the core in
// WebAssembly, while the page's own run goes on; the progress, Cancel and the results as they
// come: a row per setting, a chart, the runs of a setting, each of which can be opened as the
// page's run; and the sweep's records, the runner's file byte for byte.
import { Sweep, Outcome } from './sweep.js';
import { ExperimentChart } from './experiment_chart.js';
import { FreshSeed, Download } from './browser.js';

const $ = (id) => document.getElementById(id);

// Workers a sweep may have at most, whatever the browser reports.
export const MostWorkers = 32;
// The most a sweep's records and its runs' numbers may take of the page's memory: a quarter of
// what the device reports (browsers report at most 8 GB), from 256 MB to 1 GB.
const MiB = 1024 * 1024;
function MemoryBudget() {
  const device = (navigator.deviceMemory ?? 4) * 1024 * MiB;
  return Math.min(1024 * MiB, Math.max(256 * MiB, device / 4));
}
// The most a record can take, in bytes (every number at its longest), by format, and what the
// page keeps of a run besides.
const RunRecordBytes = { csv: 150, jsonl: 330 };
const StepRecordBytes = { csv: 145, jsonl: 290 };
const KeptPerRun = 64;
// The most runs a worker is given at a time.
const MostHandedOut = 16;
// Records are kept in pieces of about this many characters.
const PieceLength = 4 * MiB;
// The results are shown again at most this often while a sweep runs, in milliseconds.
const ShowEvery = 250;

// Builds an element: El('p', { id: 'x', class: 'y' }, child, 'text', ...).
function El(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === true) {
      element.setAttribute(name, '');
    } else if (value !== false && value !== null) {
      element.setAttribute(name, String(value));
    }
  }
  element.append(...children);
  return element;
}

// A text field with its label and the place of its message.
function TextField(id, label, value, hint = '') {
  return El('div', { class: 'ex-field' },
    El('label', { for: id }, label),
    El('input', { id, type: 'text', value, autocomplete: 'off', spellcheck: 'false',
                  inputmode: id === 'ex_agents' ? 'text' : 'numeric', placeholder: hint,
                  'aria-describedby': `${id}_message` }),
    El('span', { id: `${id}_message`, class: 'ex-message', 'aria-live': 'polite' }));
}

function Percent(value, decimals = 1) {
  return Number.isFinite(value) ? `${value.toFixed(decimals)}%` : '\u2013';
}
function Plain(value) {
  return Number.isFinite(value) ? String(Math.round(value * 100) / 100) : '\u2013';
}
function ThresholdText(eighths) {
  return `${eighths}/8 ${12.5 * eighths}%`;
}
function Megabytes(bytes) {
  return `${Math.ceil(bytes / MiB)} MB`;
}

// The columns of the results: heading and the text of a setting's summary.
const Columns = [
  ['centres', (s) => (s.tenCentres ? 'ten' : 'middle')],
  ['agents', (s) => String(s.agents)],
  ['threshold', (s) => ThresholdText(s.thresholdEighths)],
  ['runs', (s, m) => String(m.runs)],
  ['stopped', (s, m) => (m.runs > 0 ? Percent(100 * m.stoppedShare) : '\u2013')],
  ['steps q1', (s, m) => Plain(m.stepsQ1)],
  ['median', (s, m) => Plain(m.stepsMedian)],
  ['q3', (s, m) => Plain(m.stepsQ3)],
  ['like share', (s, m) => Percent(m.likeShareMean)],
  ['\u00b1 s.e.', (s, m) => Plain(m.likeShareStandardError)],
  ['q1', (s, m) => Percent(m.likeShareQ1)],
  ['median', (s, m) => Percent(m.likeShareMedian)],
  ['q3', (s, m) => Percent(m.likeShareQ3)],
  ['centre distance', (s, m) => Plain(m.meanCentreDistance)],
];

export class Experiment {
  // form: the page's form, whose run a run of the sweep can become.
  constructor(form, section, opener) {
    this.form = form;
    this.section = section;
    this.sweep = null;
    this.running = null;  // the sweep under way
    this.done = null;     // the last sweep, finished or cancelled
    this.build();
    opener.addEventListener('click', () => this.open());
  }

  build() {
    const thresholds = El('fieldset', { id: 'ex_thresholds', class: 'ex-field ex-thresholds',
                                        'aria-describedby': 'ex_thresholds_message' },
      El('legend', {}, 'Thresholds'),
      ...Array.from({ length: 9 }, (_, eighths) => El('label', {},
        El('input', { type: 'checkbox', id: `ex_t${eighths}`, value: eighths, checked: true }),
        `${eighths}/8`)),
      El('span', { id: 'ex_thresholds_message', class: 'ex-message', 'aria-live': 'polite' }));
    // One per logical processor the browser reports (one where it reports none); the page's own
    // run and its drawing take little of a processor beside them.
    const workers = String(Math.max(1, Math.min(navigator.hardwareConcurrency || 1, MostWorkers)));
    this.section.append(
      El('h2', {}, 'Experiment'),
      El('p', { class: 'ex-intro' }, 'Many runs of every combination of the settings, made by ' +
         'the workers of this page, with the same records as the experiments runner.'),
      El('form', { id: 'ex_form', novalidate: true },
        TextField('ex_agents', 'Agent counts', '800', '800, 200,800,1400 or 200:1600:200'),
        thresholds,
        El('div', { class: 'ex-field' },
          El('label', { for: 'ex_centres' }, 'Centres'),
          El('select', { id: 'ex_centres' },
            El('option', { value: 'ten' }, 'ten'),
            El('option', { value: 'middle' }, 'middle'),
            El('option', { value: 'both', selected: true }, 'both'))),
        TextField('ex_runs', 'Runs per setting', '20'),
        TextField('ex_max_steps', 'Step limit', '3000'),
        TextField('ex_seed', 'Seed', '', 'from the clock'),
        El('div', { class: 'ex-field' },
          El('label', {}, El('input', { id: 'ex_series', type: 'checkbox' }),
             'Records of every step too')),
        El('div', { class: 'ex-field' },
          El('label', { for: 'ex_format' }, 'Records as'),
          El('select', { id: 'ex_format' },
            El('option', { value: 'csv', selected: true }, 'CSV'),
            El('option', { value: 'jsonl' }, 'JSON lines'))),
        TextField('ex_workers', 'Workers', workers),
        El('div', { class: 'line ex-buttons' },
          El('button', { id: 'ex_run', type: 'submit', disabled: true }, 'Run'),
          El('button', { id: 'ex_cancel', type: 'button', disabled: true }, 'Cancel'))),
      El('p', { id: 'ex_refusal', class: 'ex-refusal', role: 'alert', hidden: true }),
      El('div', { id: 'ex_progress_box', class: 'ex-progress', hidden: true },
        El('progress', { id: 'ex_progress', max: 1, value: 0 }),
        El('span', { id: 'ex_progress_text', 'aria-live': 'off' })),
      El('div', { id: 'ex_results', hidden: true },
        El('p', { id: 'ex_state' }),
        El('p', { class: 'ex-command' }, 'The same records from the runner: ',
           El('code', { id: 'ex_command' })),
        El('div', { class: 'ex-table-box' },
          El('table', { id: 'ex_table' },
            El('caption', {}, 'A row per setting; choose one for its runs.'),
            El('thead', {}, El('tr', {}, ...Columns.map(([name]) => El('th', { scope: 'col' }, name)))),
            El('tbody', { id: 'ex_rows' }))),
        El('figure', { class: 'ex-figure' },
          El('canvas', { id: 'ex_chart', role: 'img',
                         'aria-label': 'Like share at the end and steps to stop against the threshold' }),
          El('figcaption', { id: 'ex_tip', 'aria-live': 'polite' })),
        El('div', { class: 'line' },
          El('button', { id: 'ex_download', type: 'button', disabled: true }, 'Download Records'),
          El('button', { id: 'ex_save_chart', type: 'button' }, 'Save Chart')),
        El('div', { id: 'ex_runs_box', hidden: true },
          El('h3', { id: 'ex_runs_title' }),
          El('div', { class: 'ex-table-box' },
            El('table', { id: 'ex_runs' },
              El('thead', {}, El('tr', {}, ...['run', 'seed', 'stopped', 'steps', 'like share', '']
                .map((name) => El('th', { scope: 'col' }, name)))),
              El('tbody', { id: 'ex_runs_rows' }))))));
    this.chart = new ExperimentChart($('ex_chart'), $('ex_tip'));

    $('ex_form').addEventListener('input', () => this.checkAll());
    $('ex_form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.start();
    });
    $('ex_cancel').addEventListener('click', () => this.cancel());
    $('ex_download').addEventListener('click', () => this.downloadRecords());
    $('ex_save_chart').addEventListener('click', () => {
      $('ex_chart').toBlob((blob) => Download(blob, `sweep-${this.done?.seed ?? 'chart'}.png`),
                           'image/png');
    });
    $('ex_rows').addEventListener('click', (event) => {
      const row = event.target.closest('tr');
      if (row) {
        this.showRuns(Number(row.dataset.setting));
      }
    });
    $('ex_rows').addEventListener('keydown', (event) => {
      const row = event.target.closest('tr');
      if (row && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();
        this.showRuns(Number(row.dataset.setting));
      }
    });
    $('ex_runs_rows').addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) {
        this.openRun(Number(button.dataset.setting), Number(button.dataset.run));
      }
    });
  }

  // Shows the section (loading the sweep's module the first time) and goes there.
  async open() {
    this.section.hidden = false;
    this.section.scrollIntoView({ block: 'start' });
    if (this.sweep === null) {
      this.sweep = await Sweep.load();
      this.checkAll();
      this.section.dataset.ready = 'true';
    }
  }

  // --- Settings ---

  texts() {
    const thresholds = [];
    for (let eighths = 0; eighths <= 8; ++eighths) {
      if ($(`ex_t${eighths}`).checked) {
        thresholds.push(eighths);
      }
    }
    return {
      agents: $('ex_agents').value,
      thresholds: thresholds.join(','),
      runs: $('ex_runs').value,
      maxSteps: $('ex_max_steps').value,
      seed: $('ex_seed').value,
      centres: $('ex_centres').value,
      series: $('ex_series').checked,
      jsonLines: $('ex_format').value === 'jsonl',
      workers: $('ex_workers').value,
    };
  }

  // Reads every field as the runner reads its option, shows each refusal beside its field, and
  // lets Run start only when all are taken. Returns whether all are.
  checkAll() {
    if (this.sweep === null) {
      return false;
    }
    const texts = this.texts();
    const refusals = {
      ex_agents: this.sweep.check('agents', texts.agents),
      ex_thresholds: this.sweep.check('thresholds', texts.thresholds),
      ex_runs: this.sweep.check('runs', texts.runs),
      ex_max_steps: this.sweep.check('maxSteps', texts.maxSteps),
      ex_seed: texts.seed === '' ? null : this.sweep.check('seed', texts.seed),
      ex_workers: this.sweep.checkJobs(texts.workers, MostWorkers),
    };
    for (const [id, refusal] of Object.entries(refusals)) {
      $(`${id}_message`).textContent = refusal ?? '';
      $(id).setAttribute('aria-invalid', refusal === null ? 'false' : 'true');
    }
    const valid = Object.values(refusals).every((refusal) => refusal === null);
    $('ex_run').disabled = !valid || this.running !== null;
    return valid;
  }

  // --- The sweep ---

  start() {
    if (this.running !== null || !this.checkAll()) {
      return;
    }
    const texts = this.texts();
    const settings = { ...texts, seed: texts.seed === '' ? FreshSeed() : texts.seed };
    const refused = this.sweep.setUp(settings);
    if (refused !== null) {
      this.refuse(refused);
      return;
    }
    const count = this.sweep.runCount;
    const format = settings.jsonLines ? 'jsonl' : 'csv';
    const perRun = KeptPerRun + (settings.series ? Number(settings.maxSteps) * StepRecordBytes[format]
                                                 : RunRecordBytes[format]);
    const budget = MemoryBudget();
    if (count * perRun > budget) {
      const most = Math.floor(budget / perRun);
      this.refuse(`This sweep of ${count} runs could need up to ${Megabytes(count * perRun)} ` +
                  `for its records, more than the page may take here (${Megabytes(budget)}): ` +
                  `with these settings it may have at most ${most} runs` +
                  (settings.series ? ' (fewer steps per run, or records of the runs alone, ' +
                                     'allow more).' : '.'));
      return;
    }
    this.refuse(null);
    const settingCount = this.sweep.settingCount;
    const sweep = {
      settings,
      seed: settings.seed,
      format,
      count,
      runsPerSetting: Number(settings.runs),
      settingsOf: Array.from({ length: settingCount }, (_, i) => this.sweep.setting(i)),
      header: this.sweep.header(),
      options: this.sweep.options(),
      workers: [],
      next: 0,          // the next run to hand out
      finished: 0,
      pending: new Map(),  // runs finished ahead of the next in order
      inOrder: 0,       // runs whose records are in the pieces
      pieces: [],
      piece: '',
      runs: new Array(settingCount).fill(null),  // each setting's runs, made when its first ends
      changed: new Set(),
      started: performance.now(),
      ended: null,
      partial: false,
    };
    this.running = sweep;
    this.done = sweep;
    this.showStarted(sweep);
    const workerCount = Math.min(Number(settings.workers), count);
    // Runs are handed out a few at a time: enough to spare the page a message for every short
    // run, few enough that every worker has work until near the end.
    sweep.handful = Math.max(1, Math.min(MostHandedOut, Math.floor(count / (16 * workerCount))));
    for (let i = 0; i < workerCount; ++i) {
      const worker = new Worker(new URL('./sweep_worker.js', import.meta.url), { type: 'module' });
      worker.onmessage = ({ data }) => this.heard(sweep, worker, data);
      worker.onerror = (event) => this.failed(sweep, event.message ?? 'a worker failed');
      worker.postMessage({ type: 'sweep', settings });
      sweep.workers.push(worker);
    }
    this.section.dataset.sweep = 'running';
  }

  heard(sweep, worker, data) {
    if (sweep !== this.running) {
      return;
    }
    if (data.type === 'ready') {
      // Two handfuls each, so that a worker never waits for its next.
      worker.owed = 0;
      this.handOut(sweep, worker);
      this.handOut(sweep, worker);
    } else if (data.type === 'runs') {
      const fields = data.numbers.length / data.indices.length;
      data.indices.forEach((index, i) => {
        this.take(sweep, index, data.texts[i], data.numbers.subarray(i * fields, (i + 1) * fields));
      });
      worker.owed -= data.indices.length;
      if (sweep.finished === sweep.count) {
        this.finish(sweep, false);
      } else if (worker.owed <= sweep.handful) {
        this.handOut(sweep, worker);
      }
    } else if (data.type === 'error') {
      this.failed(sweep, data.message);
    }
  }

  // The next handful of runs to a worker.
  handOut(sweep, worker) {
    if (sweep.next < sweep.count) {
      const to = Math.min(sweep.count, sweep.next + sweep.handful);
      worker.postMessage({ type: 'runs', from: sweep.next, to });
      worker.owed += to - sweep.next;
      sweep.next = to;
    }
  }

  // A finished run. Its records, its numbers for its setting's summary and its row go on in the
  // sweep's order, once every run before it is in.
  take(sweep, index, text, numbers) {
    sweep.pending.set(index, { text, numbers });
    sweep.finished += 1;
    while (sweep.pending.has(sweep.inOrder)) {
      const run = sweep.pending.get(sweep.inOrder);
      sweep.pending.delete(sweep.inOrder);
      sweep.inOrder += 1;
      sweep.piece += run.text;
      if (sweep.piece.length >= PieceLength) {
        sweep.pieces.push(sweep.piece);
        sweep.piece = '';
      }
      this.count(sweep, run.numbers);
    }
    this.showSoon(sweep);
  }

  // A run in its setting's summary and among its runs.
  count(sweep, numbers) {
    this.sweep.addToSummary(numbers);
    const run = Outcome(numbers);
    let runs = sweep.runs[run.setting];
    if (runs === null) {
      const n = sweep.runsPerSetting;
      runs = { seed: new Float64Array(n), stopped: new Uint8Array(n), steps: new Int32Array(n),
               likeShare: new Float64Array(n), made: new Uint8Array(n) };
      sweep.runs[run.setting] = runs;
    }
    runs.seed[run.run] = run.seed;
    runs.stopped[run.run] = run.stopped;
    runs.steps[run.run] = run.steps;
    runs.likeShare[run.run] = run.likeShare;
    runs.made[run.run] = 1;
    sweep.changed.add(run.setting);
  }

  finish(sweep, partial) {
    for (const worker of sweep.workers) {
      worker.terminate();
    }
    sweep.workers = [];
    // The runs done after one still missing count too, still in the sweep's order.
    for (const index of [...sweep.pending.keys()].sort((a, b) => a - b)) {
      this.count(sweep, sweep.pending.get(index).numbers);
    }
    sweep.pending.clear();
    sweep.partial = partial;
    sweep.ended = performance.now();
    if (!partial) {
      sweep.pieces.push(sweep.piece);
      sweep.piece = '';
    }
    this.running = null;
    this.section.dataset.sweep = partial ? 'partial' : 'complete';
    this.show(sweep);
    this.checkAll();
  }

  // Cancel: every worker ends at once; what was done stays shown, marked as partial.
  cancel() {
    if (this.running !== null) {
      this.finish(this.running, true);
    }
  }

  failed(sweep, message) {
    if (sweep === this.running) {
      this.finish(sweep, true);
      this.refuse(`The sweep stopped: ${message}`);
    }
  }

  refuse(message) {
    $('ex_refusal').hidden = message === null;
    $('ex_refusal').textContent = message ?? '';
  }

  downloadRecords() {
    const sweep = this.done;
    if (sweep === null || sweep.partial || sweep.ended === null) {
      return;
    }
    const type = sweep.format === 'csv' ? 'text/csv' : 'application/x-ndjson';
    Download(new Blob([sweep.header, ...sweep.pieces], { type }),
             `sweep-${sweep.seed}.${sweep.format}`);
  }

  // The page's run becomes run `run` of setting `setting`: its settings in the form's controls
  // and its seed, the run the runner's --run-seed makes.
  openRun(setting, run) {
    const sweep = this.done;
    const of = sweep.settingsOf[setting];
    const seed = sweep.runs[setting].seed[run];
    $('Edit_anzAg').value = String(of.agents);
    $('CB_mCent').checked = of.tenCentres;
    $('TrB_thresh').value = String(of.thresholdEighths);
    this.form.thresholdChange();
    if (this.form.newRun(String(seed))) {
      $('ZeichenPanel').scrollIntoView({ block: 'start' });
    }
  }

  // --- Showing it ---

  showStarted(sweep) {
    const rows = sweep.settingsOf.map((setting, i) => {
      const row = El('tr', { tabindex: 0, 'data-setting': i });
      row.append(...Columns.map(([, text]) => El('td', {}, text(setting, this.sweep.summary(i)))));
      return row;
    });
    $('ex_rows').replaceChildren(...rows);
    $('ex_runs_box').hidden = true;
    $('ex_results').hidden = false;
    $('ex_progress_box').hidden = false;
    $('ex_cancel').disabled = false;
    $('ex_run').disabled = true;
    $('ex_download').disabled = true;
    $('ex_command').textContent = `segregation-batch ${sweep.options}` +
        `${sweep.format === 'jsonl' ? ' --format jsonl' : ''} --out sweep.${sweep.format}`;
    this.show(sweep);
  }

  // Shows the results again after ShowEvery, once the browser has time to spare between the page's
  // frames (soon after, at most half as long again).
  showSoon(sweep) {
    if (this.showTimer === undefined) {
      this.showTimer = setTimeout(() => {
        const show = () => {
          this.showTimer = undefined;
          if (sweep === this.done) {
            this.show(sweep);
          }
        };
        if (window.requestIdleCallback) {
          requestIdleCallback(show, { timeout: ShowEvery / 2 });
        } else {
          show();
        }
      }, ShowEvery);
    }
  }

  show(sweep) {
    const seconds = ((sweep.ended ?? performance.now()) - sweep.started) / 1000;
    const rate = seconds > 0 ? sweep.finished / seconds : 0;
    $('ex_progress').value = sweep.finished / sweep.count;
    const workers = Math.min(Number(sweep.settings.workers), sweep.count);
    if (sweep.ended === null) {
      const left = rate > 0 ? Math.ceil((sweep.count - sweep.finished) / rate) : null;
      $('ex_progress_text').textContent = `${sweep.finished} of ${sweep.count} runs, ` +
          `${rate.toFixed(1)} runs/s, ${left === null ? 'time left unknown' : `${left} s left`}`;
      $('ex_state').textContent = `Sweep seed ${sweep.seed}: running on ${workers} workers.`;
    } else {
      $('ex_progress_text').textContent = `${sweep.finished} of ${sweep.count} runs in ` +
          `${seconds.toFixed(1)} s (${rate.toFixed(1)} runs/s) on ${workers} workers`;
      $('ex_state').textContent = sweep.partial
        ? `Sweep seed ${sweep.seed}: cancelled after ${sweep.finished} of ${sweep.count} runs. ` +
          'The results are partial; records are kept only of a whole sweep.'
        : `Sweep seed ${sweep.seed}: all ${sweep.count} runs done.`;
      $('ex_cancel').disabled = true;
      $('ex_download').disabled = sweep.partial;
    }
    $('ex_state').classList.toggle('ex-partial', sweep.partial);
    const rows = $('ex_rows').children;
    for (const setting of sweep.changed) {
      const summary = this.sweep.summary(setting);
      const cells = rows[setting].children;
      // (A cell is written only when its text changes: the table is measured again where written.)
      Columns.forEach(([, text], column) => {
        const shown = text(sweep.settingsOf[setting], summary);
        if (cells[column].textContent !== shown) {
          cells[column].textContent = shown;
        }
      });
    }
    if (sweep.changed.has(this.shownRuns) && !$('ex_runs_box').hidden) {
      this.showRuns(this.shownRuns);
    }
    sweep.changed.clear();
    this.drawChart(sweep);
  }

  drawChart(sweep) {
    const lines = new Map();
    sweep.settingsOf.forEach((setting, i) => {
      const key = `${setting.tenCentres ? 'ten' : 'middle'} ${setting.agents}`;
      if (!lines.has(key)) {
        lines.set(key, { name: `${key} agents`, dashed: !setting.tenCentres, points: [] });
      }
      const m = this.sweep.summary(i);
      if (m.runs > 0) {
        lines.get(key).points.push({
          eighths: setting.thresholdEighths,
          like: { mean: m.likeShareMean, q1: m.likeShareQ1, q3: m.likeShareQ3 },
          steps: { median: m.stepsMedian, q1: m.stepsQ1, q3: m.stepsQ3 },
          text: `${ThresholdText(setting.thresholdEighths)}: ${m.runs} runs, ` +
                `${Percent(100 * m.stoppedShare)} stopped, steps median ${Plain(m.stepsMedian)} ` +
                `(${Plain(m.stepsQ1)} to ${Plain(m.stepsQ3)}), like share ${Percent(m.likeShareMean)} ` +
                `\u00b1 ${Plain(m.likeShareStandardError)} (${Percent(m.likeShareQ1)} to ` +
                `${Percent(m.likeShareQ3)})`,
        });
      }
    });
    this.chart.show([...lines.values()]);
  }

  // The runs of a setting made so far, each with the button that opens it as the page's run.
  showRuns(setting) {
    const sweep = this.done;
    this.shownRuns = setting;
    const of = sweep.settingsOf[setting];
    $('ex_runs_title').textContent = `Runs of ${of.tenCentres ? 'ten centres' : 'the middle centre'}, ` +
        `${of.agents} agents, threshold ${ThresholdText(of.thresholdEighths)}`;
    const runs = sweep.runs[setting];
    const rows = [];
    for (let run = 0; runs !== null && run < sweep.runsPerSetting; ++run) {
      if (runs.made[run]) {
        rows.push(El('tr', {},
          El('td', {}, String(run)),
          El('td', {}, String(runs.seed[run])),
          El('td', {}, runs.stopped[run] ? 'yes' : 'no'),
          El('td', {}, String(runs.steps[run])),
          El('td', {}, Percent(runs.likeShare[run], 2)),
          El('td', {}, El('button', { type: 'button', 'data-setting': setting, 'data-run': run },
                          'Open'))));
      }
    }
    $('ex_runs_rows').replaceChildren(...rows);
    $('ex_runs_box').hidden = false;
  }
}
