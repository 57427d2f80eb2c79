"""Tables of records: pandas DataFrames, or numpy record arrays where pandas is missing."""

import importlib

import numpy


def pandas():
    """The pandas module, or None where it is not installed."""
    try:
        return importlib.import_module("pandas")
    except ImportError:
        return None


class Records(numpy.recarray):
    """A numpy record array of records, with the settings of its run or sweep in `attrs`,
    as a pandas DataFrame holds them."""

    def __array_finalize__(self, obj):
        self.attrs = dict(getattr(obj, "attrs", None) or {})


def frame_of(columns, attrs):
    """A table of the columns, given as (name, values) pairs in their order, with `attrs`: a
    DataFrame, or a Records array without pandas. Word columns come as lists of str."""
    module = pandas()
    if module is not None:
        frame = module.DataFrame({name: values for name, values in columns}, copy=False)
        frame.attrs.update(attrs)
        return frame
    arrays = [numpy.asarray(values) for _, values in columns]
    records = numpy.rec.fromarrays(arrays, names=[name for name, _ in columns]).view(Records)
    records.attrs = dict(attrs)
    return records
