// The drawing surface: 404 x 404 pixels, white until drawn on, with each cell drawn from its look
// as the window draws it: a grey one-pixel outline around a fill of shade 180 (red for a centre)
// over x 10c to 10c + 9, y 10r to 10r + 9, and an agent as a black (kind 0) or white (kind 1) disc
// in the 6 x 6 box from (10c + 2, 10r + 2), with the pixels the window's surface gives it.

export const SurfaceEdge = 404;
const Pitch = 10;
const DiscOffset = 2;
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

export const LookOccupied = 1;
export const LookKindOne = 2;
export const LookCenter = 4;

export class GridView {
  constructor(canvas, columns, rows) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.columns = columns;
    this.rows = rows;
    this.image = this.context.createImageData(SurfaceEdge, SurfaceEdge);
    this.image.data.fill(255);
    this.dirty = new Uint8Array(columns * rows);
    this.anyDirty = false;
    this.context.putImageData(this.image, 0, 0);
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

  // Draws the marked cells from their looks and shows the surface.
  draw(looks) {
    if (!this.anyDirty) {
      return false;
    }
    for (let index = 0; index < this.dirty.length; ++index) {
      if (this.dirty[index]) {
        this.dirty[index] = 0;
        this.drawCell(index % this.columns, Math.floor(index / this.columns), looks[index]);
      }
    }
    this.anyDirty = false;
    this.context.putImageData(this.image, 0, 0);
    return true;
  }

  drawCell(column, row, look) {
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
