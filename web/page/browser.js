// What the page's scripts take from the browser alike: fresh seeds and files to save.

// A seed where none is typed: 53 random bits, so that pages opened at the same moment in a
// classroom run apart (the browser's clock, which the model's own fresh seeds come from, is
// coarse and counts from the page's opening).
export function FreshSeed() {
  const [high, low] = crypto.getRandomValues(new Uint32Array(2));
  return String((high & 0x1fffff) * 2 ** 32 + low);
}

// Hands the blob to the browser to save under this name.
export function Download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
