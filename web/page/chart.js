// The chart of the run: satisfied agents (red) and unsatisfied agents (green) per step on the
// primary scales (steps 0 to 500 across, agents 0 to N up), and, when shown, the share of like
// neighbours (blue) on a secondary scale of 0 to 100 % at the right. Drawn on a canvas at the
// screen's own pixels, in the window's layout: the plot area framed in black, margins of 50 at
// the left, 20 at the right (40 with the like share's scale) and top and 40 at the bottom. The
// curves run inside the frame, so that a series at 0 or at every agent stays in sight.

const Width = 369;
const Height = 320;
const Margin = { left: 50, right: 20, top: 20, bottom: 40 };
// The right margin with the like share's scale, room for its "100".
const LikeShareRightMargin = 40;
// The values 0 and the scale's top lie this far inside the frame.
const Inset = 2;
export const PlottedSteps = 500;
const Red = 'rgb(255, 0, 0)';
const Green = 'rgb(0, 128, 0)';
const Blue = 'rgb(0, 0, 255)';

// Tick values from 0 to high: the longest step of 1, 2 or 5 times a power of ten that gives at
// least four labels (0 to 500 by 100, 0 to 800 by 200), at least 1 for a scale of whole numbers.
export function Ticks(high, whole = true) {
  if (high <= 0) {
    return [0];
  }
  const candidates = [];
  const least = whole ? 1 : 1e-3;
  for (let power = Math.pow(10, Math.floor(Math.log10(high))); power >= least; power /= 10) {
    for (const factor of [5, 2, 1]) {
      candidates.push(factor * power);
    }
  }
  const step = candidates.find((s) => Math.floor(high / s + 1e-9) + 1 >= 4) ?? candidates.at(-1);
  const ticks = [];
  for (let value = 0; value <= high + 1e-9; value += step) {
    ticks.push(Math.round(value * 1e6) / 1e6);
  }
  return ticks;
}

export class Chart {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.high = 800;
    this.likeShareShown = false;
    this.clear();
  }

  // A new run: the curves start again at (0, 0) under a vertical scale of 0 to agents.
  restart(agents) {
    this.high = agents;
    this.clear();
  }

  clear() {
    this.satisfied = [0];
    this.unsatisfied = [0];
    this.likeShare = [null];
    this.stale = true;
  }

  // A step's record; steps from the horizontal scale's end on are not plotted.
  add(record) {
    if (record.step >= PlottedSteps || record.step !== this.satisfied.length) {
      return;
    }
    this.satisfied.push(record.satisfied);
    this.unsatisfied.push(record.unsatisfied);
    this.likeShare.push(record.likeShare);
    this.stale = true;
  }

  setLikeShareShown(shown) {
    this.likeShareShown = shown;
    this.stale = true;
  }

  // Draws the chart afresh when it changed or the canvas's size did.
  draw() {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = this.canvas.clientWidth || Width;
    const scale = cssWidth / Width;
    const pixelWidth = Math.round(Width * scale * ratio);
    const pixelHeight = Math.round(Height * scale * ratio);
    if (this.canvas.width !== pixelWidth || this.canvas.height !== pixelHeight) {
      this.canvas.width = pixelWidth;
      this.canvas.height = pixelHeight;
      this.stale = true;
    }
    if (!this.stale) {
      return false;
    }
    this.stale = false;
    const c = this.context;
    c.setTransform(scale * ratio, 0, 0, scale * ratio, 0, 0);
    c.clearRect(0, 0, Width, Height);
    const left = Margin.left;
    const top = Margin.top;
    const right = Width - (this.likeShareShown ? LikeShareRightMargin : Margin.right);
    const bottom = Height - Margin.bottom;
    const high = Math.max(this.high, 1);
    const x = (step) => left + Inset + ((right - left - 2 * Inset) * step) / PlottedSteps;
    const y = (value, top_ = high) =>
      bottom - Inset - ((bottom - top - 2 * Inset) * value) / top_;

    c.fillStyle = 'white';
    c.fillRect(left, top, right - left, bottom - top);
    c.strokeStyle = 'black';
    c.lineWidth = 1;
    c.strokeRect(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);

    c.font = '11px Tahoma, "DejaVu Sans", Verdana, sans-serif';
    c.fillStyle = 'black';
    c.strokeStyle = 'black';
    c.lineWidth = 1;
    c.textAlign = 'center';
    c.textBaseline = 'top';
    // The scales' labels as drawn, with the room each takes: { text, left, right }.
    this.labels = [];
    const label = (text, at, level) => {
      c.fillText(text, at, level);
      const width = c.measureText(text).width;
      const from = c.textAlign === 'left' ? at : c.textAlign === 'right' ? at - width : at - width / 2;
      this.labels.push({ text, left: from, right: from + width });
    };
    c.beginPath();
    for (const tick of Ticks(PlottedSteps)) {
      const at = Math.round(x(tick)) + 0.5;
      c.moveTo(at, bottom);
      c.lineTo(at, bottom + 5);
      label(String(tick), at, bottom + 7);
    }
    c.textAlign = 'right';
    c.textBaseline = 'middle';
    for (const tick of Ticks(this.high)) {
      const at = Math.round(y(tick)) + 0.5;
      c.moveTo(left - 5, at);
      c.lineTo(left, at);
      label(String(tick), left - 7, at);
    }
    if (this.likeShareShown) {
      c.textAlign = 'left';
      for (const tick of Ticks(100)) {
        const at = Math.round(y(tick, 100)) + 0.5;
        c.moveTo(right, at);
        c.lineTo(right + 5, at);
        label(String(tick), right + 7, at);
      }
      label('%', right + 7, top - 10);
    }
    c.stroke();

    c.save();
    c.beginPath();
    c.rect(left + 1, top + 1, right - left - 2, bottom - top - 2);
    c.clip();
    // The curves one pixel wide (whole pixels of the screen), their points at pixels' centres,
    // so that a curve running level is a sharp line, not two rows of half its colour.
    const k = scale * ratio;
    const width = Math.max(1, Math.round(k));
    const snap = (value) => (Math.round(value * k - width / 2) + width / 2) / k;
    const series = (values, color, scaleTop, from) => {
      c.strokeStyle = color;
      c.lineWidth = width / k;
      c.beginPath();
      c.moveTo(snap(x(from)), snap(y(values[from], scaleTop)));
      for (let step = from + 1; step < values.length; ++step) {
        c.lineTo(snap(x(step)), snap(y(values[step], scaleTop)));
      }
      c.stroke();
    };
    series(this.satisfied, Red, high, 0);
    series(this.unsatisfied, Green, high, 0);
    if (this.likeShareShown && this.likeShare.length > 1) {
      // The like share is measured from the first step on: its curve starts there.
      series(this.likeShare, Blue, 100, 1);
    }
    c.restore();
    return true;
  }
}
