// What the page's browser tests share: the page's folder served on a loopback port, Debian's
// Chromium driven by playwright-core, the native reference program, and a small runner that prints
// "N passed, N failed" and fails the process on any failure.
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { createRequire } from 'node:module';
import { parseArgs } from 'node:util';

const require = createRequire(import.meta.url);
const { chromium } = require('../node_modules/playwright-core');

export const options = parseArgs({
  options: {
    page: { type: 'string' },
    reference: { type: 'string' },
    batch: { type: 'string' },
    work: { type: 'string' },
  },
}).values;

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Serves the page's folder on 127.0.0.1 at a free port: only its own files, nothing above it.
export async function Serve(folder) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
      const file = path.resolve(root, relative);
      if (file !== root && !file.startsWith(root + path.sep)) {
        response.writeHead(403).end();
        return;
      }
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = `http://127.0.0.1:${server.address().port}/`;
  return { address, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function LaunchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium' });
}

// A page opened and ready: the model loaded and the form wired. Page errors fail the test that
// reads them from `errors`.
// `more` may give the screen's deviceScaleFactor, the context's permissions, routes
// ({ pattern: handler }) set before the page loads and a script (`init`) run in the page before
// its own; with `ready: false` it is not waited for.
export async function OpenPage(browser, address, viewport = { width: 1280, height: 800 },
                               more = {}) {
  const context = await browser.newContext({
    viewport, acceptDownloads: true, deviceScaleFactor: more.deviceScaleFactor ?? 1,
    permissions: more.permissions ?? [],
  });
  const page = await context.newPage();
  if (more.init) {
    await page.addInitScript(more.init);
  }
  for (const [pattern, handler] of Object.entries(more.routes ?? {})) {
    await page.route(pattern, handler);
  }
  const errors = [];
  const requests = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(address);
  if (more.ready !== false) {
    await WaitFor(page, () => document.body.dataset.ready === 'true');
  }
  return { context, page, errors, requests };
}

// Waits until predicate(arg), evaluated in the page, is true. (Polled from here: the page's content
// security policy forbids the evaluation of texts that Playwright's own waiting needs.)
export async function WaitFor(page, predicate, arg = null, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(predicate, arg)) {
      return;
    }
    if (Date.now() > deadline) {
      throw new Failure(`waited ${timeout} ms in vain for ${predicate}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Clicks the button and reads what the browser was given to save: { name, bytes }.
const run = promisify(execFile);

// The window's export of the seeded run, made by the native reference program.
export async function NativeSeries(agents, centres, eighths, seed, maxSteps) {
  const { stdout } = await run(options.reference,
                               ['series', String(agents), centres, String(eighths), String(seed),
                                String(maxSteps)], { maxBuffer: 64 << 20 });
  return stdout;
}

// The window's drawing surface after `steps` steps of the seeded run: { width, height, rgb }.
export async function NativePicture(agents, centres, eighths, seed, steps) {
  await mkdir(options.work, { recursive: true });
  const file = path.join(options.work, `surface-${centres}-${eighths}-${seed}-${steps}.ppm`);
  await run(options.reference, ['picture', String(agents), centres, String(eighths), String(seed),
                                String(steps), file]);
  const data = await readFile(file);
  // "P6\n<width> <height>\n255\n" then the pixels
  const header = data.subarray(0, 32).toString('latin1').match(/^P6\n(\d+) (\d+)\n255\n/);
  return {
    width: Number(header[1]),
    height: Number(header[2]),
    rgb: data.subarray(header[0].length),
  };
}

// What a person does and reads most: a control's text, the step shown, the run's seed, a download.
export const Text = (page, id) => page.locator(`#${id}`).textContent();
export const StepCount = async (page) => Number(await Text(page, 'lbl_Steps'));
export const Seed = async (page) => (await Text(page, 'Lbl_seed')).replace('seed: ', '');

// Waits until the run has stopped by itself.
export const Stopped = (page) => WaitFor(page, () =>
  /\(stopped by itself\)$/.test(document.getElementById('Lbl_speed').textContent), null, 60000);

// Pauses the run unless it is paused or stopped by itself already, in one task of the page, so
// that a run stopping by itself meanwhile is not resumed.
export async function Pause(page) {
  await page.evaluate(() => {
    const { form, model } = window.segregation;
    if (model.running) {
      form.stopClick();
    }
  });
}

// The file a click (or a key) downloads: { name, bytes }.
export async function Downloaded(page, action) {
  const waiting = page.waitForEvent('download');
  if (typeof action === 'string') {
    await page.click(action);
  } else {
    await action();
  }
  const download = await waiting;
  const chunks = [];
  for await (const chunk of await download.createReadStream()) {
    chunks.push(chunk);
  }
  return { name: download.suggestedFilename(), bytes: Buffer.concat(chunks) };
}

export async function SetupWithSeed(page, text) {
  await page.click('#B_seed');
  await page.fill('#seed_text', text);
  await page.press('#seed_text', 'Enter');
  // The dialog's close event, which sets up the run, comes in a task of its own.
  await WaitFor(page, () => !document.getElementById('seed_dialog').open);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// With the page open and its first run going; page errors fail the test.
export function PageTest(name, body, viewport = undefined, more = {}) {
  Test(name, async ({ browser, address }) => {
    const { context, page, errors } = await OpenPage(browser, address, viewport, more);
    try {
      await body(page, { context, address, browser });
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  });
}

// --- The runner ---

const tests = [];
export function Test(name, body) {
  tests.push({ name, body });
}

export class Failure extends Error {}
export function Check(condition, message) {
  if (!condition) {
    throw new Failure(message);
  }
}
export function Same(actual, expected, what) {
  if (actual !== expected) {
    throw new Failure(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

// Runs every test with a served page and a browser; a test gets { browser, address }.
export async function RunTests() {
  const server = await Serve(options.page);
  const browser = await LaunchBrowser();
  let passed = 0;
  let failed = 0;
  try {
    for (const { name, body } of tests) {
      const started = Date.now();
      try {
        await body({ browser, address: server.address });
        passed += 1;
        console.log(`ok   ${name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}
