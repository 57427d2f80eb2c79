"""The records a world gives back: a step's, and the grid's arrays."""

from typing import NamedTuple

import numpy


class Step(NamedTuple):
    """The record of one step of a run."""

    step: int
    """The step, from 1."""
    satisfied: int
    """Agents the step's relocation found satisfied."""
    unsatisfied: int
    """Agents the step's relocation found unsatisfied (and moved)."""
    like_share: float
    """Of all occupied neighbour cells the agents see, the share of their own kind, in %."""
    mean_centre_distance: float
    """The agents' mean distance to their nearest centre, in cells."""
    threshold_eighths: int
    """The threshold the step's census judged by, in eighths."""


class Grid(NamedTuple):
    """The cells of a world: 40 x 40 arrays indexed [row, column], row 0 at the top."""

    occupied: numpy.ndarray
    """bool: an agent stands in the cell."""
    kind: numpy.ndarray
    """int8: the kind of the cell's agent, 0 (drawn black) or 1 (white); -1 where none is."""
    satisfied: numpy.ndarray
    """bool: the cell's agent was satisfied at the last census; False where no agent is."""
    centres: numpy.ndarray
    """bool: the cell is a centre (drawn red)."""
    centre_distance: numpy.ndarray
    """int32: the distance to the nearest centre, in whole cells."""
