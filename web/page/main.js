// The page's form: wires the controls to the model, steps the run in batches per animation frame
// and draws the grid and the chart once per frame.
import { Model } from './model.js';
import { GridView } from './grid_view.js';
import { Chart } from './chart.js';
import { Experiment } from './experiment.js';
import { FreshSeed, Download } from './browser.js';

const $ = (id) => document.getElementById(id);

// The most steps a frame takes before it leaves the rest to the next one, in milliseconds of
// work, so that the page keeps answering at any speed.
const FrameWorkMilliseconds = 12;
// A frame after a long pause (a hidden tab, a busy machine) catches up at most this much time.
const MaxCatchUpMilliseconds = 100;

class Form {
  constructor(model) {
    this.model = model;
    this.view = new GridView($('DrawImage'), model.columns, model.rows);
    this.chart = new Chart($('RChart1'));
    this.stepMilliseconds = 1;
    this.owed = 0;
    this.lastFrame = null;
    this.statusStale = true;
    this.stepsTaken = 0;
    this.wire();
    this.thresholdChange();
    this.newRun(FreshSeed());
  }

  wire() {
    $('B_setup').addEventListener('click', () => this.setupClick());
    $('setup_form').addEventListener('submit', (event) => {
      event.preventDefault();  // Return in the count field sets up a run, as "new Setup" does
      this.setupClick();
    });
    $('B_stop').addEventListener('click', () => this.stopClick());
    $('TrB_thresh').addEventListener('input', () => this.thresholdChange());
    $('B_step').addEventListener('click', () => this.stepClick());
    $('speed').addEventListener('change', () => this.setSpeed(Number($('speed').value)));
    $('like_share').addEventListener('change', () => {
      this.chart.setLikeShareShown($('like_share').checked);
      this.render();
    });
    $('B_repeat').addEventListener('click', () => this.newRun(this.model.runSeed));
    $('B_seed').addEventListener('click', () => this.askSeed());
    $('seed_dialog').addEventListener('close', () => {
      if ($('seed_dialog').returnValue === 'ok') {
        this.newRun($('seed_text').value);
      }
    });
    $('B_picture').addEventListener('click', () => this.savePicture());
    $('B_export').addEventListener('click', () => this.exportData());
    $('message_ok').addEventListener('click', () => this.hideMessage());
    document.addEventListener('visibilitychange', () => {
      this.lastFrame = null;  // a hidden tab neither draws nor steps; nothing is owed on return
    });
  }

  // --- Handlers, as the window's ---

  setupClick() {
    this.newRun(FreshSeed());
  }

  // A new run with the count typed and the centre mode ticked; with a seed text, that seed.
  newRun(seedText) {
    const message = this.model.newRun($('Edit_anzAg').value, $('CB_mCent').checked,
                                      Number($('TrB_thresh').value), seedText);
    if (message !== null) {
      this.showMessage(message);
      return false;
    }
    this.hideMessage();
    this.runChanged(true);
    this.render();
    return true;
  }

  stopClick() {
    this.model.pauseOrResume();
    this.runChanged(false);
    this.render();
  }

  // A step is taken only while the run is paused; running, the frames take them.
  stepClick() {
    if (!this.model.running) {
      this.step();
      this.runChanged(false);
      this.render();
    }
  }

  thresholdChange() {
    const eighths = Number($('TrB_thresh').value);
    const percent = this.model.thresholdPercentText(eighths);
    $('Lbl_B').textContent = `${eighths}/8`;
    $('Lbl_P').textContent = percent;
    $('TrB_thresh').setAttribute('aria-valuetext', `${eighths}/8 = ${percent} %`);
    this.model.setThresholdEighths(eighths);
  }

  setSpeed(milliseconds) {
    this.stepMilliseconds = milliseconds;
    this.owed = 0;
    this.statusStale = true;
    this.render();
  }

  askSeed() {
    $('seed_text').value = this.model.runSeed;
    $('seed_dialog').showModal();
    $('seed_text').select();
  }

  savePicture() {
    $('DrawImage').toBlob((blob) => Download(blob, `segregation-${this.model.runSeed}.png`),
                          'image/png');
  }

  exportData() {
    const blob = new Blob([this.model.exportData()], { type: 'text/csv' });
    Download(blob, `segregation-${this.model.runSeed}.csv`);
  }

  // The message of a refused value, with the focus on its OK until it is dismissed; the focus
  // then goes back where it was.
  showMessage(text) {
    if ($('message').hidden) {
      this.focusBeforeMessage = document.activeElement;
    }
    $('message_text').textContent = text;
    $('message').hidden = false;
    $('message_ok').focus();
  }

  hideMessage() {
    if ($('message').hidden) {
      return;
    }
    $('message').hidden = true;
    this.focusBeforeMessage?.focus();
    this.focusBeforeMessage = null;
  }

  // --- The run ---

  step() {
    const changed = this.model.step();
    this.view.markChanged(this.model.changedCells(changed));
    const record = this.model.record();
    this.chart.add(record);
    this.stepsTaken += 1;
    this.statusStale = true;
    return record;
  }

  // After a setup (fresh) or a change of the run's state.
  runChanged(fresh) {
    if (fresh) {
      this.view.markAll();
      this.chart.restart(this.model.agentCount);
      this.owed = 0;
    }
    $('B_step').disabled = this.model.running;
    this.statusStale = true;
  }

  // Takes the steps owed since the last frame, at most FrameWorkMilliseconds of them.
  frame(time) {
    if (this.model.running) {
      if (this.lastFrame !== null) {
        this.owed += Math.min(time - this.lastFrame, MaxCatchUpMilliseconds) / this.stepMilliseconds;
      } else if (this.owed < 1) {
        this.owed = 1;
      }
      const deadline = performance.now() + FrameWorkMilliseconds;
      while (this.owed >= 1 && this.model.running) {
        this.step();
        this.owed -= 1;
        if (performance.now() > deadline) {
          this.owed = 0;
          break;
        }
      }
      if (!this.model.running) {
        this.runChanged(false);  // it stopped by itself
      }
    } else {
      this.owed = 0;
    }
    this.lastFrame = time;
    this.render();
  }

  // Shows what changed: a frame the steps it took, a handler what it did, at once, as the
  // window's labels show it.
  render() {
    this.view.draw(this.model.cellLooks());
    this.chart.draw();
    if (this.statusStale) {
      this.showStatus();
    }
  }

  showStatus() {
    this.statusStale = false;
    const record = this.model.record();
    const measured = record.step > 0;
    const none = '\u2013';
    $('lbl_Steps').textContent = measured ? String(record.step) : 'lbl_Steps';
    $('Lbl_satisfied').textContent = `satisfied: ${measured ? record.satisfied : none}`;
    $('Lbl_unsatisfied').textContent = `unsatisfied: ${measured ? record.unsatisfied : none}`;
    $('Lbl_similar').textContent =
        `similar: ${measured ? record.likeShare.toFixed(1) + ' %' : none}`;
    $('Lbl_distance').textContent =
        `centre distance: ${measured ? record.meanCenterDistance.toFixed(2) : none}`;
    const speedName = this.stepMilliseconds === 1 ? 'fastest' : `${1000 / this.stepMilliseconds} steps/s`;
    $('Lbl_speed').textContent = `speed: ${speedName}${this.model.running ? '' : ' (stopped)'}`;
    $('Lbl_seed').textContent = `seed: ${this.model.runSeed}`;
  }
}

async function Start() {
  const model = await Model.load();
  const form = new Form(model);
  const experiment = new Experiment(form, $('experiment'), $('B_experiment'));
  $('loading').remove();
  const loop = (time) => {
    form.frame(time);
    requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  // For the page's tests and benchmarks.
  window.segregation = { model, form, experiment };
  document.body.dataset.ready = 'true';
}

Start().catch((error) => {
  $('loading').textContent = `The simulation could not be loaded: ${error.message}`;
});
