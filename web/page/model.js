// The world of the page: the C++ core compiled to WebAssembly, behind a small JavaScript class.
import SegregationModule from './segregation.js';

const encoder = new TextEncoder();

export class Model {
  constructor(module) {
    this.module = module;
    this.runs = 0;  // the runs set up so far
  }

  static async load() {
    return new Model(await SegregationModule());
  }

  // Puts a text into the module's memory for the next call that reads one; returns its bytes.
  input(text) {
    const bytes = encoder.encode(text);
    this.module.HEAPU8.set(bytes, this.module._sg_input(bytes.length));
    return bytes.length;
  }

  // Sets up a new run with the agent count as typed and, when seedText is not null, that seed.
  // Returns null when the run was set up, otherwise the message saying which value was refused
  // (the run then goes on as it was).
  newRun(countText, tenCenters, thresholdEighths, seedText = null) {
    const count = encoder.encode(countText);
    const seed = seedText === null ? null : encoder.encode(seedText);
    const input = this.module._sg_input(count.length + (seed ? seed.length : 0));
    this.module.HEAPU8.set(count, input);
    if (seed) {
      this.module.HEAPU8.set(seed, input + count.length);
    }
    const done = this.module._sg_new_run(count.length, tenCenters ? 1 : 0, thresholdEighths,
                                         seed ? seed.length : -1);
    this.runs += done ? 1 : 0;
    return done ? null : this.module.UTF8ToString(this.module._sg_message());
  }

  // One step. The cells it changed are found by look().
  step() {
    this.module._sg_step();
  }

  // Looks at the cells the steps since the last look (or the setup) changed; returns how many
  // look different now. Once a frame: a cell that several steps changed is looked at once.
  look() {
    return this.module._sg_look();
  }

  // The cells whose look the last look or setup changed, as indices row * columns + column. The
  // view is valid until the next call into the model.
  changedCells(count) {
    const start = this.module._sg_changed_cells() >> 2;
    return this.module.HEAP32.subarray(start, start + count);
  }

  // One byte a cell, row by row: 1 occupied, 2 the agent is of kind one, 4 a centre. Valid until
  // the next call into the model.
  cellLooks() {
    const start = this.module._sg_cell_looks();
    return this.module.HEAPU8.subarray(start, start + this.columns * this.rows);
  }

  get columns() {
    return this.module._sg_columns();
  }
  get rows() {
    return this.module._sg_rows();
  }

  // What the last step left (all zero before a run's first step).
  record() {
    const m = this.module;
    return {
      step: m._sg_step_count(),
      satisfied: m._sg_satisfied(),
      unsatisfied: m._sg_unsatisfied(),
      likeShare: m._sg_like_share(),
      meanCenterDistance: m._sg_mean_center_distance(),
    };
  }

  get running() {
    return this.module._sg_running() !== 0;
  }
  // Whether the run stopped by itself (no agent unsatisfied), rather than being paused.
  get stoppedByItself() {
    return this.module._sg_stopped_by_itself() !== 0;
  }
  pauseOrResume() {
    this.module._sg_pause_or_resume();
  }
  setThresholdEighths(eighths) {
    this.module._sg_set_threshold(eighths);
  }
  // The threshold in percent as the form's label shows it ("37.5").
  thresholdPercentText(eighths) {
    return this.module.UTF8ToString(this.module._sg_threshold_percent(eighths));
  }
  // The settings the run was set up with, and its seed (as decimal text: a seed may not fit a
  // JavaScript number).
  get agentCount() {
    return this.module._sg_agent_count();
  }
  get tenCenters() {
    return this.module._sg_ten_centres() !== 0;
  }
  get setupThresholdEighths() {
    return this.module._sg_setup_threshold();
  }
  get runSeed() {
    return this.module.UTF8ToString(this.module._sg_run_seed());
  }
  // The run's steps so far as comma-separated values, as the window exports them.
  exportData() {
    return this.module.UTF8ToString(this.module._sg_export_data());
  }
  // The same text as a Blob, made part by part so that the module never holds it whole; between
  // parts the page goes on answering (awaiting `pause()` after each). Null when the run was set
  // up anew meanwhile.
  async exportBlob(pause = async () => {}) {
    const m = this.module;
    const run = this.runs;
    const parts = [];
    for (let part = 0; ; ++part) {
      const start = m._sg_export_part(part);
      const length = m._sg_output_length();
      if (part > 0 && length === 0) {
        break;
      }
      parts.push(m.HEAPU8.slice(start, start + length));
      await pause();
      if (this.runs !== run) {
        parts.length = 0;
        break;
      }
    }
    m._sg_export_part(-1);  // lets the last part's room go
    return parts.length > 0 ? new Blob(parts, { type: 'text/csv' }) : null;
  }
  // Keeps only the first `steps` steps of a run for its export (for tests of the cap).
  keepSteps(steps) {
    this.module._sg_keep_steps(steps);
  }

  // The run a link names: { agents, tenCenters, thresholdEighths, seed (text, or null) }, or
  // { message } for a part it refuses.
  readLink(text) {
    const m = this.module;
    if (!m._sg_read_link(this.input(text))) {
      return { message: m.UTF8ToString(m._sg_link_message()) };
    }
    const seed = m.UTF8ToString(m._sg_link_seed());
    return {
      agents: m._sg_link_agents(),
      tenCenters: m._sg_link_ten_centres() !== 0,
      thresholdEighths: m._sg_link_threshold(),
      seed: seed === '' ? null : seed,
    };
  }
  // The link of the run in hand ("agents=800&threshold=3&centres=ten&seed=123").
  get runLink() {
    return this.module.UTF8ToString(this.module._sg_run_link());
  }
  // The program's version, as in "1.0".
  get version() {
    return this.module.UTF8ToString(this.module._sg_version()).split(' ').at(-1);
  }
}
