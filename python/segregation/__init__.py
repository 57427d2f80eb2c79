"""Segregation by Move: the simulation of segregation by movement, for Python.

Two kinds of agents live on a 40 x 40 grid whose edges wrap around. Each step,
every agent that is not satisfied with its neighbourhood jumps to a random free
cell, and every satisfied agent tries to drift to a free cell nearer to one of
a set of centres. An agent is satisfied when the share of its own kind among
its occupied neighbours exceeds a threshold set in eighths.

This is the very world of the window, the web page and the experiments runner
segregation-batch: the same settings and seed give the same run, step for
step, and the same sweep gives the same records, value for value.

    import segregation
    w = segregation.World(agents=800, threshold=3, centres="ten", seed=1)
    w.step()                      # one step's record
    w.run(max_steps=3000)         # on until the run stops by itself
    w.grid().kind                 # the agents' kinds, a 40 x 40 numpy array
    frame = segregation.run(threshold=5, seed=7)          # a run's steps
    frame = segregation.sweep(threshold=range(9), centres="both", runs=100, seed=1)
    frame = segregation.read_records("sweep.csv")         # a runner's file

World          a world to step by hand, its grid as numpy arrays
run            one run, its steps as a data frame
sweep          many runs on every core, one record per run (or per step)
read_records   a records file of the runner, or an export of the window or page

Settings take the values the runner's options take, refused with its messages
(ValueError). Frames are pandas DataFrames, the settings and seed in their
attrs; without pandas, numpy record arrays with the same attrs.
"""

from ._core import World, program_version, records_version
from ._frames import frame_of
from ._records import read_records, comment_attrs
from ._sweep import sweep
from ._types import Grid, Step

__all__ = ["World", "Step", "Grid", "run", "sweep", "read_records", "records_version",
           "max_seed"]

__version__ = program_version.split()[-1]
"""The version of the program, as segregation-batch --version names it."""

max_seed = 9007199254740991
"""The largest seed: seeds have 53 bits, so spreadsheets and JSON keep them exact."""


def _records(self):
    columns = self._step_columns()
    attrs = comment_attrs(self._export_header())
    attrs["stopped"] = self.stopped
    return frame_of(list(columns.items()), attrs)


_records.__name__ = "records"
_records.__qualname__ = "World.records"
_records.__doc__ = """The steps of the run so far as a data frame, one row per step.

Columns: step, satisfied, unsatisfied, like_share (%), mean_centre_distance (in
cells) and threshold_eighths (the threshold each step was judged by). The attrs
hold the settings the run was set up with (agents, centres, threshold_eighths,
threshold_percent), its seed, the unit of the centre distance, threshold_moves
(a list of (step, eighths) for each move of the threshold, at the first step
judged by it), whether the run has stopped by itself, and cut_after_step when a
run longer than a million steps was cut: what read_records gives for the
window's export of the same run, besides 'stopped'.
"""
World.records = _records
World.__module__ = "segregation"


def _agent_cells(self):
    """The agents as a data frame, one row per agent in the world's order: their column, row,
    kind (0 or 1) and whether the last census found them satisfied."""
    return frame_of(list(self._agent_columns().items()), {})


_agent_cells.__name__ = "agent_cells"
_agent_cells.__qualname__ = "World.agent_cells"
World.agent_cells = _agent_cells


def run(agents=800, threshold=3, centres="ten", seed=None, max_steps=3000):
    """Makes one run and returns its steps as a data frame.

    The run is the one World(agents, threshold, centres, seed) makes, stepped
    until it stops by itself (a step finds no agent unsatisfied) or has made
    max_steps steps: the run the window makes with the same settings and seed,
    and the records of `segregation-batch --run-seed SEED --series`.

    Columns: step, satisfied, unsatisfied, like_share (%), mean_centre_distance
    (in cells), threshold_eighths. attrs: the settings, 'seed' (the run's, from
    the clock when None was given), 'stopped' (whether it stopped by itself
    within max_steps), 'max_steps' and the unit of the centre distance.

    Bad settings raise ValueError with the runner's message. Ctrl-C stops the
    run, raising KeyboardInterrupt.
    """
    world = World(agents=agents, threshold=threshold, centres=centres, seed=seed)
    world.run(max_steps=max_steps)
    frame = world.records()
    frame.attrs["max_steps"] = max_steps
    return frame
