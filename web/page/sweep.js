// A sweep of the core, compiled to WebAssembly, behind a small JavaScript class: the experiment
// section reads the settings with it, writes the records' header and sums up each setting's runs;
// each worker makes runs with its own.
import SweepModule from './segregation_sweep.js';

const encoder = new TextEncoder();

// The settings' texts, in the order the module reads them.
export const Texts = ['agents', 'thresholds', 'runs', 'maxSteps', 'seed'];
export const CentreModes = ['ten', 'middle', 'both'];

// The places of a run's numbers and of a setting's summary, as the module writes them.
const OutcomeFields = ['setting', 'run', 'seed', 'stopped', 'steps', 'satisfied', 'unsatisfied',
  'likeShare', 'meanCentreDistance', 'thresholdEighths', 'firstLikeShare'];
const SummaryFields = ['runs', 'stoppedShare', 'stepsQ1', 'stepsMedian', 'stepsQ3',
  'likeShareMean', 'likeShareStandardError', 'likeShareQ1', 'likeShareMedian', 'likeShareQ3',
  'meanCentreDistance'];

export class Sweep {
  constructor(module) {
    this.module = module;
  }

  static async load() {
    return new Sweep(await SweepModule());
  }

  // Writes the texts into the module's input; returns their lengths in bytes.
  input(texts) {
    const encoded = texts.map((text) => encoder.encode(text));
    const start = this.module._sw_input(encoded.reduce((sum, bytes) => sum + bytes.length, 0));
    let at = start;
    for (const bytes of encoded) {
      this.module.HEAPU8.set(bytes, at);
      at += bytes.length;
    }
    return encoded.map((bytes) => bytes.length);
  }

  message() {
    return this.module.UTF8ToString(this.module._sw_message());
  }

  // Null when the runner takes the text of this setting (one of Texts), its message otherwise.
  check(name, text) {
    const [bytes] = this.input([text]);
    return this.module._sw_check(Texts.indexOf(name), bytes) ? null : this.message();
  }

  // Null when the runner takes the text as its --jobs from 1 to `most`, its message otherwise.
  checkJobs(text, most) {
    const [bytes] = this.input([text]);
    return this.module._sw_check_jobs(bytes, most) ? null : this.message();
  }

  // Sets up the sweep of these settings ({ agents, thresholds, runs, maxSteps, seed } as texts,
  // centres one of CentreModes, series and jsonLines true or false). Null when it was set up,
  // otherwise the runner's message for the first text refused.
  setUp(settings) {
    const bytes = this.input(Texts.map((name) => settings[name]));
    const done = this.module._sw_set_sweep(...bytes, CentreModes.indexOf(settings.centres),
                                           settings.series ? 1 : 0, settings.jsonLines ? 1 : 0);
    return done ? null : this.message();
  }

  get runCount() {
    return this.module._sw_run_count();
  }
  get settingCount() {
    return this.module._sw_setting_count();
  }
  setting(index) {
    const m = this.module;
    return {
      agents: m._sw_setting_agents(index),
      tenCentres: m._sw_setting_ten_centres(index) !== 0,
      thresholdEighths: m._sw_setting_threshold(index),
    };
  }

  // The lines the record file starts with, and the runner's options of the sweep.
  header() {
    return this.module.UTF8ToString(this.module._sw_header());
  }
  options() {
    return this.module.UTF8ToString(this.module._sw_options());
  }

  // Makes run `index` of the sweep: { text, numbers } with its records and its numbers.
  makeRun(index) {
    const text = this.module.UTF8ToString(this.module._sw_make_run(index));
    return { text, numbers: Float64Array.from(this.outcomeNumbers()) };
  }

  // Adds a run's numbers (as makeRun gave them, in any copy of the module) to its setting; runs
  // are added in the sweep's order, as the runner adds them.
  addToSummary(numbers) {
    this.outcomeNumbers().set(numbers);
    this.module._sw_summary_add();
  }

  // What the runs of a setting added so far came to; NaN where there is nothing to say.
  summary(setting) {
    const start = this.module._sw_summary(setting) >> 3;
    const numbers = this.module.HEAPF64.subarray(start, start + SummaryFields.length);
    return Object.fromEntries(SummaryFields.map((name, i) => [name, numbers[i]]));
  }

  outcomeNumbers() {
    const start = this.module._sw_outcome() >> 3;
    return this.module.HEAPF64.subarray(start, start + OutcomeFields.length);
  }
}

// A run's numbers by name.
export function Outcome(numbers) {
  return Object.fromEntries(OutcomeFields.map((name, i) => [name, numbers[i]]));
}
