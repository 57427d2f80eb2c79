// The grid, drawn twice from the cells' looks: on the drawing surface of 404 x 404 pixels, white
// until drawn on, with each cell drawn as the window draws it (a grey one-pixel outline around a
// fill of shade 180, red for a centre, over x 10c to 10c + 9, y 10r to 10r + 9, and an agent as a
// black (kind 0) or white (kind 1) disc in the 6 x 6 box from (10c + 2, 10r + 2)), which Save
// Picture saves; and on the screen at the screen's own pixels, whatever size the page gives it,
// each cell at whole pixels and every disc of the same pixels, round at any size.
//
// Both are composed in pixels of their own and handed to their canvas once a draw, the part that
// changed only: a cell is copied from the pixels of its look at its size, made once per size.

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

// Rows of a cell at least this wide are copied by the typed array's set(), shorter ones pixel by
// pixel, whichever is faster.
const SetLeast = 16;

export const LookOccupied = 1;
export const LookKindOne = 2;
export const LookCenter = 4;

// An opaque colour as one pixel of an ImageData seen through a Uint32Array (in the machine's byte
// order).
function Pixel(color) {
  return new Uint32Array(Uint8ClampedArray.of(...color, 255).buffer)[0];
}
const OutlinePixel = Pixel(Outline);
const FillPixels = [Pixel(Fill), Pixel(CenterFill)];
const KindPixels = KindColors.map(Pixel);

// A disc `edge` pixels across, 1 where drawn: the pixels whose centres lie in the circle, the 6 x 6
// disc above at the surface's size.
function DiscMask(edge) {
  const mask = new Uint8Array(edge * edge);
  const radius = edge / 2;
  for (let y = 0; y < edge; ++y) {
    for (let x = 0; x < edge; ++x) {
      const dx = x + 0.5 - radius;
      const dy = y + 0.5 - radius;
      mask[y * edge + x] = dx * dx + dy * dy <= radius * radius ? 1 : 0;
    }
  }
  return mask;
}

// The rows (or columns) from a to b, either way round, as a canvas fills a rectangle of negative
// size, within 0 to limit.
function Span(a, b, limit) {
  return [Math.max(0, Math.min(a, b)), Math.min(limit, Math.max(a, b))];
}

// Pixels of a canvas's size, drawn on cell by cell, and the rectangle drawn on since they were last
// put on the canvas.
class Pixels {
  // layout: { edgeOf(i): the left (or top) edge of column (or row) i, outline, discOffset,
  // discEdge, disc: its mask }.
  constructor(width, height, columns, rows, layout, background) {
    this.image = new ImageData(width, height);
    this.data = new Uint32Array(this.image.data.buffer);
    this.data.fill(background);
    this.width = width;
    this.height = height;
    this.columns = columns;
    this.layout = layout;
    this.lefts = Int32Array.from({ length: columns + 1 }, (_, i) => layout.edgeOf(i));
    this.tops = Int32Array.from({ length: rows + 1 }, (_, i) => layout.edgeOf(i));
    this.cells = new Map();  // a look's pixels at a cell's size, by look, width and height
    // Whether a disc reaches out of the narrowest cell, into the next ones (on a grid a few pixels
    // across); the looks drawn, where none does, to leave a cell as it is when its look is.
    const narrowest = Math.min(...this.lefts.slice(1).map((edge, i) => edge - this.lefts[i]),
                               ...this.tops.slice(1).map((edge, i) => edge - this.tops[i]));
    this.overlapping = layout.discOffset + layout.discEdge > narrowest;
    this.drawn = new Uint8Array(columns * rows).fill(255);
    this.clean();
  }

  clean() {
    this.left = this.width;
    this.top = this.height;
    this.right = 0;
    this.bottom = 0;
  }

  // Draws a cell as a canvas draws it: the outline's colour over the whole cell, the fill inside
  // the outline, and the disc at its offset from the cell's corner, clipped to the pixels.
  paint(data, width, height, left, top, cellWidth, cellHeight, look) {
    const { outline, discOffset, discEdge, disc } = this.layout;
    const [x0, x1] = Span(left, left + cellWidth, width);
    for (let y = Math.max(0, top); y < Math.min(height, top + cellHeight); ++y) {
      data.fill(OutlinePixel, y * width + x0, y * width + x1);
    }
    const [fx0, fx1] = Span(left + outline, left + cellWidth - outline, width);
    const [fy0, fy1] = Span(top + outline, top + cellHeight - outline, height);
    const fill = FillPixels[look & LookCenter ? 1 : 0];
    for (let y = fy0; y < fy1; ++y) {
      data.fill(fill, y * width + fx0, y * width + fx1);
    }
    if (look & LookOccupied) {
      const color = KindPixels[look & LookKindOne ? 1 : 0];
      const discLeft = left + discOffset;
      const discTop = top + discOffset;
      for (let y = 0; y < discEdge; ++y) {
        for (let x = 0; x < discEdge; ++x) {
          const px = discLeft + x;
          const py = discTop + y;
          if (disc[y * discEdge + x] && px >= 0 && px < width && py >= 0 && py < height) {
            data[py * width + px] = color;
          }
        }
      }
    }
  }

  // The pixels of a look at a cell's size, row by row.
  cell(look, cellWidth, cellHeight) {
    const key = (cellWidth * 65536 + cellHeight) * 8 + look;
    let rows = this.cells.get(key);
    if (rows === undefined) {
      const pixels = new Uint32Array(cellWidth * cellHeight);
      this.paint(pixels, cellWidth, cellHeight, 0, 0, cellWidth, cellHeight, look);
      rows = Array.from({ length: cellHeight },
                        (_, y) => pixels.subarray(y * cellWidth, (y + 1) * cellWidth));
      this.cells.set(key, rows);
    }
    return rows;
  }

  drawCell(index, look) {
    if (look === this.drawn[index] && !this.overlapping) {
      return;
    }
    this.drawn[index] = look;
    const { discOffset, discEdge } = this.layout;
    const column = index % this.columns;
    const row = (index - column) / this.columns;
    const left = this.lefts[column];
    const top = this.tops[row];
    const cellWidth = this.lefts[column + 1] - left;
    const cellHeight = this.tops[row + 1] - top;
    let right = left + cellWidth;
    let bottom = top + cellHeight;
    const discEnd = discOffset + discEdge;
    if ((look & LookOccupied) && (discEnd > cellWidth || discEnd > cellHeight)) {
      // A disc wider than its cell (on a grid a few pixels across) reaches into the next cells.
      this.paint(this.data, this.width, this.height, left, top, cellWidth, cellHeight, look);
      right = Math.min(this.width, Math.max(right, left + discEnd));
      bottom = Math.min(this.height, Math.max(bottom, top + discEnd));
    } else {
      const rows = this.cell(look, cellWidth, cellHeight);
      const data = this.data;
      for (let y = 0; y < cellHeight; ++y) {
        const at = (top + y) * this.width + left;
        if (cellWidth >= SetLeast) {
          data.set(rows[y], at);
        } else {
          const row = rows[y];
          for (let x = 0; x < cellWidth; ++x) {
            data[at + x] = row[x];
          }
        }
      }
    }
    this.left = Math.min(this.left, left);
    this.top = Math.min(this.top, top);
    this.right = Math.max(this.right, right);
    this.bottom = Math.max(this.bottom, bottom);
  }

  // Puts what was drawn since the last time on the canvas.
  putOn(context) {
    if (this.right > this.left && this.bottom > this.top) {
      context.putImageData(this.image, 0, 0, this.left, this.top, this.right - this.left,
                           this.bottom - this.top);
    }
    this.clean();
  }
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
    this.surfacePixels = new Pixels(SurfaceEdge, SurfaceEdge, columns, rows, {
      edgeOf: (i) => i * Pitch,
      outline: 1,
      discOffset: DiscOffset,
      discEdge: DiscEdge,
      disc: Uint8Array.from(Disc.join(''), (pixel) => (pixel === '#' ? 1 : 0)),
    }, Pixel([255, 255, 255]));
    this.surfaceContext.putImageData(this.surfacePixels.image, 0, 0);
    this.screen = canvas.getContext('2d', { alpha: false });
    this.screenPixels = null;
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
        if (this.dirty[index]) {
          this.surfacePixels.drawCell(index, looks[index]);
        }
        this.screenPixels.drawCell(index, looks[index]);
        this.dirty[index] = 0;
      }
    }
    this.anyDirty = false;
    this.surfacePixels.putOn(this.surfaceContext);
    this.screenPixels.putOn(this.screen);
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
    // One of the surface's pixels on the screen, and the outline and disc from it in whole pixels.
    const unit = edge / (this.columns * Pitch);
    const discEdge = Math.max(1, Math.round(DiscEdge * unit));
    // (A canvas just sized is opaque black.)
    this.screenPixels = new Pixels(this.canvas.width, this.canvas.height, this.columns, this.rows, {
      // The left (or top) edge of column (or row) i on the screen, in whole pixels.
      edgeOf: (i) => Math.round((i * edge) / this.columns),
      outline: Math.max(1, Math.round(unit)),
      discOffset: Math.round(DiscOffset * unit),
      discEdge,
      disc: DiscMask(discEdge),
    }, Pixel([0, 0, 0]));
    return true;
  }
}
