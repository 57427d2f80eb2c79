// The run as a person follows it: what Repeat This Run sets up, what a screen reader hears, what
// the status says before the first step and when the run stops, how the frames pace the steps,
// the export of a long run and where its records are cut, and the run's link.
import {
  RunTests, NativeSeries, Check, Same, WaitFor, PageTest, Text, StepCount, Seed, Stopped, Pause,
  Downloaded, SetupWithSeed, OpenPage, Test,
} from './harness.mjs';

const Controls = async (page) => ({
  agents: await page.inputValue('#Edit_anzAg'),
  tenCentres: await page.isChecked('#CB_mCent'),
  threshold: await page.inputValue('#TrB_thresh'),
  labels: `${await Text(page, 'Lbl_B')} = ${await Text(page, 'Lbl_P')}`,
});

PageTest('Repeat This Run sets up the run as it was set up, whatever the controls show now',
         async (page) => {
  await page.fill('#Edit_anzAg', '700');
  await page.focus('#TrB_thresh');
  await page.keyboard.press('ArrowLeft');  // 2/8
  await SetupWithSeed(page, '31');
  // The controls changed after the setup, and the threshold moved during the run.
  await page.fill('#Edit_anzAg', '250');
  await page.click('#CB_mCent');
  await page.focus('#TrB_thresh');
  await page.keyboard.press('PageUp');  // 4/8
  await page.click('#B_repeat');
  Same(JSON.stringify(await Controls(page)),
       JSON.stringify({ agents: '700', tenCentres: true, threshold: '2', labels: '2/8 = 25' }),
       'the controls after Repeat This Run');
  Same(await Seed(page), '31', 'the seed');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) >= 40 ||
                /stopped by itself/.test(document.getElementById('Lbl_speed').textContent));
  await Pause(page);
  const repeated = (await Downloaded(page, '#B_export')).bytes.toString().split('\n');
  const native = (await NativeSeries(700, 'ten', 2, 31, 3000)).split('\n');
  Same(repeated.join('\n'), native.slice(0, repeated.length - 1).join('\n') + '\n',
       'the repeated run');
});

PageTest('before the first step the status shows dashes and the step label its caption',
         async (page) => {
  const status = await page.evaluate(() => {
    const { form } = window.segregation;
    form.setupClick();  // read at once, before a frame takes the first step
    return ['lbl_Steps', 'Lbl_satisfied', 'Lbl_unsatisfied', 'Lbl_similar', 'Lbl_distance']
      .map((id) => document.getElementById(id).textContent).join(' | ');
  });
  Same(status, 'lbl_Steps | satisfied: \u2013 | unsatisfied: \u2013 | similar: \u2013 | ' +
               'centre distance: \u2013', 'the status of a run set up');
});

// A paused run and one that stopped by itself are told apart, in the status and to a listener;
// the step label is not read out as it counts.
PageTest('the status and a screen reader say paused, running, or stopped by itself after N steps',
         async (page) => {
  const inLiveRegion = await page.evaluate(() => {
    const live = [];
    for (let node = document.getElementById('lbl_Steps'); node; node = node.parentElement) {
      const role = node.getAttribute('role');
      if (node.tagName === 'OUTPUT' || ['status', 'log', 'alert', 'timer', 'marquee'].includes(role) ||
          (node.hasAttribute('aria-live') && node.getAttribute('aria-live') !== 'off')) {
        live.push(node.id || node.tagName);
      }
    }
    return live.join(' ');
  });
  Same(inLiveRegion, '', 'live regions around the step label');
  // The form's live regions (the experiment section has its own).
  const region = page.locator(':is([role="status"], [aria-live="polite"], [aria-live="assertive"], ' +
                              'output):not(#experiment *)');
  Same(await region.count(), 1, 'live regions of the form');
  Same(await region.getAttribute('id'), 'announcement', 'the live region');

  const native = (await NativeSeries(800, 'ten', 3, 5, 3000)).trimEnd().split('\n');
  const stopStep = native.at(-1).split(',')[0];
  await page.evaluate(() => {
    window.announced = [];
    new MutationObserver(() => window.announced.push(
      document.getElementById('announcement').textContent))
      .observe(document.getElementById('announcement'),
               { childList: true, characterData: true, subtree: true });
  });
  await page.selectOption('#speed', { label: '10 Steps per Second' });
  await SetupWithSeed(page, '5');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 1);
  await page.click('#B_stop');
  const pausedAt = await StepCount(page);
  Same(await Text(page, 'Lbl_speed'), 'speed: 10 steps/s (paused)', 'the status paused');
  await page.click('#B_step');
  await page.selectOption('#speed', { label: 'Fastest' });
  await page.click('#B_stop');
  await Stopped(page);
  Same(await Text(page, 'Lbl_speed'), 'speed: fastest (stopped by itself)', 'the status stopped');
  await page.waitForTimeout(200);
  Same((await page.evaluate(() => window.announced)).join(' | '),
       `New run: 800 agents, threshold 3/8, ten centres, seed 5. | Paused at step ${pausedAt}. | ` +
       `Running. | Stopped by itself after ${stopStep} steps.`, 'what was announced');
});

// The frames' pacing, driven with the frames' own times so that the machine's load does not
// matter: each case sets a speed, gives a frame its time, and counts the steps the frame took.
PageTest('a frame catches up at most 100 ms, and steps owed at one speed are not taken at another',
         async (page) => {
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');  // 8/8: a run that never stops
  await page.click('#B_setup');
  const steps = await page.evaluate(() => {
    const { form, model } = window.segregation;
    const taken = (time) => {
      const before = model.record().step;
      form.frame(time);
      return model.record().step - before;
    };
    form.setSpeed(5);  // 200 steps per second
    form.lastFrame = 1000;
    const afterStall = taken(1000 + 5000);  // a frame 5 s late: 100 ms of steps, not 5 s
    form.setSpeed(500);  // 2 steps per second
    form.lastFrame = 10000;
    let part = 0;
    for (const time of [10100, 10200, 10300, 10400]) {
      part += taken(time);  // 0.8 of a step owed
    }
    form.setSpeed(100);  // 10 steps per second
    const atNewSpeed = taken(10450);  // half a step at the new speed
    const later = taken(10500);  // a whole one
    return { afterStall, part, atNewSpeed, later };
  });
  Same(JSON.stringify(steps), JSON.stringify({ afterStall: 20, part: 0, atNewSpeed: 0, later: 1 }),
       'steps taken by the frames');
});

PageTest('the export keeps exactly the steps of the cap and says where the run was cut',
         async (page) => {
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');
  await page.evaluate(() => window.segregation.model.keepSteps(50));
  await SetupWithSeed(page, '77');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) >= 60);
  await page.click('#B_stop');
  const lines = (await Downloaded(page, '#B_export')).bytes.toString().trimEnd().split('\n');
  const native = (await NativeSeries(800, 'ten', 8, 77, 50)).trimEnd().split('\n');
  const header = native.indexOf('step,satisfied,unsatisfied,like_share,mean_centre_distance');
  Check(lines.includes('# cut after step 50: the run went on, its later steps are not kept'),
        `the cut line in ${lines.slice(0, 10).join(' / ')}`);
  Same(lines.filter((line) => !line.startsWith('# cut')).join('\n'), native.join('\n'),
       'the steps kept');
  Same(lines.length, native.length + 1, 'lines');
  Check(header > 0, 'the native header');
});

// A long run's export: the steps' text is handed over in parts, so that the module's memory
// hardly grows, and it is the window's text all the same.
PageTest('Export Data of a long run is the native export, made without the whole text in memory',
         async (page) => {
  await page.fill('#Edit_anzAg', '60');
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');
  await SetupWithSeed(page, '123');
  await page.click('#B_stop');
  const Steps = 150000;
  const grown = await page.evaluate(async (steps) => {
    const { model } = window.segregation;
    while (model.record().step < steps) {
      model.step();
    }
    const memory = () => model.module.HEAPU8.buffer.byteLength;
    const before = memory();
    window.exported = await model.exportBlob();
    return memory() - before;
  }, Steps);
  Check(grown <= 2 * 1024 * 1024, `the module's memory grew by ${grown} bytes`);
  const text = await page.evaluate(() => window.exported.text());
  Same(text, await NativeSeries(60, 'ten', 8, 123, Steps), 'the export');
});

// The link of a run: its settings and seed after the address's '#'.
Test('a link sets up its run; parts left out take their defaults; a bad part gets its message',
     async ({ browser, address }) => {
  const cases = [
    ['#agents=500&threshold=5&centres=middle&seed=42',
     { agents: '500', tenCentres: false, threshold: '5', labels: '5/8 = 62.5' }, '42', null],
    ['#seed=9', { agents: '800', tenCentres: true, threshold: '3', labels: '3/8 = 37.5' }, '9', null],
    ['#threshold=1&agents=0x20', { agents: '32', tenCentres: true, threshold: '1', labels: '1/8 = 12.5' },
     null, null],
    ['#agents=abc&seed=4', { agents: '800', tenCentres: true, threshold: '3', labels: '3/8 = 37.5' },
     null, "'abc' is not a valid integer value."],
    ['#centres=both', { agents: '800', tenCentres: true, threshold: '3', labels: '3/8 = 37.5' },
     null, "'both' is not a valid centre mode: give ten or middle."],
  ];
  for (const [hash, controls, seed, message] of cases) {
    const { context, page, errors } = await OpenPage(browser, address + hash);
    try {
      Same(JSON.stringify(await Controls(page)), JSON.stringify(controls), `the controls of ${hash}`);
      if (seed !== null) {
        Same(await Seed(page), seed, `the seed of ${hash}`);
      }
      Same(await page.locator('#message').isVisible() ? await Text(page, 'message_text') : null,
           message, `the message of ${hash}`);
      Check(/^seed: \d+$/.test(await Text(page, 'Lbl_seed')), `a run goes on after ${hash}`);
      Same(errors.join('\n'), '', 'page errors');
    } finally {
      await context.close();
    }
  }
});

PageTest('Copy Link to This Run puts the run\'s address on the clipboard; it opens the same run',
         async (page, { browser, address }) => {
  await page.fill('#Edit_anzAg', '640');
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');
  await SetupWithSeed(page, '9007199254740991');
  // Moved during the run, the threshold in force is 0/8; the link gives the setup's 8/8.
  const at = await StepCount(page);
  await page.focus('#TrB_thresh');
  await page.keyboard.press('Home');
  await WaitFor(page, (n) => Number(document.getElementById('lbl_Steps').textContent) > n + 2 ||
                /stopped by itself/.test(document.getElementById('Lbl_speed').textContent), at);
  await page.click('#B_link');
  await WaitFor(page, () => document.getElementById('link_note').textContent !== '');
  const link = await page.evaluate(() => navigator.clipboard.readText());
  Same(link, `${address}#agents=640&threshold=8&centres=ten&seed=9007199254740991`, 'the link');
  const opened = await OpenPage(browser, link);
  try {
    Same(await Seed(opened.page), '9007199254740991', 'the seed opened');
    await WaitFor(opened.page, () => Number(document.getElementById('lbl_Steps').textContent) >= 30);
    await Pause(opened.page);
    const steps = (await Downloaded(opened.page, '#B_export')).bytes.toString().split('\n');
    const native = (await NativeSeries(640, 'ten', 8, 9007199254740991n, 3000)).split('\n');
    Same(steps.join('\n'), native.slice(0, steps.length - 1).join('\n') + '\n',
         'the run opened from the link');
  } finally {
    await opened.context.close();
  }
  // A link followed in the open page sets its run up too.
  await page.evaluate(() => { location.hash = 'agents=100&centres=middle&seed=3'; });
  await WaitFor(page, () => document.getElementById('Lbl_seed').textContent === 'seed: 3');
  Same((await Controls(page)).agents, '100', 'the count after the address changed');
}, undefined, { permissions: ['clipboard-read', 'clipboard-write'] });

await RunTests();
