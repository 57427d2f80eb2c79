// The core compiled to WebAssembly, in the served page, against the native core: the same seeded
// runs give the same steps, written as the window exports them, byte for byte.
import { Test, RunTests, OpenPage, NativeSeries, Check, Same, Failure } from './harness.mjs';

// Both centre modes, several thresholds and counts; runs that stop by themselves and runs that
// reach their step limit still going.
const Runs = [
  { agents: 800, centres: 'ten', eighths: 3, seed: 1, maxSteps: 3000 },
  { agents: 800, centres: 'ten', eighths: 3, seed: 42, maxSteps: 3000 },   // never stops
  { agents: 800, centres: 'middle', eighths: 3, seed: 4, maxSteps: 3000 },
  { agents: 800, centres: 'middle', eighths: 5, seed: 9, maxSteps: 600 },  // never stops
  { agents: 800, centres: 'ten', eighths: 0, seed: 77, maxSteps: 3000 },
  { agents: 1400, centres: 'ten', eighths: 4, seed: 5, maxSteps: 800 },
  { agents: 300, centres: 'middle', eighths: 2, seed: 9007199254740991, maxSteps: 1000 },
  { agents: 800, centres: 'ten', eighths: 8, seed: 0, maxSteps: 300 },
];

// The run made in the page's model, exported when it stopped or reached its limit, in one task so
// that no animation frame steps in between.
async function PageSeries(page, run) {
  return page.evaluate(({ agents, centres, eighths, seed, maxSteps }) => {
    const { model } = window.segregation;
    const refused = model.newRun(String(agents), centres === 'ten', eighths, seed);
    if (refused !== null) {
      return refused;
    }
    let steps = 0;
    while (model.running && steps < maxSteps) {
      model.step();
      steps += 1;
    }
    return model.exportData();
  }, { ...run, seed: String(run.seed) });
}

Test('seeded runs in the page step exactly as the native core', async ({ browser, address }) => {
  const { context, page, errors } = await OpenPage(browser, address);
  try {
    let stopped = 0;
    for (const run of Runs) {
      const [native, wasm] = await Promise.all([
        NativeSeries(run.agents, run.centres, run.eighths, run.seed, run.maxSteps),
        PageSeries(page, run),
      ]);
      const lines = native.trimEnd().split('\n');
      const steps = Number(lines.at(-1).split(',')[0]);
      Check(steps > 0, `native run ${JSON.stringify(run)} gave no steps`);
      stopped += lines.at(-1).split(',')[2] === '0' ? 1 : 0;
      if (wasm !== native) {
        const pageLines = wasm.split('\n');
        const first = lines.findIndex((line, i) => line !== pageLines[i]);
        throw new Failure(`run ${JSON.stringify(run)} ` +
                        `differs at line ${first + 1}: native ${lines[first]}, page ${pageLines[first]}`);
      }
    }
    // The table holds both kinds of run.
    Check(stopped > 0 && stopped < Runs.length, `${stopped} of ${Runs.length} runs stopped`);
    Same(errors.join('\n'), '', 'page errors');
  } finally {
    await context.close();
  }
});

await RunTests();
