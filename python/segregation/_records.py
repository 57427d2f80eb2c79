"""Records files: the runner's (CSV or JSON lines) and the exports of the window and the page."""

import io
import json
import os
import re

import numpy

from . import _core
from ._frames import frame_of, pandas

# The kind of each field of the records, by name: "whole", "seed", "real", "truth" or "word".
_FIELD_KINDS = dict(_core.record_fields)

_DTYPES = {"whole": numpy.int64, "seed": numpy.int64, "real": numpy.float64,
           "truth": numpy.bool_, "word": object}

# "segregation-batch 1.0 records 2 --agents 800 ...", or an export's "segregation 1.0 records 3".
_VERSION_LINE = re.compile(r"(?P<program>\S+ \S+) records (?P<version>\d+)(?: (?P<options>.*))?$")
_MOVE_LINE = re.compile(r"threshold_eighths from step (\d+): (\d+)$")
_CUT_LINE = re.compile(r"cut after step (\d+):")
_SETTING_LINE = re.compile(r"([a-z_]+): (.*)$")
_WHOLE = re.compile(r"-?\d+$")


def _value(text):
    """A comment's value: a whole number or a real where it reads as one, else the text."""
    if _WHOLE.match(text):
        return int(text)
    try:
        return float(text)
    except ValueError:
        return text


def _options(text):
    """The runner's options as a dict: {"agents": "800", "max_steps": "3000", "series": True}."""
    options = {}
    words = text.split()
    i = 0
    while i < len(words):
        name = words[i].lstrip("-").replace("-", "_")
        if i + 1 < len(words) and not words[i + 1].startswith("--"):
            options[name] = words[i + 1]
            i += 2
        else:
            options[name] = True
            i += 1
    return options


def _version_attrs(line):
    """The attrs of a file's first line naming the program and the records' version, if it is
    one: for a sweep's also its options and seed."""
    match = _VERSION_LINE.match(line)
    if match is None:
        return None
    attrs = {"program": match["program"], "records_version": int(match["version"])}
    if match["options"] is not None:
        attrs["sweep"] = line
        options = _options(match["options"])
        attrs["options"] = options
        if "seed" in options:
            attrs["seed"] = int(options["seed"])
        if "run_seed" in options:
            attrs["run_seeds"] = [int(seed) for seed in options["run_seed"].split(",")]
    return attrs


def comment_attrs(text):
    """The attrs of a records text's comment lines ("# ..."), wherever they stand: the program
    and records' version of the first line, a sweep's options and seed, a run's settings
    ("# agents: 800"), the threshold's moves, where a run was cut, and any other comment in
    'comments'."""
    attrs = {}
    moves = []
    comments = []
    first = True
    for line in text.splitlines():
        if not line.startswith("#"):
            first = False
            continue
        comment = line[1:].strip()
        version = _version_attrs(comment) if first else None
        first = False
        if version is not None:
            attrs.update(version)
        elif (move := _MOVE_LINE.match(comment)) is not None:
            moves.append((int(move[1]), int(move[2])))
        elif (cut := _CUT_LINE.match(comment)) is not None:
            attrs["cut_after_step"] = int(cut[1])
        elif (setting := _SETTING_LINE.match(comment)) is not None:
            attrs[setting[1]] = _value(setting[2])
        else:
            comments.append(comment)
    # A run's export names its threshold as set up, and every move of it (none, too).
    if moves or ("threshold_eighths" in attrs and "sweep" not in attrs):
        attrs["threshold_moves"] = moves
    if comments:
        attrs["comments"] = comments
    return attrs


def sweep_attrs(header):
    """The attrs of a sweep's records, from the lines its runner's file starts with."""
    return comment_attrs(header)


def _typed(name, values):
    """A column of a field read from text or JSON, of the field's kind."""
    kind = _FIELD_KINDS.get(name)
    if kind == "truth":
        return numpy.array([value in (True, "true") for value in values], dtype=numpy.bool_)
    if kind in ("whole", "seed"):
        return numpy.array([int(value) for value in values], dtype=numpy.int64)
    if kind == "real":
        return numpy.array([float(value) for value in values], dtype=numpy.float64)
    if kind == "word":
        return [str(value) for value in values]
    return numpy.array(values)


def _judged_thresholds(steps, attrs):
    """The threshold each step of an export was judged by, from its settings and moves."""
    eighths = numpy.full(len(steps), attrs["threshold_eighths"], dtype=numpy.int64)
    for step, moved in attrs.get("threshold_moves", []):
        eighths[numpy.asarray(steps) >= step] = moved
    return eighths


def _csv_columns(lines, path):
    """The columns of CSV lines (a header, then records), as (name, values) pairs."""
    names = lines[0].split(",")
    body = lines[1:]
    for number, line in enumerate(body, start=1):
        if line.count(",") != len(names) - 1:
            raise ValueError(f"{path}: a record does not read: record {number} has "
                             f"{line.count(',') + 1} fields, not {len(names)}")
    module = pandas()
    if module is not None:
        dtypes = {name: _DTYPES[_FIELD_KINDS[name]] for name in names if name in _FIELD_KINDS}
        # The truths are read as words, then compared: pandas reads an empty column of bool
        # otherwise than one with values.
        for name, dtype in dtypes.items():
            if dtype is numpy.bool_:
                dtypes[name] = object
        try:
            frame = module.read_csv(io.StringIO("\n".join(lines) + "\n"), dtype=dtypes,
                                    float_precision="round_trip", keep_default_na=False,
                                    na_filter=False)
        except ValueError as error:
            raise ValueError(f"{path}: a record does not read: {error}") from None
        columns = []
        for name in names:
            values = frame[name].to_numpy()
            if _FIELD_KINDS.get(name) == "truth":
                values = values == "true"
            elif _FIELD_KINDS.get(name) == "word":
                values = list(values)
            columns.append((name, values))
        return columns
    rows = [line.split(",") for line in body]
    try:
        return [(name, _typed(name, [row[i] for row in rows])) for i, name in enumerate(names)]
    except ValueError as error:
        raise ValueError(f"{path}: a record does not read: {error}") from None


def _read_csv(text, path):
    lines = [line for line in text.splitlines() if line]
    records = [line for line in lines if not line.startswith("#")]
    if not records:
        raise ValueError(f"{path}: not a records file: no header line of field names")
    attrs = comment_attrs(text)
    columns = _csv_columns(records, path)
    names = [name for name, _ in columns]
    # An export names the threshold as set up and its moves; its records get the threshold each
    # step was judged by, as a world's records have it.
    if "sweep" not in attrs and "threshold_eighths" in attrs and "step" in names and \
            "threshold_eighths" not in names:
        steps = dict(columns)["step"]
        columns.append(("threshold_eighths", _judged_thresholds(steps, attrs)))
    return columns, attrs


def _read_jsonl(text, path):
    lines = [line for line in text.splitlines() if line.strip()]
    try:
        objects = [json.loads(line) for line in lines]
    except json.JSONDecodeError as error:
        raise ValueError(f"{path}: not a records file of JSON lines: {error}") from None
    attrs = {}
    if objects and "sweep" in objects[0]:
        first = objects.pop(0)
        attrs = _version_attrs(first["sweep"]) or {"sweep": first["sweep"]}
        attrs.update({key: value for key, value in first.items() if key != "sweep"})
    if not objects:
        raise ValueError(f"{path}: no records")
    names = list(objects[0])
    for number, record in enumerate(objects, start=1):
        if list(record) != names:
            raise ValueError(f"{path}: record {number} has other fields than the first")
    try:
        columns = [(name, _typed(name, [record[name] for record in objects])) for name in names]
    except (TypeError, ValueError) as error:
        raise ValueError(f"{path}: a record does not read: {error}") from None
    return columns, attrs


def read_records(path):
    """Reads a records file into a data frame, its comment lines' settings in attrs.

    The file may be one that segregation-batch writes (CSV, or JSON lines with
    --format jsonl), or the export of a run from the window or the web page
    ("Export Data..."). Each field keeps its kind: whole numbers and seeds as
    int64, reals exactly as written (float64), stopped as bool, centres as str.

    attrs of a runner's file: 'sweep' (its first line), 'program',
    'records_version', 'options' (a dict of the runner's options that make the
    sweep again, such as {'agents': '800', 'seed': '1', 'series': True}),
    'seed' (or 'run_seeds') and 'mean_centre_distance_unit'; the same as the
    frame of sweep() has. attrs of an export: the settings the run was set up
    with (agents, centres, threshold_eighths, threshold_percent), 'seed',
    'mean_centre_distance_unit', 'threshold_moves' (a list of (step, eighths),
    each at the first step judged by the new threshold), 'cut_after_step' for a
    run cut short, and 'program' and 'records_version' where its first line
    names them. An export's frame gets a column threshold_eighths, the threshold
    each step was judged by, as World.records() has it.

    path may be a file name or an open text file. A file that is not a records
    file raises ValueError naming it.
    """
    if hasattr(path, "read"):
        text = path.read()
        name = getattr(path, "name", "records")
    else:
        name = os.fspath(path)
        with open(name, encoding="utf-8") as file:
            text = file.read()
    if text.lstrip().startswith("{"):
        columns, attrs = _read_jsonl(text, name)
    else:
        columns, attrs = _read_csv(text, name)
    return frame_of(columns, attrs)
