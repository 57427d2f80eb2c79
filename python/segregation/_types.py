"""The records a world gives back: a step's, and the grid's arrays."""

from typing import NamedTuple

import numpy


def _document(record, fields):
    """Gives each field of a named tuple its docstring."""
    for name, text in fields.items():
        getattr(record, name).__doc__ = text
    record.__module__ = "segregation"
    return record


class Step(NamedTuple):
    """The record of one step of a run."""

    step: int
    satisfied: int
    unsatisfied: int
    like_share: float
    mean_centre_distance: float
    threshold_eighths: int


_document(Step, {
    "step": "The step, from 1.",
    "satisfied": "Agents the step's relocation found satisfied.",
    "unsatisfied": "Agents the step's relocation found unsatisfied, each of which then tried "
                   "to jump.",
    "like_share": "Of all occupied neighbour cells the agents see, the share of their own "
                  "kind, in %.",
    "mean_centre_distance": "The agents' mean distance to their nearest centre, in cells.",
    "threshold_eighths": "The threshold the step's census judged by, in eighths.",
})


class Grid(NamedTuple):
    """The cells of a world: 40 x 40 arrays indexed [row, column], row 0 at the top."""

    occupied: numpy.ndarray
    kind: numpy.ndarray
    satisfied: numpy.ndarray
    centres: numpy.ndarray
    centre_distance: numpy.ndarray


_document(Grid, {
    "occupied": "bool: an agent stands in the cell.",
    "kind": "int8: the kind of the cell's agent, 0 (drawn black) or 1 (white); -1 where none "
            "is.",
    "satisfied": "bool: the cell's agent was satisfied at the last census; False where no agent "
                 "is.",
    "centres": "bool: the cell is a centre (drawn red).",
    "centre_distance": "int32: the distance to the nearest centre, in whole cells.",
})
