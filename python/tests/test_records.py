"""read_records reads the runner's files (CSV and JSON lines) and the exports of the window and
the page, each field of its kind, and the settings of their comment lines into attrs."""

import io
import sys

import numpy
import pandas
import pytest

import segregation

SWEEP = dict(agents=[300, 800], threshold=[0, 4], centres="both", runs=2, seed=11, max_steps=80)
OPTIONS = ["--agents", "300,800", "--threshold", "0,4", "--centres", "both", "--runs", 2,
           "--seed", 11, "--max-steps", 80]


@pytest.mark.parametrize("steps", [False, True])
@pytest.mark.parametrize("format", ["csv", "jsonl"])
def test_a_runners_file_reads_as_the_sweep_gives_it(runner, tmp_path, format, steps):
    path = tmp_path / f"sweep.{format}"
    path.write_text(runner(*OPTIONS, "--format", format, *(["--series"] if steps else [])))
    frame = segregation.sweep(steps=steps, progress=False, **SWEEP)
    read = segregation.read_records(path)
    pandas.testing.assert_frame_equal(read, frame, check_exact=True)
    assert read.attrs == frame.attrs
    assert read.attrs["options"]["seed"] == "11" and read.attrs["mean_centre_distance_unit"] == "cells"
    # A threshold of 0/8 is 0 %: written "0", read as a real all the same.
    assert read["threshold_percent"].dtype == numpy.float64
    assert set(read["threshold_percent"]) == {0.0, 50.0}


def export_of(seed=42, moves=((4, 6),), steps=10):
    world = segregation.World(agents=500, threshold=3, centres="middle", seed=seed)
    moves = dict(moves)
    for step in range(1, steps + 1):
        if step in moves:
            world.threshold = moves[step]
        world.step()
    return world


def test_an_export_reads_with_its_settings_and_the_threshold_each_step_was_judged_by():
    world = export_of(moves=((4, 6), (7, 1)))
    read = segregation.read_records(io.StringIO(world.export_text()))
    assert list(read.columns) == ["step", "satisfied", "unsatisfied", "like_share",
                                  "mean_centre_distance", "threshold_eighths"]
    assert list(read["threshold_eighths"]) == [3, 3, 3, 6, 6, 6, 1, 1, 1, 1]
    assert read.attrs == {"program": "segregation " + segregation.__version__,
                          "records_version": segregation.records_version,
                          "agents": 500, "centres": "middle", "threshold_eighths": 3,
                          "threshold_percent": 37.5, "seed": 42,
                          "mean_centre_distance_unit": "cells",
                          "threshold_moves": [(4, 6), (7, 1)]}
    pandas.testing.assert_frame_equal(read, world.records(), check_exact=True)


def test_a_first_line_naming_the_program_and_records_version_is_read_whatever_the_version():
    text = export_of().export_text()
    assert text.startswith(f"# segregation {segregation.__version__} records "
                           f"{segregation.records_version}\n")
    settings = text[text.index("\n") + 1:]
    for version in (2, 17):
        read = segregation.read_records(io.StringIO(f"# segregation 1.0 records {version}\n" +
                                                    settings))
        assert read.attrs["program"] == "segregation 1.0"
        assert read.attrs["records_version"] == version
        assert read.attrs["threshold_moves"] == [(4, 6)] and read.attrs["agents"] == 500
        assert len(read) == 10 and "comments" not in read.attrs
    # An export from before the line was written reads all the same.
    read = segregation.read_records(io.StringIO(settings))
    assert "records_version" not in read.attrs and read.attrs["seed"] == 42 and len(read) == 10


def test_a_cut_export_says_where():
    text = export_of().export_text().replace(
        "step,", "# cut after step 10: the run went on, its later steps are not kept\nstep,", 1)
    assert segregation.read_records(io.StringIO(text)).attrs["cut_after_step"] == 10


def test_the_golden_files_end_state_line_is_kept_as_a_comment(golden_dir):
    read = segregation.read_records(golden_dir / "800-ten-3-seed-20261216.csv")
    assert len(read) == 200 and read.attrs["seed"] == 20261216
    assert read.attrs["comments"][0].startswith("after step 200: agents ")


@pytest.mark.parametrize("text, message", [
    ("", "not a records file"),
    ("# agents: 800\n# seed: 4\n", "not a records file"),
    ("step,satisfied\n1,abc\n", "a record does not read"),
    ("step,satisfied\n1,2,3\n", "a record does not read"),
    ('{"sweep":"segregation-batch 1.0 records 2 --agents 800"}\n{"agents": 8', "not a records file of JSON lines"),
    ('{"sweep":"segregation-batch 1.0 records 2 --agents 800"}\n', "no records"),
    ('{"agents": 8, "run": 0}\n{"agents": 9}\n', "record 2 has other fields"),
])
def test_what_is_not_a_records_file_is_refused_naming_it(tmp_path, text, message):
    path = tmp_path / "odd.csv"
    path.write_text(text)
    with pytest.raises(ValueError, match=message) as raised:
        segregation.read_records(path)
    assert str(path) in str(raised.value)


def test_without_pandas_a_file_reads_as_a_numpy_record_array(runner, tmp_path, monkeypatch):
    path = tmp_path / "sweep.csv"
    path.write_text(runner(*OPTIONS))
    frame = segregation.read_records(str(path))
    monkeypatch.setitem(sys.modules, "pandas", None)
    records = segregation.read_records(path)
    assert isinstance(records, numpy.recarray) and records.attrs == frame.attrs
    for name in frame.columns:
        assert list(records[name]) == list(frame[name]), name
    assert records.stopped.dtype == numpy.bool_ and records.seed.dtype == numpy.int64
