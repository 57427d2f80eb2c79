// Every control of the page, driven as a person drives it: clicks, typing and the keyboard.
import {
  RunTests, NativeSeries, Check, Same, WaitFor, PageTest, Text, StepCount, Seed, Stopped, Pause,
  Downloaded, SetupWithSeed,
} from './harness.mjs';

PageTest('each control has the name a screen reader reads, and Tab reaches it', async (page) => {
  const controls = [
    ['button', 'new Setup'], ['button', 'start / stop'],
    ['checkbox', 'setup with ten spred centers'], ['slider', 'threshold :'],
    ['textbox', ': Anzahl Agenten für Setup'], ['button', 'Step'], ['combobox', 'Speed'],
    ['checkbox', 'Show Similar Share in Chart'], ['button', 'Repeat This Run'],
    ['button', 'Setup with Seed...'], ['button', 'Save Picture...'], ['button', 'Save Chart...'],
    ['button', 'Export Data...'], ['button', 'Copy Link to This Run'],
    ['button', 'How the Model Works'], ['button', 'About'],
  ];
  await Pause(page);  // so that Step takes the focus too
  const ids = [];
  for (const [role, name] of controls) {
    const found = page.getByRole(role, { name, exact: true });
    Same(await found.count(), 1, `${role} "${name}"`);
    ids.push(await found.getAttribute('id'));
  }
  const reached = new Set();
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement?.id));
  }
  Same(ids.filter((id) => !reached.has(id)).join(' '), '', 'controls Tab does not reach');
  Same(await Text(page, 'RChart1_caption'), 'rot : Durchschnittswert  ||  grün : Änderungsrate',
       'the chart caption');
});

PageTest('start / stop pauses and resumes; Step steps only while paused', async (page) => {
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 0);
  await page.fill('#Edit_anzAg', '800');
  await page.click('#TrB_thresh');
  await page.keyboard.press('End');  // 8/8: a run that never stops
  await page.click('#B_setup');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 10);
  Same(await page.locator('#B_step').isEnabled(), false, 'Step while running');
  await page.click('#B_stop');
  const paused = await StepCount(page);
  Same(await Text(page, 'Lbl_speed'), 'speed: fastest (paused)', 'the status once paused');
  await page.waitForTimeout(300);
  Same(await StepCount(page), paused, 'steps while paused');
  await page.click('#B_step');
  await page.click('#B_step');
  Same(await StepCount(page), paused + 2, 'after two Steps');
  await page.focus('#B_stop');
  await page.keyboard.press('Enter');  // the keyboard resumes it
  await WaitFor(page, (at) => Number(document.getElementById('lbl_Steps').textContent) > at + 10,
                paused + 2);
});

PageTest('the threshold moves by keys, shows its labels, and the run uses it', async (page) => {
  const labels = async () => `${await Text(page, 'Lbl_B')} = ${await Text(page, 'Lbl_P')}`;
  Same(await labels(), '3/8 = 37.5', 'at start');
  await page.focus('#TrB_thresh');
  await page.keyboard.press('Home');
  Same(await labels(), '0/8 = 0', 'Home');
  await page.keyboard.press('End');
  Same(await labels(), '8/8 = 100', 'End');
  await page.keyboard.press('ArrowLeft');
  Same(await labels(), '7/8 = 87.5', 'ArrowLeft');
  // Moved during a run, the next steps judge at the new threshold: at 8/8 every agent with an
  // unlike neighbour is unsatisfied, at 0/8 hardly any.
  // A step's unsatisfied agents are those its predecessor's census found.
  await page.keyboard.press('End');
  await page.click('#B_setup');
  await Pause(page);
  await page.click('#B_step');
  await page.click('#B_step');
  const strict = Number((await Text(page, 'Lbl_unsatisfied')).split(': ')[1]);
  await page.focus('#TrB_thresh');
  await page.keyboard.press('Home');
  await page.click('#B_step');
  await page.click('#B_step');
  const loose = Number((await Text(page, 'Lbl_unsatisfied')).split(': ')[1]);
  // At 0/8 only agents without an occupied neighbour stay unsatisfied: a few, however long the run went.
  Check(strict > 300 && loose < strict / 4, `unsatisfied at 8/8: ${strict}, at 0/8: ${loose}`);
  const exported = (await Downloaded(page, '#B_export')).bytes.toString();
  // The export names the threshold the run was set up with, and the move at the step it took.
  Check(exported.includes('# threshold_eighths: 8\n# threshold_percent: 100\n') &&
            /\n# threshold_eighths from step \d+: 0\n/.test(exported),
        `the export's threshold: ${exported.slice(0, 240)}`);
});

PageTest('a count that is not a whole number, or too large, shows the message and leaves the run',
         async (page) => {
  const cases = [
    ['abc', "'abc' is not a valid integer value."],
    ['12x', "'12x' is not a valid integer value."],
    ['', "'' is not a valid integer value."],
    ['2000', "'2000' agents do not fit on the 1600 cells."],
  ];
  for (const [typed, message] of cases) {
    await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 0);
    const seed = await Seed(page);
    const before = await StepCount(page);
    await page.fill('#Edit_anzAg', typed);
    if (typed === '12x') {
      await page.press('#Edit_anzAg', 'Enter');  // Return in the field sets up, as the button does
    } else {
      await page.click('#B_setup');
    }
    Same(await page.locator('#message').isVisible(), true, `the message for '${typed}'`);
    Same(await Text(page, 'message_text'), message, 'the message');
    Same(await Seed(page), seed, 'the run\'s seed after a refused count');
    Check(await StepCount(page) >= before, 'the run was not set up again');
    await page.keyboard.press('Enter');  // the message's OK has the focus
    Same(await page.locator('#message').isVisible(), false, 'the message after OK');
    Same(await page.evaluate(() => document.activeElement.id), typed === '12x' ? 'Edit_anzAg' : 'B_setup',
         'the focus after OK');
  }
  // A count that fits sets up a run with it; hexadecimal as the window reads it.
  await page.fill('#Edit_anzAg', '0x64');
  await page.click('#B_setup');
  Same(await page.locator('#message').isVisible(), false, 'a message for 0x64');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 0);
  const exported = (await Downloaded(page, '#B_export')).bytes.toString();
  Check(/^# segregation \S+ records 3\n# agents: 100\n/.test(exported),
        `the export begins ${JSON.stringify(exported.slice(0, 50))}`);
});

PageTest('the centre mode is read at new Setup: ten red centres or the middle cell', async (page) => {
  const redCells = () => page.evaluate(() => {
    const context = window.segregation.form.view.surface.getContext('2d');
    const found = [];
    for (let row = 0; row < 40; ++row) {
      for (let column = 0; column < 40; ++column) {
        const [r, g] = context.getImageData(10 * column + 1, 10 * row + 1, 1, 1).data;
        if (r === 255 && g === 0) {
          found.push([column, row]);
        }
      }
    }
    return found;
  });
  await page.click('#CB_mCent');
  Same((await redCells()).length > 1, true, 'unticking alone changes nothing');
  await page.click('#B_setup');
  await page.waitForTimeout(100);
  Same(JSON.stringify(await redCells()), '[[20,20]]', 'the middle centre');
  await page.focus('#CB_mCent');
  await page.keyboard.press('Space');
  await page.click('#B_setup');
  await page.waitForTimeout(100);
  const ten = await redCells();
  Check(ten.length >= 8 && ten.length <= 10, `${ten.length} centres`);
});

PageTest('the speeds pace the run and the status names them', async (page) => {
  await page.focus('#TrB_thresh');
  await page.keyboard.press('End');
  await page.click('#B_setup');
  await page.selectOption('#speed', { label: '2 Steps per Second' });
  Same(await Text(page, 'Lbl_speed'), 'speed: 2 steps/s', 'status');
  const start = await StepCount(page);
  await page.waitForTimeout(2000);
  const slow = (await StepCount(page)) - start;
  Check(slow >= 2 && slow <= 6, `${slow} steps in 2 s at 2 steps per second`);
  await page.selectOption('#speed', { label: '10 Steps per Second' });
  const start10 = await StepCount(page);
  await page.waitForTimeout(2000);
  const ten = (await StepCount(page)) - start10;
  Check(ten >= 14 && ten <= 26, `${ten} steps in 2 s at 10 steps per second`);
  Same(await Text(page, 'Lbl_speed'), 'speed: 10 steps/s', 'status');
  await page.selectOption('#speed', { label: 'Fastest' });
  Same(await Text(page, 'Lbl_speed'), 'speed: fastest', 'status');
  const options = await page.locator('#speed option').allTextContents();
  Same(options.join('|'),
       'Fastest|200 Steps per Second|50 Steps per Second|10 Steps per Second|2 Steps per Second',
       'the speeds');
});

PageTest('the like share is drawn as a blue third series when shown', async (page) => {
  const bluePixels = () => page.evaluate(() => {
    const canvas = document.getElementById('RChart1');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let blue = 0;
    for (let i = 0; i < data.length; i += 4) {
      blue += data[i] < 60 && data[i + 1] < 60 && data[i + 2] > 200 ? 1 : 0;
    }
    return blue;
  });
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 10);
  Same(await bluePixels(), 0, 'blue before');
  await page.click('#like_share');
  await page.waitForTimeout(100);
  Check(await bluePixels() > 20, 'blue once shown');
  await page.click('#like_share');
  await page.waitForTimeout(100);
  Same(await bluePixels(), 0, 'blue once hidden');
});

PageTest('Setup with Seed refuses a bad seed; Repeat This Run gives the same series', async (page) => {
  const seed = await Seed(page);
  for (const typed of ['12 apples', '9007199254740992', '-1', '']) {
    await SetupWithSeed(page, typed);
    Same(await Text(page, 'message_text'),
         `'${typed}' is not a valid seed: give a whole number from 0 to 9007199254740991.`,
         'the message');
    Same(await Seed(page), seed, 'the seed after a refused one');
    await page.click('#message_ok');
  }

  await SetupWithSeed(page, '  7 ');
  Same(await Seed(page), '7', 'the seed typed');
  await Stopped(page);
  const first = await Downloaded(page, '#B_export');
  Same(first.name, 'segregation-7.csv', 'the file name');
  Same(first.bytes.toString(), await NativeSeries(800, 'ten', 3, 7, 3000), 'the export');
  await page.click('#B_repeat');
  await Stopped(page);
  Same((await Downloaded(page, '#B_export')).bytes.toString(), first.bytes.toString(), 'repeated');

  // The run the page opened with, from the clock, repeated: the same steps as far as it went.
  await page.click('#B_setup');
  await WaitFor(page, () => Number(document.getElementById('lbl_Steps').textContent) > 30);
  const clock = (await Downloaded(page, '#B_export')).bytes.toString().trimEnd().split('\n');
  await page.click('#B_repeat');
  await WaitFor(page, (n) => Number(document.getElementById('lbl_Steps').textContent) >= n ||
                /\(stopped by itself\)/.test(document.getElementById('Lbl_speed').textContent), clock.length);
  const again = (await Downloaded(page, '#B_export')).bytes.toString().split('\n');
  Same(again.slice(0, clock.length).join('\n'), clock.join('\n'), 'the clock\'s run repeated');
});

PageTest('Save Picture downloads the surface as a 404 x 404 PNG', async (page) => {
  const seed = await Seed(page);
  const picture = await Downloaded(page, '#B_picture');
  Same(picture.name, `segregation-${seed}.png`, 'the file name');
  Same(picture.bytes.subarray(1, 4).toString(), 'PNG', 'the signature');
  Same(picture.bytes.readUInt32BE(16), 404, 'width');
  Same(picture.bytes.readUInt32BE(20), 404, 'height');
});

await RunTests();
