"""Sweeps: many runs on every core, one record per run (or per step)."""

import sys
import warnings

from . import _core
from ._frames import frame_of
from ._records import sweep_attrs


def _in_notebook():
    """Whether this runs in a notebook's kernel, where tqdm draws its bar in the notebook."""
    ipython = sys.modules.get("IPython")
    if ipython is None:
        return False
    try:
        shell = ipython.get_ipython()
    except AttributeError:
        return False
    return shell is not None and "IPKernelApp" in getattr(shell, "config", {})


class _Progress:
    """A tqdm progress bar of the runs finished, where one fits: in a notebook, or on a
    terminal's standard error; nothing elsewhere, nor without tqdm."""

    def __init__(self, total, wanted):
        self.bar = None
        if not wanted or not (_in_notebook() or _isatty(sys.stderr)):
            return
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # tqdm's word that the notebook lacks ipywidgets
                from tqdm.auto import tqdm
        except ImportError:
            return
        self.bar = tqdm(total=total, unit="run", desc="sweep", smoothing=0.1)

    def show(self, finished):
        if self.bar is not None and finished > self.bar.n:
            self.bar.update(finished - self.bar.n)

    def close(self):
        if self.bar is not None:
            self.bar.close()


def _isatty(stream):
    try:
        return stream is not None and stream.isatty()
    except (AttributeError, ValueError):
        return False


def sweep(agents=800, threshold=3, centres="ten", runs=None, seed=None, max_steps=3000,
          steps=False, jobs=None, progress=True, run_seeds=None):
    """Makes every combination of the settings `runs` times and returns the records.

    The records are those segregation-batch writes for the same settings and
    seed, row for row and value for value, in its order: centres (ten, then
    middle), agents, threshold, run, and with steps=True step.

    agents      agent counts, 0 to 1600: one, a list, a range, or the runner's
                text ("200,800,1400", "200:1600:200"); default 800
    threshold   thresholds in eighths, 0 to 8, the same way (range(9) for all)
    centres     "ten", "middle", "both", or a list of "ten" and "middle"
    runs        runs of each setting (default 1)
    seed        the sweep's seed, 0 to 9007199254740991, from which every run's
                seed follows; None takes one from the clock (attrs['seed'])
    max_steps   a run still going after this many steps is recorded as not
                stopped (default 3000)
    steps       one record per step instead of per run (the runner's --series)
    jobs        threads making runs; None for every core
    progress    show a progress bar (tqdm) where one fits: in a notebook or on a
                terminal
    run_seeds   run seeds (such as a run's seed from the window) to make with
                every setting, in place of runs and seed

    Columns per run: agents, centres, threshold_eighths, threshold_percent, run,
    seed, stopped, steps, satisfied, unsatisfied, like_share, mean_centre_distance
    and like_share_step1; per step (steps=True) step in place of stopped and
    steps, and no like_share_step1. attrs: 'sweep' (the first line of the
    runner's file: its version, the records' version and the options that make
    the sweep again), 'program', 'records_version', 'options', 'seed' and
    'mean_centre_distance_unit', as read_records gives them for the runner's file.

    The runs are made with the GIL released. Ctrl-C (KeyboardInterrupt) stops
    the sweep once the runs under way end, and nothing is returned; Python sees
    Ctrl-C on its main thread, so a sweep made on another thread goes on. Bad settings
    raise ValueError with the runner's message, before any run is made.
    """
    bar = None

    def show(finished, total):
        nonlocal bar
        if bar is None:
            bar = _Progress(total, progress)
        bar.show(finished)

    try:
        made = _core._sweep(agents, threshold, centres, runs, seed, run_seeds, max_steps,
                            bool(steps), jobs, show if progress else None)
    finally:
        if bar is not None:
            bar.close()
    return frame_of(made["columns"], sweep_attrs(made["header"]))
