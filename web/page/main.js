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
// The threshold's track bar: arrow keys move it by 1, Page Up, Page Down and clicks beside the
// thumb by 2, Home and End to its ends.
const ThresholdPage = 2;

// The speeds, as the window's Run > Speed menu has them: milliseconds a step, and their names.
const Speeds = [1, 5, 20, 100, 500];

class Form {
  constructor(model) {
    this.model = model;
    this.view = new GridView($('DrawImage'), model.columns, model.rows);
    this.view.onResize = () => this.render();
    this.chart = new Chart($('RChart1'));
    this.stepMilliseconds = 1;
    this.owed = 0;
    this.lastFrame = null;
    this.statusStale = true;
    this.stepsTaken = 0;
    this.wasRunning = false;
    this.wire();
    this.thresholdChange();
    this.followLink(true);
  }

  wire() {
    $('B_setup').addEventListener('click', () => this.setupClick());
    $('setup_form').addEventListener('submit', (event) => {
      event.preventDefault();  // Return in the count field sets up a run, as "new Setup" does
      this.setupClick();
    });
    $('B_stop').addEventListener('click', () => this.stopClick());
    $('TrB_thresh').addEventListener('input', () => this.thresholdChange());
    $('TrB_thresh').addEventListener('keydown', (event) => this.thresholdKey(event));
    $('TrB_thresh').addEventListener('pointerdown', (event) => this.thresholdPointer(event));
    $('B_step').addEventListener('click', () => this.stepClick());
    $('speed').addEventListener('change', () => this.setSpeed(Number($('speed').value)));
    $('like_share').addEventListener('change', () => {
      this.chart.setLikeShareShown($('like_share').checked);
      this.render();
    });
    $('B_repeat').addEventListener('click', () => this.repeatRun());
    $('B_seed').addEventListener('click', () => this.askSeed());
    $('seed_dialog').addEventListener('close', () => {
      if ($('seed_dialog').returnValue === 'ok') {
        this.newRun($('seed_text').value);
      }
    });
    $('B_picture').addEventListener('click', () => this.savePicture());
    $('B_chart').addEventListener('click', () => this.saveChart());
    $('B_export').addEventListener('click', () => this.exportData());
    $('B_link').addEventListener('click', () => this.copyLink());
    $('B_help').addEventListener('click', () => $('help_dialog').showModal());
    $('B_about').addEventListener('click', () => $('about_dialog').showModal());
    $('about_version').textContent = this.model.version;
    $('message_ok').addEventListener('click', () => this.hideMessage());
    document.addEventListener('keydown', (event) => this.key(event));
    window.addEventListener('hashchange', () => this.followLink(false));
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
    const model = this.model;
    this.announce(`New run: ${model.agentCount} agents, threshold ${model.setupThresholdEighths}/8, ` +
                  `${model.tenCenters ? 'ten centres' : 'the middle centre'}, seed ${model.runSeed}.`);
    return true;
  }

  // The run again as it was set up: its seed, agent count, centre mode and the threshold it
  // started with, which the controls show again.
  repeatRun() {
    const model = this.model;
    this.showSettings(model.agentCount, model.tenCenters, model.setupThresholdEighths);
    this.newRun(model.runSeed);
  }

  showSettings(agents, tenCenters, thresholdEighths) {
    $('Edit_anzAg').value = String(agents);
    $('CB_mCent').checked = tenCenters;
    $('TrB_thresh').value = String(thresholdEighths);
    this.thresholdChange();
  }

  // Sets up the run that the address's link names (#agents=800&threshold=3&centres=ten&seed=123),
  // with a fresh seed where it gives none. A part it refuses gets its message; the page's first
  // run is then the default one, a later run goes on as it was.
  followLink(first) {
    const run = location.hash.length > 1 ? this.model.readLink(location.hash) : {};
    if (run.agents !== undefined) {
      this.showSettings(run.agents, run.tenCenters, run.thresholdEighths);
      if (this.newRun(run.seed ?? FreshSeed())) {
        return;
      }
    }
    if (first) {
      this.newRun(FreshSeed());
    }
    if (run.message !== undefined) {
      this.showMessage(run.message);
    }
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

  moveThreshold(by) {
    const slider = $('TrB_thresh');
    const moved = Math.min(8, Math.max(0, Number(slider.value) + by));
    if (moved !== Number(slider.value)) {
      slider.value = String(moved);
      this.thresholdChange();
    }
  }

  // Page Up and Page Down move the track bar by 2, as the form's does (the browser's slider moves
  // by 1); the arrows, Home and End are the browser's own.
  thresholdKey(event) {
    if (event.key === 'PageUp' || event.key === 'PageDown') {
      event.preventDefault();
      this.moveThreshold(event.key === 'PageUp' ? ThresholdPage : -ThresholdPage);
    }
  }

  // A click beside the thumb moves it by 2 towards the click, as on the form's track bar; the
  // thumb itself is dragged as the browser drags it.
  thresholdPointer(event) {
    const slider = $('TrB_thresh');
    const box = slider.getBoundingClientRect();
    const thumb = ThumbWidth(slider);
    const at = box.left + thumb / 2 + ((box.width - thumb) * Number(slider.value)) / 8;
    if (Math.abs(event.clientX - at) > thumb / 2) {
      event.preventDefault();
      slider.focus();
      this.moveThreshold(event.clientX > at ? ThresholdPage : -ThresholdPage);
    }
  }

  setSpeed(milliseconds) {
    this.stepMilliseconds = milliseconds;
    $('speed').value = String(milliseconds);
    this.owed = 0;  // steps owed at the old speed are not taken at the new one
    this.statusStale = true;
    this.render();
  }

  askSeed() {
    $('seed_text').value = this.model.runSeed;
    $('seed_dialog').showModal();
    $('seed_text').select();
  }

  savePicture() {
    this.view.surface.toBlob((blob) => Download(blob, `segregation-${this.model.runSeed}.png`),
                             'image/png');
  }

  saveChart() {
    this.chart.draw();
    $('RChart1').toBlob((blob) => Download(blob, `segregation-chart-${this.model.runSeed}.png`),
                        'image/png');
  }

  // The run's steps so far, made in parts between which the page goes on drawing and answering;
  // the run holds still meanwhile, so that the file is the run as it was when asked for.
  async exportData() {
    if (this.exporting) {
      return;
    }
    this.exporting = true;
    try {
      const name = `segregation-${this.model.runSeed}.csv`;
      const blob = await this.model.exportBlob(Yield);
      if (blob === null) {
        this.announce('Export Data stopped: a new run was set up.');
      } else {
        Download(blob, name);
      }
    } finally {
      this.exporting = false;
      this.lastFrame = null;  // the steps of the time the export took are not owed
    }
  }

  // Puts the address of this run on the clipboard: the page's address with the run's link.
  async copyLink() {
    const address = `${location.origin}${location.pathname}#${this.model.runLink}`;
    try {
      await navigator.clipboard.writeText(address);
      this.announce('The link to this run is on the clipboard.');
      $('link_note').textContent = 'Link copied.';
    } catch {
      this.showMessage(`The link could not be put on the clipboard; copy it from here: ${address}`);
    }
  }

  // The keys of the window's menus where the browser lets the page have them, and keys without
  // Ctrl for those it keeps (Ctrl+R, Ctrl+T, Ctrl+N, Ctrl+1 to Ctrl+5, Ctrl+L).
  key(event) {
    if (document.querySelector('dialog[open]') || !$('message').hidden) {
      return;
    }
    const ctrl = event.ctrlKey || event.metaKey;
    const typing = event.target instanceof HTMLInputElement && event.target.type === 'text';
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    let action = null;
    if (ctrl && !event.altKey) {
      action = {
        s: event.shiftKey ? () => this.saveChart() : () => this.savePicture(),
        e: () => this.exportData(),
        d: () => this.askSeed(),
      }[key];
    } else if (key === 'F1' && !event.altKey) {
      action = event.shiftKey ? () => $('about_dialog').showModal()
                              : () => $('help_dialog').showModal();
    } else if (!typing && !event.altKey) {
      action = {
        r: () => this.stopClick(),
        t: () => this.stepClick(),
        n: event.shiftKey ? () => this.repeatRun() : () => this.setupClick(),
        l: () => $('like_share').click(),
        k: () => this.copyLink(),
      }[key];
      const speed = '12345'.indexOf(event.key);
      if (!event.shiftKey && speed >= 0) {
        action = () => this.setSpeed(Speeds[speed]);
      }
    }
    if (action) {
      event.preventDefault();
      action();
    }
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

  // Tells a screen reader, once, what a listener needs: a run set up, paused, resumed, stopped by
  // itself. (The step label and the status change too often to be read as they change.)
  announce(text) {
    $('announcement').textContent = text;
  }

  // --- The run ---

  step() {
    this.model.step();
    const record = this.model.record();
    this.chart.add(record);
    this.stepsTaken += 1;
    this.statusStale = true;
    return record;
  }

  // After a setup (fresh) or a change of the run's state.
  runChanged(fresh) {
    const running = this.model.running;
    if (fresh) {
      this.view.markAll();
      this.chart.restart(this.model.agentCount);
      this.owed = 0;
      $('link_note').textContent = '';
    } else if (running !== this.wasRunning) {
      const step = this.model.record().step;
      if (running) {
        this.announce('Running.');
      } else if (this.model.stoppedByItself) {
        this.announce(`Stopped by itself after ${step} steps.`);
      } else {
        this.announce(`Paused at step ${step}.`);
      }
    }
    this.wasRunning = running;
    $('B_step').disabled = running;
    this.statusStale = true;
  }

  // Takes the steps owed since the last frame, at most FrameWorkMilliseconds of them.
  frame(time) {
    if (this.model.running && !this.exporting) {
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
    this.lastFrame = this.exporting ? null : time;
    this.render();
  }

  // Shows what changed: a frame the steps it took, a handler what it did, at once, as the
  // window's labels show it.
  render() {
    this.view.markChanged(this.model.changedCells(this.model.look()));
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
    let state = '';
    if (!this.model.running) {
      state = this.model.stoppedByItself ? ' (stopped by itself)' : ' (paused)';
    }
    $('Lbl_speed').textContent = `speed: ${speedName}${state}`;
    $('Lbl_seed').textContent = `seed: ${this.model.runSeed}`;
  }
}

// Gives the browser the turn: for its frames, input and other tasks.
function Yield() {
  return globalThis.scheduler?.yield ? globalThis.scheduler.yield()
                                     : new Promise((resolve) => setTimeout(resolve, 0));
}

// The width of a range input's thumb, as the style sheet sets it.
function ThumbWidth(slider) {
  return parseFloat(getComputedStyle(slider).getPropertyValue('--thumb')) || 16;
}

async function Start() {
  const model = await Model.load();
  const form = new Form(model);
  const experiment = new Experiment(form, $('experiment'), $('B_experiment'));
  $('loading').remove();
  for (const inert of document.querySelectorAll('[inert]')) {
    inert.inert = false;
  }
  const loop = (time) => {
    form.frame(time);
    requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  // Once visited, the page works offline, reload included.
  navigator.serviceWorker?.register('service_worker.js').catch(() => {});
  // For the page's tests and benchmarks.
  window.segregation = { model, form, experiment };
  document.body.dataset.ready = 'true';
}

Start().catch((error) => {
  const failed = window.segregationStartFailed;
  if (failed) {
    failed(`the simulation could not be loaded (${error.message}).`);
  } else {
    $('loading').textContent = `The simulation could not be loaded: ${error.message}`;
  }
});
