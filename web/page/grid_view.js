// The grid, drawn twice from the cells' looks: on the drawing surface of 404 x 404 pixels, white
// until drawn on, with each cell drawn as the window draws it (a grey one-pixel outline around a
// fill of shade 180, red for a centre, over x 10c to 10c + 9, y 10r to 10r + 9, and an agent as a
// black (kind 0) or white (kind 1) disc in the 6 x 6 box from (10c + 2, 10r + 2)), which Save
// Picture saves; and on the screen at the screen's own pixels, whatever size the page gives it,
// each cell at whole pixels and every disc of the same pixels, round at any size.

export const SurfaceEdge = 404;
const Pitch = 10;
const DiscOffset = 2;
const DiscEdge = 6;
// The disc's pixels in its 6 x 6 box, row by row ('#' drawn, '.' the cell's fill shows).
const Disc = [
  '.####.',
  '######',
  '######',
  '######',
  '######',
  '.####.',
];
const Outline = [128, 128, 128];
const Fill = [180, 180, 180];
const CenterFill = [255, 0, 0];
const KindColors = [[0, 0, 0], [255, 255, 255]];
const Css = (color) => `rgb(${color.join(', ')})`;

export const LookOccupied = 1;
export const LookKindOne = 2;
export const LookCenter = 4;

// A disc `edge` pixels across in a canvas of its own: the pixels whose centres lie in the circle,
// the 6 x 6 disc above at the surface's size.
function DiscSprite(edge, color) {
  const sprite = document.createElement('canvas');
  sprite.width = edge;
  sprite.height = edge;
  const context = sprite.getContext('2d');
  context.fillStyle = Css(color);
  const radius = edge / 2;
  for (let y = 0; y < edge; ++y) {
    for (let x = 0; x < edge; ++x) {
      const dx = x + 0.5 - radius;
      const dy = y + 0.5 - radius;
      if (dx * dx + dy * dy <= radius * radius) {
        context.fillRect(x, y, 1, 1);
      }
    }
  }
  return sprite;
}

export class GridView {
  constructor(canvas, columns, rows) {
    this.canvas = canvas;
    this.columns = columns;
    this.rows = rows;
    // The drawing surface, off the screen.
    this.surface = document.createElement('canvas');
    this.surface.width = SurfaceEdge;
    this.surface.height = SurfaceEdge;
    this.surfaceContext = this.surface.getContext('2d', { alpha: false });
    this.image = this.surfaceContext.createImageData(SurfaceEdge, SurfaceEdge);
    this.image.data.fill(255);
    this.surfaceContext.putImageData(this.image, 0, 0);
    this.screen = canvas.getContext('2d', { alpha: false });
    this.screenEdge = 0;  // the canvas's pixels across, as last laid out
    // The screen's pixels the canvas covers, as the browser lays it out: drawn at exactly those,
    // the canvas is shown pixel for pixel, neither enlarged nor shrunk.
    this.coveredPixels = 0;
    this.onResize = null;
    new ResizeObserver((entries) => {
      const size = entries[0].devicePixelContentBoxSize?.[0];
      this.coveredPixels = size ? size.inlineSize : 0;
      this.onResize?.();
    }).observe(canvas, { box: 'device-pixel-content-box' });
    this.dirty = new Uint8Array(columns * rows);
    this.anyDirty = false;
  }

  // Marks cells to be drawn again at the next Draw.
  markChanged(indices) {
    for (const index of indices) {
      this.dirty[index] = 1;
    }
    if (indices.length > 0) {
      this.anyDirty = true;
    }
  }

  markAll() {
    this.dirty.fill(1);
    this.anyDirty = true;
  }

  // Draws the marked cells from their looks, on the surface and on the screen; every cell when the
  // grid's size on the screen changed.
  draw(looks) {
    const resized = this.layOut();
    if (!this.anyDirty && !resized) {
      return false;
    }
    for (let index = 0; index < this.dirty.length; ++index) {
      if (this.dirty[index] || resized) {
        const column = index % this.columns;
        const row = Math.floor(index / this.columns);
        if (this.dirty[index]) {
          this.drawSurfaceCell(column, row, looks[index]);
        }
        this.drawScreenCell(column, row, looks[index]);
        this.dirty[index] = 0;
      }
    }
    this.anyDirty = false;
    this.surfaceContext.putImageData(this.image, 0, 0);
    return true;
  }

  // Sizes the canvas to the pixels it covers on the screen; returns whether they changed.
  layOut() {
    const css = this.canvas.getBoundingClientRect().width || this.columns * Pitch;
    const measured = Math.round(css * (window.devicePixelRatio || 1));
    // The browser's own count where it gives one, unless it disagrees with the screen's scale.
    const covered = Math.abs(this.coveredPixels - measured) <= 1 ? this.coveredPixels : measured;
    const edge = Math.max(this.columns, covered);
    if (edge === this.screenEdge) {
      return false;
    }
    this.screenEdge = edge;
    this.canvas.width = edge;
    this.canvas.height = Math.round((edge * this.rows) / this.columns);
    this.screen.imageSmoothingEnabled = false;
    // One of the surface's pixels on the screen, and the outline and disc from it in whole pixels.
    const unit = edge / (this.columns * Pitch);
    this.outline = Math.max(1, Math.round(unit));
    this.discOffset = Math.round(DiscOffset * unit);
    const discEdge = Math.max(1, Math.round(DiscEdge * unit));
    this.discs = KindColors.map((color) => DiscSprite(discEdge, color));
    return true;
  }

  // The left (or top) edge of column (or row) i on the screen, in whole pixels.
  screenEdgeOf(i) {
    return Math.round((i * this.screenEdge) / this.columns);
  }

  drawScreenCell(column, row, look) {
    const c = this.screen;
    const left = this.screenEdgeOf(column);
    const top = this.screenEdgeOf(row);
    const width = this.screenEdgeOf(column + 1) - left;
    const height = this.screenEdgeOf(row + 1) - top;
    c.fillStyle = Css(Outline);
    c.fillRect(left, top, width, height);
    c.fillStyle = Css(look & LookCenter ? CenterFill : Fill);
    c.fillRect(left + this.outline, top + this.outline, width - 2 * this.outline,
               height - 2 * this.outline);
    if (look & LookOccupied) {
      c.drawImage(this.discs[look & LookKindOne ? 1 : 0], left + this.discOffset,
                  top + this.discOffset);
    }
  }

  drawSurfaceCell(column, row, look) {
    const data = this.image.data;
    const left = column * Pitch;
    const top = row * Pitch;
    const fill = look & LookCenter ? CenterFill : Fill;
    for (let y = 0; y < Pitch; ++y) {
      let at = ((top + y) * SurfaceEdge + left) * 4;
      const edgeRow = y === 0 || y === Pitch - 1;
      for (let x = 0; x < Pitch; ++x, at += 4) {
        const color = edgeRow || x === 0 || x === Pitch - 1 ? Outline : fill;
        data[at] = color[0];
        data[at + 1] = color[1];
        data[at + 2] = color[2];
      }
    }
    if (look & LookOccupied) {
      const color = KindColors[look & LookKindOne ? 1 : 0];
      for (let y = 0; y < Disc.length; ++y) {
        let at = ((top + DiscOffset + y) * SurfaceEdge + left + DiscOffset) * 4;
        for (let x = 0; x < Disc[y].length; ++x, at += 4) {
          if (Disc[y][x] === '#') {
            data[at] = color[0];
            data[at + 1] = color[1];
            data[at + 2] = color[2];
          }
        }
      }
    }
  }
}
