// The served page as a person meets it: it loads, a run starts and stops by itself, the step label
// and the chart move; the drawing surface has the window's pixels; it fits a laptop and a phone;
// it asks nothing of other sites and goes on working offline.
import path from 'node:path';
import { mkdir } from 'node:fs/promises';
import { Test, RunTests, OpenPage, NativePicture, NativeSeries, Check, Same, WaitFor, options } from './harness.mjs';

// The chart's pixels, to see that it moves.
async function ChartPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('RChart1');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let red = 0;
    let green = 0;
    for (let i = 0; i < data.length; i += 4) {
      red += data[i] > 200 && data[i + 1] < 60 && data[i + 2] < 60 ? 1 : 0;
      green += data[i] < 60 && data[i + 1] > 90 && data[i + 1] < 170 && data[i + 2] < 60 ? 1 : 0;
    }
    return { red, green };
  });
}

const StepLabel = (page) => page.locator('#lbl_Steps').textContent();

Test('a run starts by itself, the step label and the chart move', async ({ browser, address }) => {
  const { context, page, errors } = await OpenPage(browser, address);
  try {
    await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 20);
    const first = Number(await StepLabel(page));
    const chart = await ChartPixels(page);
    Check(chart.red > 20 && chart.green > 20, `the chart shows both series: ${JSON.stringify(chart)}`);
    await WaitFor(page, (before) => {
      const label = document.getElementById('lbl_Steps').textContent;
      return Number(label) > before || /stopped by itself/.test(document.getElementById('Lbl_speed').textContent);
    }, first);
    Check(/^seed: \d+$/.test(await page.locator('#Lbl_seed').textContent()), 'the seed is shown');
    Same(errors.join('\n'), '', 'page errors');
  } finally {
    await context.close();
  }
});

Test('a seeded run stops by itself at the step the native run stops at', async ({ browser, address }) => {
  const { context, page } = await OpenPage(browser, address);
  try {
    const native = await NativeSeries(800, 'ten', 3, 5, 3000);
    const last = native.trimEnd().split('\n').at(-1).split(',');
    Same(last[2], '0', 'the native run stops by itself');
    await page.click('#B_seed');
    await page.fill('#seed_text', '5');
    await page.click('#seed_ok');
    await WaitFor(page, () => document.getElementById('Lbl_seed').textContent === 'seed: 5');
    await WaitFor(page, () => /\(stopped by itself\)$/.test(document.getElementById('Lbl_speed').textContent),
                               null, 60000);
    Same(await StepLabel(page), last[0], 'the step it stopped at');
    Same(await page.locator('#Lbl_unsatisfied').textContent(), 'unsatisfied: 0', 'unsatisfied');
    Same(await page.locator('#B_step').isEnabled(), true, 'Step once the run stopped');
    // Stopped, it stays stopped.
    await page.waitForTimeout(300);
    Same(await StepLabel(page), last[0], 'the step label after the stop');
  } finally {
    await context.close();
  }
});

// The page's surface after the same seeded steps as the native one, pixel for pixel.
const Pictures = [
  { agents: 800, centres: 'ten', eighths: 3, seed: 11, steps: 0 },
  { agents: 800, centres: 'ten', eighths: 3, seed: 11, steps: 7 },
  { agents: 800, centres: 'middle', eighths: 5, seed: 12, steps: 40 },
  { agents: 1600, centres: 'ten', eighths: 4, seed: 13, steps: 3 },
  { agents: 0, centres: 'middle', eighths: 3, seed: 14, steps: 2 },
];

Test('the drawing surface has the native surface\'s pixels', async ({ browser, address }) => {
  const { context, page } = await OpenPage(browser, address);
  try {
    for (const run of Pictures) {
      const native = await NativePicture(run.agents, run.centres, run.eighths, run.seed, run.steps);
      let rgba = await page.evaluate(({ agents, centres, eighths, seed, steps }) => {
        const { form } = window.segregation;
        document.getElementById('Edit_anzAg').value = String(agents);
        document.getElementById('CB_mCent').checked = centres === 'ten';
        document.getElementById('TrB_thresh').value = String(eighths);
        form.thresholdChange();
        if (!form.newRun(String(seed))) {
          return null;
        }
        form.stopClick();
        for (let i = 0; i < steps && !form.model.running; ++i) {
          form.step();
        }
        form.render();
        const canvas = form.view.surface;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 4096) {
          text += String.fromCharCode(...data.subarray(i, i + 4096));
        }
        return btoa(text);
      }, run);
      Check(rgba !== null, `the page refused ${JSON.stringify(run)}`);
      rgba = Buffer.from(rgba, 'base64');
      Same(rgba.length, native.width * native.height * 4, 'surface size');
      let differing = 0;
      let firstAt = -1;
      for (let p = 0; p < native.width * native.height; ++p) {
        for (let c = 0; c < 3; ++c) {
          if (rgba[p * 4 + c] !== native.rgb[p * 3 + c]) {
            differing += 1;
            firstAt = firstAt < 0 ? p : firstAt;
            break;
          }
        }
      }
      Check(differing === 0, `${JSON.stringify(run)}: ${differing} pixels differ, the first at ` +
                             `(${firstAt % native.width}, ${Math.floor(firstAt / native.width)})`);
    }
  } finally {
    await context.close();
  }
});

// A laptop and a phone held upright: nothing wider than the screen, the grid and the chart in
// full, every control inside the screen's width and large enough to tap.
const Screens = [
  { name: 'laptop', viewport: { width: 1366, height: 768 } },
  { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
];

Test('the page fits a laptop and a phone', async ({ browser, address }) => {
  await mkdir(options.work, { recursive: true });
  for (const screen of Screens) {
    const { context, page } = await OpenPage(browser, address, screen.viewport);
    try {
      await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 30);
      const layout = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const controls = [...document.querySelectorAll('button:not(dialog *), input, select')]
          .filter((element) => element.offsetParent !== null)
          .map((element) => ({ id: element.id, box: element.getBoundingClientRect() }));
        return {
          scrollWidth: document.documentElement.scrollWidth,
          width: window.innerWidth,
          grid: box('ZeichenPanel'),
          chart: box('RChart1'),
          controls,
        };
      });
      Check(layout.scrollWidth <= layout.width, `${screen.name}: the page is ${layout.scrollWidth} px wide`);
      for (const [name, box] of [['grid', layout.grid], ['chart', layout.chart]]) {
        Check(box.left >= 0 && box.right <= layout.width + 0.5 && box.width > 200,
              `${screen.name}: the ${name} lies at ${box.left} to ${box.right}`);
      }
      for (const { id, box } of layout.controls) {
        Check(box.left >= 0 && box.right <= layout.width + 0.5, `${screen.name}: ${id} leaves the screen`);
        Check(box.height >= 16, `${screen.name}: ${id} is ${box.height} px high`);
      }
      await page.screenshot({ path: path.join(options.work, `page-${screen.name}.png`), fullPage: true });
    } finally {
      await context.close();
    }
  }
});

Test('the page loads only its own files and works offline once loaded', async ({ browser, address }) => {
  const { context, page, requests, errors } = await OpenPage(browser, address);
  try {
    await page.waitForTimeout(500);
    const foreign = requests.filter((url) => !url.startsWith(address) && !url.startsWith('blob:') &&
                                             !url.startsWith('data:'));
    Same(foreign.join(' '), '', 'requests to other sites');
    await context.setOffline(true);
    await page.fill('#Edit_anzAg', '500');
    await page.click('#B_setup');
    await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 3);
    const download = page.waitForEvent('download');
    await page.click('#B_export');
    const csv = await (await download).createReadStream();
    let text = '';
    for await (const chunk of csv) {
      text += chunk;
    }
    Check(/^# segregation \S+ records 3\n# agents: 500\n/.test(text),
          `the export offline begins ${JSON.stringify(text.slice(0, 50))}`);
    Same(errors.join('\n'), '', 'page errors');
  } finally {
    await context.close();
  }
});

await RunTests();
