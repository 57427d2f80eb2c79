// A worker of the experiment section: sets up the sweep it is given, as the section did, then
// makes the runs the section asks for, one message each, and posts each back with its records
// and its numbers.
//   { type: 'sweep', settings }   the sweep's settings, as Sweep.setUp takes them
//   { type: 'run', index }        makes run `index` of the sweep
// It posts { type: 'ready' } once the sweep is set up, { type: 'run', index, text, numbers } for
// each run, and { type: 'error', message } when something failed.
import { Sweep } from './sweep.js';

const loading = Sweep.load();
let sweep = null;

self.onmessage = async ({ data }) => {
  try {
    if (data.type === 'sweep') {
      sweep = await loading;
      const refused = sweep.setUp(data.settings);
      if (refused !== null) {
        throw new Error(refused);
      }
      self.postMessage({ type: 'ready' });
    } else if (data.type === 'run') {
      await loading;
      const { text, numbers } = sweep.makeRun(data.index);
      self.postMessage({ type: 'run', index: data.index, text, numbers }, [numbers.buffer]);
    }
  } catch (error) {
    self.postMessage({ type: 'error', message: String(error?.message ?? error) });
  }
};
