// A worker of the experiment section: sets up the sweep it is given, as the section did, then
// makes the runs the section asks for and posts them back with their records and numbers, a few
// at a time, so that the page's own run is not slowed by a message for every short run.
//   { type: 'sweep', settings }   the sweep's settings, as Sweep.setUp takes them
//   { type: 'runs', from, to }    makes runs from to to - 1 of the sweep
// It posts { type: 'ready' } once the sweep is set up; { type: 'runs', indices, texts, numbers }
// with the runs made since the last post, at least every PostEvery milliseconds and at the end of
// each message's runs; { type: 'error', message } when something failed.
import { Sweep } from './sweep.js';

const PostEvery = 50;
const loading = Sweep.load();
let sweep = null;

function MakeRuns(from, to) {
  let made = { indices: [], texts: [], numbers: [] };
  let posted = performance.now();
  const post = () => {
    const numbers = Float64Array.from(made.numbers.flatMap((run) => [...run]));
    self.postMessage({ type: 'runs', indices: made.indices, texts: made.texts, numbers },
                     [numbers.buffer]);
    made = { indices: [], texts: [], numbers: [] };
    posted = performance.now();
  };
  for (let index = from; index < to; ++index) {
    const { text, numbers } = sweep.makeRun(index);
    made.indices.push(index);
    made.texts.push(text);
    made.numbers.push(numbers);
    if (index + 1 === to || performance.now() - posted >= PostEvery) {
      post();
    }
  }
}

self.onmessage = async ({ data }) => {
  try {
    if (data.type === 'sweep') {
      sweep = await loading;
      const refused = sweep.setUp(data.settings);
      if (refused !== null) {
        throw new Error(refused);
      }
      self.postMessage({ type: 'ready' });
    } else if (data.type === 'runs') {
      await loading;
      MakeRuns(data.from, data.to);
    }
  } catch (error) {
    self.postMessage({ type: 'error', message: String(error?.message ?? error) });
  }
};
