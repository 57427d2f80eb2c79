// The page as a person sees and reaches it: the grid at the screen's own pixels at any size, the
// chart's scales and curves, the heading, help and legend, the threshold's track bar and targets
// big enough for a finger, the keys, Save Chart, a page that could not start saying why, and the
// page working offline and installable.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  RunTests, Test, Check, Same, WaitFor, PageTest, OpenPage, Text, StepCount, Seed, Pause,
  Downloaded, options, Failure,
} from './harness.mjs';

// The grid's canvas as the screen shows it: drawn at the pixels it covers, each disc of the same
// pixels, round (its box's corners left to the cell's fill) and whole.
const GridScreens = [
  { name: '760 px', viewport: { width: 760, height: 900 }, scale: 1 },
  { name: '800 px', viewport: { width: 800, height: 900 }, scale: 1 },
  { name: '400 px', viewport: { width: 400, height: 900 }, scale: 1 },
  { name: 'laptop at 1.5', viewport: { width: 1366, height: 768 }, scale: 1.5 },
  { name: 'phone', viewport: { width: 390, height: 844 }, scale: 3 },
];

Test('the grid is drawn at the screen\'s own pixels, every disc whole and round, at any size',
     async ({ browser, address }) => {
  for (const screen of GridScreens) {
    const { context, page, errors } = await OpenPage(browser, address, screen.viewport,
                                                     { deviceScaleFactor: screen.scale });
    try {
      await Pause(page);
      const found = await page.evaluate(() => {
        const { form, model } = window.segregation;
        form.render();
        const canvas = document.getElementById('DrawImage');
        const box = canvas.getBoundingClientRect();
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const looks = model.cellLooks();
        const edge = (i) => Math.round((i * canvas.width) / 40);
        const shapes = new Map();  // a disc's pixels, as text, and the cells that have them
        for (let index = 0; index < 1600; ++index) {
          const look = looks[index];
          if ((look & 1) === 0) {
            continue;
          }
          const kind = look & 2 ? 255 : 0;
          const left = edge(index % 40);
          const top = edge(Math.floor(index / 40));
          let shape = '';
          for (let y = top; y < edge(Math.floor(index / 40) + 1); ++y) {
            for (let x = left; x < edge((index % 40) + 1); ++x) {
              const at = (y * canvas.width + x) * 4;
              shape += data[at] === kind && data[at + 1] === kind && data[at + 2] === kind ? '#' : '.';
            }
            shape += '/';
          }
          const key = `${kind}:${shape}`;
          shapes.set(key, (shapes.get(key) ?? 0) + 1);
        }
        return {
          pixels: canvas.width,
          covered: Math.round(box.width * window.devicePixelRatio),
          shapes: [...shapes.entries()],
        };
      });
      Check(Math.abs(found.pixels - found.covered) <= 1,
            `${screen.name}: the canvas has ${found.pixels} pixels across for ${found.covered} on the screen`);
      // Cells are a whole number of pixels wide or one more: their discs are the same in both.
      const discs = new Map();
      for (const [key] of found.shapes) {
        const [kind, shape] = key.split(':');
        const disc = shape.split('/').filter((row) => row.includes('#'))
          .map((row) => row.replace(/^\.*/, '').replace(/\.*$/, '')).join('/');
        discs.set(`${kind}:${disc}`, true);
      }
      Same(discs.size, 2, `${screen.name}: disc shapes (${[...discs.keys()].join(' ; ')})`);
      for (const disc of discs.keys()) {
        const rows = disc.split(':')[1].split('/');
        const across = Math.max(...rows.map((row) => row.length));
        Check(rows.length >= 4 && across >= 4 && Math.abs(rows.length - across) <= 0,
              `${screen.name}: a disc of ${rows.length} x ${across} pixels`);
        Check(rows[0].length < across && rows.at(-1).length < across,
              `${screen.name}: a disc with square corners: ${disc}`);
        Check(rows.every((row) => !row.includes('.')), `${screen.name}: a broken disc: ${disc}`);
      }
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  }
});

// The screen's canvas, pixel for pixel, against the cells of the drawing surface drawn at the
// screen's pixels: each cell from its whole-pixel edges, its outline as wide as one of the
// surface's pixels on the screen (at least one), its fill inside, and its disc (the pixels whose
// centres lie in the circle) at the surface's offset, scaled and rounded. Read after a run's
// frames, after steps drawn one by one, and after the page is resized.
async function ScreenAgainstSurface(page) {
  return page.evaluate(() => {
    const { form } = window.segregation;
    form.render();
    const surface = form.view.surface.getContext('2d')
      .getImageData(0, 0, form.view.surface.width, form.view.surface.height);
    const canvas = document.getElementById('DrawImage');
    const screen = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const at = (x, y) => {
      const i = (y * surface.width + x) * 4;
      return [surface.data[i], surface.data[i + 1], surface.data[i + 2]];
    };
    const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
    const edge = (i) => Math.round((i * canvas.width) / 40);
    const unit = canvas.width / 400;
    const outline = Math.max(1, Math.round(unit));
    const offset = Math.round(2 * unit);
    const disc = Math.max(1, Math.round(6 * unit));
    const radius = disc / 2;
    const inDisc = (x, y) => x >= 0 && y >= 0 && x < disc && y < disc &&
      (x + 0.5 - radius) ** 2 + (y + 0.5 - radius) ** 2 <= radius ** 2;
    let differing = 0;
    let first = null;
    const kinds = new Set();
    for (let row = 0; row < 40; ++row) {
      for (let column = 0; column < 40; ++column) {
        // The cell's fill and its agent, read at its middle, on the surface.
        const fill = at(10 * column + 1, 10 * row + 1);
        const middle = at(10 * column + 4, 10 * row + 4);
        const agent = same(middle, fill) ? null : middle;
        kinds.add(agent === null ? 'none' : middle.join(','));
        const left = edge(column);
        const top = edge(row);
        const width = edge(column + 1) - left;
        const height = edge(row + 1) - top;
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            let expected = fill;
            if (agent !== null && inDisc(x - offset, y - offset)) {
              expected = agent;
            } else if (x < outline || y < outline || x >= width - outline || y >= height - outline) {
              expected = [128, 128, 128];
            }
            const i = ((top + y) * canvas.width + left + x) * 4;
            const found = [screen[i], screen[i + 1], screen[i + 2]];
            if (!same(found, expected)) {
              differing += 1;
              first ??= `(${left + x}, ${top + y}) in cell ${column}, ${row}: ${found} for ${expected}`;
            }
          }
        }
      }
    }
    return { pixels: canvas.width, fits: offset + disc <= edge(1) - edge(0), differing, first,
             kinds: [...kinds].sort().join(' ; ') };
  });
}

const PixelScreens = [
  { name: '760 px', viewport: { width: 760, height: 900 }, scale: 1, then: { width: 560, height: 900 } },
  { name: 'laptop at 1.25', viewport: { width: 1280, height: 800 }, scale: 1.25, then: { width: 360, height: 800 } },
  { name: 'laptop at 1.5', viewport: { width: 1366, height: 768 }, scale: 1.5, then: { width: 360, height: 768 } },
  { name: 'at 2', viewport: { width: 900, height: 900 }, scale: 2, then: { width: 333, height: 900 } },
  { name: 'phone', viewport: { width: 390, height: 844 }, scale: 3, then: { width: 844, height: 390 } },
  { name: 'narrow window', viewport: { width: 200, height: 600 }, scale: 1, then: { width: 300, height: 600 } },
  { name: 'small phone', viewport: { width: 320, height: 640 }, scale: 2.625, then: { width: 360, height: 640 } },
];

Test('the screen shows the surface\'s cells at its own pixels, pixel for pixel, at any size',
     async ({ browser, address }) => {
  for (const screen of PixelScreens) {
    const { context, page, errors } = await OpenPage(browser, address, screen.viewport,
                                                     { deviceScaleFactor: screen.scale });
    try {
      const check = async (when) => {
        const seen = await ScreenAgainstSurface(page);
        Check(seen.fits, `${screen.name} ${when}: a disc wider than its cell at ${seen.pixels} px`);
        Same(seen.kinds, '0,0,0 ; 255,255,255 ; none', `${screen.name} ${when}: the agents seen`);
        Check(seen.differing === 0, `${screen.name} ${when}, ${seen.pixels} px across: ` +
                                    `${seen.differing} pixels differ, the first at ${seen.first}`);
        return seen.pixels;
      };
      // The run's own frames, then steps drawn one at a time.
      await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 10);
      await Pause(page);
      await check('after its frames');
      await page.evaluate(() => {
        const { form } = window.segregation;
        for (let i = 0; i < 15; ++i) {
          form.step();
          form.render();
        }
      });
      await check('after steps one by one');
      const before = await page.evaluate(() => document.getElementById('DrawImage').width);
      await page.setViewportSize(screen.then);
      await WaitFor(page, (before) => document.getElementById('DrawImage').width !== before, before);
      await page.evaluate(() => {
        window.segregation.form.step();
        window.segregation.form.render();
      });
      await check('resized');
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  }
});

// The chart's labels as it drew them, and its curves' pixels inside the frame.
async function ChartSeen(page) {
  return page.evaluate(() => {
    const { form } = window.segregation;
    form.chart.stale = true;
    form.chart.draw();
    const canvas = document.getElementById('RChart1');
    const scale = canvas.width / 369;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // Inside the frame: x 51 to 348 (or 328 with the like share's scale), y 21 to 278.
    const right = form.chart.likeShareShown ? 328 : 348;
    let red = 0;
    let green = 0;
    for (let y = Math.ceil(21 * scale); y < Math.floor(279 * scale); ++y) {
      for (let x = Math.ceil(51 * scale); x < Math.floor(right * scale); ++x) {
        const at = (y * canvas.width + x) * 4;
        red += data[at] > 200 && data[at + 1] < 80 && data[at + 2] < 80 ? 1 : 0;
        green += data[at] < 80 && data[at + 1] > 90 && data[at + 1] < 170 && data[at + 2] < 80 ? 1 : 0;
      }
    }
    return { labels: form.chart.labels, red: red / scale, green: green / scale };
  });
}

PageTest('the chart: the like share\'s scale reads 100 and %, whole agents, curves in sight',
         async (page) => {
  await page.click('#like_share');
  const shown = await ChartSeen(page);
  const hundred = shown.labels.filter((label) => label.text === '100' && label.left > 300);
  Same(hundred.length, 1, 'a "100" on the like share\'s scale');
  Check(hundred[0].right <= 369, `the "100" ends at ${hundred[0].right} of the chart's 369`);
  const percent = shown.labels.find((label) => label.text === '%');
  Check(percent && percent.left > 300 && percent.right <= 369, `the "%": ${JSON.stringify(percent)}`);
  await page.click('#like_share');

  // One agent: the agents' scale reads whole numbers; every agent satisfied or none: both curves
  // lie along the scale's ends, inside the frame.
  for (const [count, eighths] of [['1', 'Home'], ['800', 'End']]) {
    await page.fill('#Edit_anzAg', count);
    await page.focus('#TrB_thresh');
    await page.keyboard.press(eighths);
    await page.click('#B_setup');
    await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 60 ||
                  /stopped by itself/.test(document.getElementById('Lbl_speed').textContent));
    await Pause(page);
    const seen = await ChartSeen(page);
    const agentsScale = seen.labels.filter((label) => label.right <= 50).map((label) => label.text);
    Check(agentsScale.every((text) => /^\d+$/.test(text)) && agentsScale.includes(count),
          `the agents' scale with ${count}: ${agentsScale.join(' ')}`);
    const steps = await StepCount(page);
    Check(seen.red >= steps * 0.5 && seen.green >= steps * 0.5,
          `${count} agents, ${eighths}: red ${seen.red} and green ${seen.green} pixels inside the ` +
          `frame after ${steps} steps`);
  }
});

PageTest('the page has a heading, How the Model Works, About and a legend of what it shows',
         async (page) => {
  Same(await page.getByRole('heading', { level: 1 }).textContent(), 'Segregation by Move', 'heading');
  Same(await page.locator('#RChart1_caption').getAttribute('lang'), 'de', 'the caption\'s language');
  Same(await Text(page, 'RChart1_caption'), 'rot : Durchschnittswert  ||  grün : Änderungsrate',
       'the caption');
  const legend = (await Text(page, 'legend')).replace(/\s+/g, ' ');
  for (const said of ['agents of the two kinds', 'centres', 'satisfied agents per step',
                      'unsatisfied agents per step', 'share of like neighbours']) {
    Check(legend.includes(said), `the legend says "${said}": ${legend}`);
  }
  for (const [button, key, title, says] of [
    ['#B_help', 'F1', 'How the Model Works', 'Stop rule.'],
    ['#B_about', 'Shift+F1', 'About Segregation by Move', 'version 1.0'],
  ]) {
    for (const open of [() => page.click(button), () => page.keyboard.press(key)]) {
      await page.focus('#B_stop');
      await open();
      const dialog = page.getByRole('dialog', { name: title });
      Same(await dialog.isVisible(), true, `${title} by ${key}`);
      Check((await dialog.textContent()).replace(/\s+/g, ' ').includes(says), `${title} says ${says}`);
      await page.keyboard.press('Escape');
      Same(await dialog.isVisible(), false, `${title} after Escape`);
    }
  }
});

PageTest('the threshold\'s track bar: arrows by 1, Page Up and Down and clicks beside the thumb by 2',
         async (page) => {
  const at = async () => Number(await page.inputValue('#TrB_thresh'));
  await page.focus('#TrB_thresh');
  const keys = [['PageUp', 5], ['PageUp', 7], ['PageUp', 8], ['PageDown', 6], ['ArrowLeft', 5],
                ['ArrowRight', 6], ['Home', 0], ['PageDown', 0], ['PageUp', 2], ['End', 8]];
  for (const [key, value] of keys) {
    await page.keyboard.press(key);
    Same(await at(), value, `after ${key}`);
  }
  Same(await Text(page, 'Lbl_B'), '8/8', 'the label');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');  // 3/8
  const box = await page.locator('#TrB_thresh').boundingBox();
  const clicks = [[box.width - 2, 5], [box.width - 2, 7], [2, 5], [2, 3], [2, 1], [2, 0]];
  for (const [x, value] of clicks) {
    await page.mouse.click(box.x + x, box.y + box.height / 2);
    Same(await at(), value, `after a click at ${Math.round(x)} of ${Math.round(box.width)}`);
  }
  Same(`${await Text(page, 'Lbl_B')} = ${await Text(page, 'Lbl_P')}`, '0/8 = 0', 'the labels');
  // Dragged by its thumb, it follows the pointer.
  const thumb = box.x + 8;
  await page.mouse.move(thumb, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 8, box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  Same(await at(), 8, 'after dragging the thumb to the end');
});

PageTest('on a phone every control is a target big enough for a finger', async (page) => {
  const small = await page.evaluate(() => {
    const targets = [...document.querySelectorAll('button:not(dialog *), input, select, summary')]
      .filter((element) => element.offsetParent !== null)
      .map((element) => {
        // A check box is reached through its label as well.
        const target = element.type === 'checkbox' ? element.closest('label') : element;
        const box = target.getBoundingClientRect();
        return { id: element.id || element.tagName, width: box.width, height: box.height };
      });
    return targets.filter((box) => box.height < 44 || box.width < 44);
  });
  Same(JSON.stringify(small), '[]', 'targets smaller than 44 x 44 px');
}, { width: 390, height: 844 }, { deviceScaleFactor: 3 });

// The window's keys where the browser lets a page have them; keys without Ctrl for the rest.
PageTest('the keys of the page\'s actions', async (page) => {
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');  // a run that never stops
  await page.click('#B_setup');
  await page.focus('#B_stop');
  const seed = await Seed(page);
  for (const [key, name] of [['Control+s', `segregation-${seed}.png`],
                             ['Control+Shift+S', `segregation-chart-${seed}.png`],
                             ['Control+e', `segregation-${seed}.csv`]]) {
    const file = await Downloaded(page, () => page.keyboard.press(key));
    Same(file.name, name, `the file of ${key}`);
  }
  // Ctrl+E in the count field is the page's, as in the window.
  await page.focus('#Edit_anzAg');
  Same((await Downloaded(page, () => page.keyboard.press('Control+e'))).name,
       `segregation-${seed}.csv`, 'Ctrl+E in the count field');
  await page.keyboard.press('Control+d');
  Same(await page.locator('#seed_dialog').isVisible(), true, 'Ctrl+D opens Setup with Seed');
  await page.keyboard.press('Escape');

  await page.focus('#B_stop');
  await page.keyboard.press('r');
  Check(/\(paused\)$/.test(await Text(page, 'Lbl_speed')) ||
        /stopped by itself/.test(await Text(page, 'Lbl_speed')), 'R pauses');
  const paused = await StepCount(page);
  await page.keyboard.press('t');
  Same(await StepCount(page), paused + 1, 'T steps');
  await page.keyboard.press('5');
  Same((await Text(page, 'Lbl_speed')).split(' (')[0], 'speed: 2 steps/s', 'key 5');
  Same(await page.inputValue('#speed'), '500', 'the speed chosen');
  await page.keyboard.press('1');
  Same((await Text(page, 'Lbl_speed')).split(' (')[0], 'speed: fastest', 'key 1');
  await page.keyboard.press('l');
  Same(await page.isChecked('#like_share'), true, 'L shows the like share');
  await page.keyboard.press('Shift+N');
  Same(await Seed(page), seed, 'Shift+N repeats the run');
  await page.keyboard.press('n');
  Check(await Seed(page) !== seed, 'N sets up a new run');
  // Typed into the count field, the letters are the field's.
  const now = await Seed(page);
  await page.fill('#Edit_anzAg', '');
  await page.focus('#Edit_anzAg');
  await page.keyboard.type('ntr15');
  Same(await page.inputValue('#Edit_anzAg'), 'ntr15', 'the letters typed');
  Same(await Seed(page), now, 'the run after typing');
});

PageTest('Save Chart downloads the chart as a PNG', async (page) => {
  const seed = await Seed(page);
  const chart = await Downloaded(page, '#B_chart');
  Same(chart.name, `segregation-chart-${seed}.png`, 'the file name');
  Same(chart.bytes.subarray(1, 4).toString(), 'PNG', 'the signature');
  const [width, height] = await page.evaluate(() =>
    [document.getElementById('RChart1').width, document.getElementById('RChart1').height]);
  Same(chart.bytes.readUInt32BE(16), width, 'width');
  Same(chart.bytes.readUInt32BE(20), height, 'height');
});

// A page that cannot start says so, and how to serve it (or, in a browser without what the
// simulation needs, which browser to open it in); its controls are inert meanwhile.
Test('opened from a file, with a file missing or in a browser without WebAssembly SIMD, the page ' +
     'says what is wrong and what to do', async ({ browser, address }) => {
  const missing = (name) => ({ [`**/${name}`]: (route) => route.fulfill({ status: 404, body: '' }) });
  const serve = ['python3 -m http.server', 'http://127.0.0.1:8000/'];
  // A browser of WebAssembly without SIMD: it takes no module with a vector in it, as the
  // simulation's are.
  const withoutSimd = () => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(123) && validate(bytes);
    const refuse = () => Promise.reject(new WebAssembly.CompileError('invalid value type 0x7b'));
    WebAssembly.instantiate = refuse;
    WebAssembly.instantiateStreaming = refuse;
  };
  const cases = [
    ['from a file', pathToFileURL(path.join(options.page, 'index.html')).href, {}, 'opened as a file',
     serve],
    ['without model.js', address, { routes: missing('model.js') }, 'could not be loaded', serve],
    ['without start.js and model.js', address,
     { routes: { ...missing('model.js'), ...missing('start.js') } }, 'The page has not started',
     serve],
    ['without its WebAssembly', address, { routes: missing('segregation.wasm') },
     'the simulation could not be loaded', serve],
    ['in a browser without WebAssembly SIMD', address, { init: withoutSimd },
     'this browser does not run WebAssembly with SIMD', ['a recent Chrome, Edge, Firefox or Safari']],
  ];
  for (const [name, url, more, says, advice] of cases) {
    const { context, page } = await OpenPage(browser, url, undefined, { ...more, ready: false });
    try {
      try {
        await WaitFor(page, (text) => document.body.innerText.includes(text), says, 15000);
      } catch {
        throw new Failure(`${name}: the page does not say "${says}": ${await page.locator('body').innerText()}`);
      }
      const text = (await page.locator('body').innerText()).replace(/\s+/g, ' ');
      Check(advice.every((words) => text.includes(words)), `${name}: what to do, in ${text.slice(0, 300)}`);
      Same(await page.evaluate(() => document.getElementById('Form1').inert), true,
           `${name}: the form inert`);
      Same(await page.evaluate(() => document.body.dataset.ready ?? null), null, `${name}: ready`);
    } finally {
      await context.close();
    }
  }
});

Test('once visited the page runs offline, reload included, and can be installed as an app',
     async ({ browser, address }) => {
  const { context, page, errors } = await OpenPage(browser, address);
  try {
    await WaitFor(page, () => navigator.serviceWorker.controller !== null, null, 15000);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors: installability } = await cdp.send('Page.getInstallabilityErrors');
    // (A test's browser context is a private one, where no page is installed.)
    Same(JSON.stringify(installability.filter((error) => error.errorId !== 'in-incognito')), '[]',
         'what keeps the page from being installed');
    const { url, errors: manifestErrors } = await cdp.send('Page.getAppManifest');
    Same(url, `${address}manifest.webmanifest`, 'the manifest');
    Same(JSON.stringify(manifestErrors), '[]', 'errors of the manifest');

    await context.setOffline(true);
    const reloaded = await page.reload();
    Same(reloaded.fromServiceWorker(), true, 'the page reloaded offline from the kept files');
    await WaitFor(page, () => document.body.dataset.ready === 'true');
    await page.fill('#Edit_anzAg', '300');
    await page.click('#B_setup');
    await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 3);
    const csv = (await Downloaded(page, '#B_export')).bytes.toString();
    Check(/^# segregation \S+ records 3\n# agents: 300\n/.test(csv), `the export offline begins ${csv.slice(0, 60)}`);
    await page.goto(`${address}#seed=12&agents=200`);
    await WaitFor(page, () => document.getElementById('Lbl_seed').textContent === 'seed: 12');
    Same(errors.join('\n'), '', 'page errors');
  } finally {
    await context.close();
  }
});

await RunTests();
