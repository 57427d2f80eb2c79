// The experiment's chart: above, the like share at the end of the runs against the threshold;
// below, the steps of the runs that stopped by themselves. A line per centre mode and agent count
// (ten centres solid, the middle centre dashed), each with the band between its quartiles.
// The chart is drawn at the width it is shown at, from 320 to 720 pixels, so that its texts keep
// their size on a phone.
const MostWidth = 720;
const LeastWidth = 320;
const PanelHeight = 250;
// The legend above the panels: a line of it takes at least this width, and a row this height.
const LegendColumnWidth = 170;
const LegendRow = 18;
const Margin = { left: 58, right: 14, top: 26, bottom: 34 };
const Colours = ['#1f5fbf', '#c0392b', '#2e8b3a', '#8e44ad', '#d35400', '#16808a', '#7f6a00',
  '#c2185b'];

export class ExperimentChart {
  constructor(canvas, tip) {
    this.canvas = canvas;
    this.tip = tip;
    canvas.width = MostWidth;
    this.series = [];
    this.points = [];  // what the last drawing put where, for the tip
    canvas.addEventListener('pointermove', (event) => this.pointAt(event));
    canvas.addEventListener('pointerdown', (event) => this.pointAt(event));
    canvas.addEventListener('pointerleave', () => { this.tip.textContent = ''; });
    // The width it is shown at, as the browser lays it out (0 while hidden): kept as the browser
    // reports it, so that a drawing asks for no layout of the page of its own.
    this.shownWidth = 0;
    if (canvas.parentElement) {
      new ResizeObserver(() => {
        const width = canvas.parentElement.clientWidth;  // (laid out already, when observed)
        if (width !== this.shownWidth) {
          this.shownWidth = width;
          this.draw();
        }
      }).observe(canvas.parentElement);
    }
  }

  // series: [{ name, dashed, points: [{ eighths, like: { mean, q1, q3 }, steps: { median, q1,
  // q3 }, text }] }]; a value that is NaN is left out.
  show(series) {
    this.series = series;
    this.draw();
  }

  draw() {
    const shown = this.shownWidth || MostWidth;
    const width = Math.round(Math.min(MostWidth, Math.max(LeastWidth, shown)));
    this.legendColumns = Math.max(1, Math.floor((width - Margin.left - Margin.right) / LegendColumnWidth));
    const legendHeight =
        6 + LegendRow * Math.max(1, Math.ceil(this.series.length / this.legendColumns));
    if (this.canvas.width !== width || this.canvas.height !== legendHeight + 2 * PanelHeight) {
      this.canvas.width = width;
      this.canvas.height = legendHeight + 2 * PanelHeight;
    }
    const context = this.canvas.getContext('2d');
    context.fillStyle = 'white';
    context.fillRect(0, 0, this.canvas.width, this.canvas.height);
    this.points = [];
    let most = 10;
    for (const line of this.series) {
      for (const point of line.points) {
        for (const value of [point.steps.q3, point.steps.median]) {
          if (Number.isFinite(value)) {
            most = Math.max(most, value);
          }
        }
      }
    }
    this.panel(context, legendHeight, 'like share at the end (%)', 100, (point) => point.like.mean,
               (point) => [point.like.q1, point.like.q3]);
    this.panel(context, legendHeight + PanelHeight, 'steps to stop (runs that stopped)', NiceTop(most),
               (point) => point.steps.median, (point) => [point.steps.q1, point.steps.q3]);
    this.legend(context);
  }

  panel(context, top, title, most, value, band) {
    const left = Margin.left;
    const right = this.canvas.width - Margin.right;
    const y0 = top + PanelHeight - Margin.bottom;
    const y1 = top + Margin.top;
    const x = (eighths) => left + ((right - left) * eighths) / 8;
    const y = (v) => y0 - ((y0 - y1) * v) / most;
    context.save();
    context.font = '12px Tahoma, "DejaVu Sans", sans-serif';
    context.fillStyle = 'black';
    context.textBaseline = 'alphabetic';
    context.fillText(title, left, top + 16);
    // Axes, with the thresholds below and five steps of the scale at the left.
    context.strokeStyle = '#888';
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(left, y1);
    context.lineTo(left, y0);
    context.lineTo(right, y0);
    context.stroke();
    context.textAlign = 'center';
    for (let eighths = 0; eighths <= 8; ++eighths) {
      context.fillText(`${eighths}/8`, x(eighths), y0 + 16);
    }
    context.textAlign = 'right';
    context.strokeStyle = '#e4e4e4';
    for (let i = 0; i <= 5; ++i) {
      const v = (most * i) / 5;
      context.fillText(String(Math.round(v)), left - 6, y(v) + 4);
      if (i > 0) {
        context.beginPath();
        context.moveTo(left + 1, y(v));
        context.lineTo(right, y(v));
        context.stroke();
      }
    }
    context.textAlign = 'center';
    context.fillText('threshold', (left + right) / 2, y0 + 30);
    this.series.forEach((line, i) => {
      const colour = Colours[i % Colours.length];
      const shown = line.points.filter((point) => Number.isFinite(value(point)));
      // The band: q1 along the thresholds, back along q3.
      const banded = shown.filter((point) => band(point).every(Number.isFinite));
      if (banded.length > 0) {
        context.globalAlpha = 0.15;
        context.fillStyle = colour;
        context.beginPath();
        banded.forEach((point, j) => {
          const method = j === 0 ? 'moveTo' : 'lineTo';
          context[method](x(point.eighths) - (banded.length === 1 ? 4 : 0), y(band(point)[0]));
        });
        for (const point of [...banded].reverse()) {
          context.lineTo(x(point.eighths) + (banded.length === 1 ? 4 : 0), y(band(point)[1]));
        }
        context.closePath();
        context.fill();
        context.globalAlpha = 1;
      }
      context.strokeStyle = colour;
      context.fillStyle = colour;
      context.lineWidth = 2;
      context.setLineDash(line.dashed ? [6, 4] : []);
      context.beginPath();
      shown.forEach((point, j) => {
        context[j === 0 ? 'moveTo' : 'lineTo'](x(point.eighths), y(value(point)));
      });
      context.stroke();
      context.setLineDash([]);
      for (const point of shown) {
        context.beginPath();
        context.arc(x(point.eighths), y(value(point)), 3, 0, 2 * Math.PI);
        context.fill();
        this.points.push({ x: x(point.eighths), y: y(value(point)), text: `${line.name}, ${point.text}` });
      }
    });
    context.restore();
  }

  legend(context) {
    context.save();
    context.font = '12px Tahoma, "DejaVu Sans", sans-serif';
    context.textBaseline = 'middle';
    const columns = this.legendColumns;
    const column = (this.canvas.width - Margin.left - Margin.right) / columns;
    this.series.forEach((line, i) => {
      const x = Margin.left + column * (i % columns);
      const y = 6 + LegendRow * Math.floor(i / columns) + LegendRow / 2;
      context.strokeStyle = Colours[i % Colours.length];
      context.lineWidth = 2;
      context.setLineDash(line.dashed ? [6, 4] : []);
      context.beginPath();
      context.moveTo(x, y);
      context.lineTo(x + 28, y);
      context.stroke();
      context.fillStyle = 'black';
      context.fillText(line.name, x + 34, y);
    });
    context.restore();
  }

  // The values of the point under the pointer (or the finger), in the line below the chart.
  pointAt(event) {
    const box = this.canvas.getBoundingClientRect();
    const px = ((event.clientX - box.left) * this.canvas.width) / box.width;
    const py = ((event.clientY - box.top) * this.canvas.height) / box.height;
    let best = null;
    let bestDistance = 14 * 14 * (this.canvas.width / Math.max(box.width, 1)) ** 2;
    for (const point of this.points) {
      const distance = (point.x - px) ** 2 + (point.y - py) ** 2;
      if (distance < bestDistance) {
        best = point;
        bestDistance = distance;
      }
    }
    this.tip.textContent = best ? best.text : '';
  }
}

// The top of a scale that holds `value`: 1, 2 or 5 times a power of ten, in five steps.
function NiceTop(value) {
  const power = 10 ** Math.floor(Math.log10(value));
  for (const factor of [1, 2, 5, 10]) {
    if (factor * power >= value) {
      return factor * power;
    }
  }
  return 10 * power;
}
