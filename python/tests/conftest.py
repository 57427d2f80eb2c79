"""What the module's tests share: the runner built beside the module, and the golden runs."""

import os
import pathlib
import subprocess

import pytest


def _path_from(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set (ctest sets it)")
    return pathlib.Path(value)


@pytest.fixture(scope="session")
def runner():
    """A function that runs segregation-batch with arguments and returns its file's text."""
    program = _path_from("SEGREGATION_BATCH")

    def run(*arguments):
        done = subprocess.run([str(program), "--quiet", *map(str, arguments)],
                              capture_output=True, text=True, check=False)
        assert done.returncode == 0, done.stderr
        return done.stdout

    return run


@pytest.fixture(scope="session")
def golden_dir():
    return _path_from("SEGREGATION_GOLDEN_DIR")


# The kinds of the runner's fields, as its README's table gives them, to read its files with
# pandas alone: the module's own reader is not the judge of what it gives.
RUNNER_DTYPES = {"agents": "int64", "centres": object, "threshold_eighths": "int64",
                 "threshold_percent": "float64", "run": "int64", "seed": "int64",
                 "stopped": "bool", "steps": "int64", "step": "int64", "satisfied": "int64",
                 "unsatisfied": "int64", "like_share": "float64",
                 "mean_centre_distance": "float64", "like_share_step1": "float64"}


def runner_frame(text):
    """The records of a runner's CSV text, each field of its kind, reals read exactly."""
    import io

    import pandas
    return pandas.read_csv(io.StringIO(text), comment="#", dtype=RUNNER_DTYPES,
                           float_precision="round_trip", true_values=["true"],
                           false_values=["false"])
