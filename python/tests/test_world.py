"""A world stepped from Python is the window's world: the runner's series of a seed, the golden
runs, the grid, the threshold moved as the track bar moves it."""

import io
import pathlib
import re

import numpy
import pandas
import pytest

import segregation
from conftest import runner_frame

STEP_FIELDS = ["step", "satisfied", "unsatisfied", "like_share", "mean_centre_distance"]


@pytest.mark.parametrize("agents, threshold, centres, seed", [
    (800, 3, "ten", 5),
    (800, 5, "middle", 123456789),
    (0, 3, "ten", 2),
    (1600, 8, "middle", 9007199254740991),
    (300, 0, "ten", 0),
])
def test_a_seed_gives_the_runners_series_step_for_step(runner, agents, threshold, centres, seed):
    made = segregation.run(agents=agents, threshold=threshold, centres=centres, seed=seed,
                           max_steps=400)
    text = runner("--run-seed", seed, "--agents", agents, "--threshold", threshold,
                  "--centres", centres, "--series", "--max-steps", 400)
    series = runner_frame(text)
    assert len(made) == len(series) > 0
    pandas.testing.assert_frame_equal(made[STEP_FIELDS], series[STEP_FIELDS])
    assert (made["threshold_eighths"] == threshold).all()
    assert made.attrs["seed"] == seed
    # The run's own record says whether it stopped and how many steps it took.
    record = runner_frame(runner("--run-seed", seed, "--agents", agents, "--threshold", threshold,
                                 "--centres", centres, "--max-steps", 400))
    assert made.attrs["stopped"] == bool(record["stopped"][0])
    assert len(made) == record["steps"][0]


def test_a_world_stepped_by_hand_makes_the_run_of_its_seed():
    world = segregation.World(agents=800, threshold=3, centres="ten", seed=20261216)
    assert world.seed == 20261216 and world.step_count == 0 and not world.stopped
    steps = [world.step() for _ in range(5)]
    last = world.run(max_steps=40)
    frame = segregation.run(agents=800, threshold=3, centres="ten", seed=20261216, max_steps=40)
    assert [tuple(step) for step in steps] == list(frame.itertuples(index=False, name=None))[:5]
    assert last == segregation.Step(*frame.iloc[-1])
    assert world.step_count == 40
    assert last.step == 40 and isinstance(last.like_share, float)
    pandas.testing.assert_frame_equal(world.records(), frame, check_exact=True)


def test_a_run_stops_by_itself_and_a_stopped_world_runs_no_further():
    world = segregation.World(agents=800, threshold=2, centres="ten", seed=1)
    last = world.run(max_steps=3000)
    assert world.stopped and last.unsatisfied == 0 and world.step_count == last.step < 3000
    assert repr(world).endswith(f"at step {last.step}, stopped")
    assert world.run(max_steps=3000) is None
    assert world.step_count == last.step
    # Stepped by hand it goes on, as the window's Step does, and stops again.
    again = world.step()
    assert again.step == last.step + 1 and world.stopped


def test_seeds_from_the_clock_differ_and_are_shown():
    seeds = {segregation.World().seed for _ in range(3)}
    assert len(seeds) == 3
    assert all(0 <= seed <= segregation.max_seed for seed in seeds)
    world = segregation.World()
    again = segregation.World(seed=world.seed)
    assert [world.step() for _ in range(3)] == [again.step() for _ in range(3)]


def golden_files(directory):
    return sorted(directory.glob("*-seed-*.csv"))


def test_the_golden_runs_are_made_again(golden_dir):
    files = golden_files(golden_dir)
    assert len(files) >= 9
    for path in files:
        agents, centres, threshold, _, seed = path.stem.split("-")
        kept = segregation.read_records(path)
        world = segregation.World(agents=int(agents), threshold=int(threshold), centres=centres,
                                  seed=int(seed))
        world.run(max_steps=200)
        made = world.records()
        pandas.testing.assert_frame_equal(made, kept, check_exact=True, obj=path.name)
        for name in ("agents", "centres", "threshold_eighths", "threshold_percent", "seed"):
            assert made.attrs[name] == kept.attrs[name], (path.name, name)
        # The end state line names agent 0's cell and kind after the last step.
        end = re.search(r"agent 0 at (\d+),(\d+) kind (\d)", " ".join(kept.attrs["comments"]))
        agent = world.agent_cells().iloc[0]
        assert (agent["column"], agent["row"], agent["kind"]) == tuple(map(int, end.groups()))


def test_the_grid_shows_the_world_row_major():
    world = segregation.World(agents=700, threshold=4, centres="middle", seed=3)
    world.run(max_steps=20)
    grid = world.grid()
    for array in grid:
        assert array.shape == (40, 40)
        assert not array.flags.writeable
    assert grid.occupied.sum() == 700
    assert ((grid.kind >= 0) == grid.occupied).all()
    assert not (grid.satisfied & ~grid.occupied).any()
    # The middle centre alone, at column 20 and row 20, its distance 0 and growing outward.
    assert list(zip(*numpy.nonzero(grid.centres))) == [(20, 20)]
    assert grid.centre_distance[20, 20] == 0
    assert grid.centre_distance[20, 30] == 10 and grid.centre_distance[0, 20] == 20
    # Each agent's cell, read [row, column], holds its kind; the last step's census is shown.
    agents = world.agent_cells()
    assert (grid.kind[agents["row"], agents["column"]] == agents["kind"]).all()
    assert (grid.satisfied[agents["row"], agents["column"]] == agents["satisfied"]).all()
    # The next step's relocation counts the agents this census found satisfied.
    assert world.step().satisfied == grid.satisfied.sum()


def test_ten_centres_with_their_distances():
    grid = segregation.World(centres="ten", seed=8).grid()
    assert grid.centres.sum() == 10
    assert (grid.centre_distance[grid.centres] == 0).all()
    assert (grid.centre_distance[~grid.centres] > 0).all()


def test_moving_the_threshold_judges_the_next_steps_by_it_and_the_export_names_the_move():
    world = segregation.World(agents=800, threshold=3, centres="ten", seed=77)
    for _ in range(5):
        world.step()
    world.threshold = 5
    assert world.threshold == 5 and world.set_up_threshold == 3
    for _ in range(3):
        world.step()
    world.threshold = "2"
    world.step()
    assert repr(world) == ('World(agents=800, threshold=3, centres="ten", seed=77), at step 9, '
                           'threshold now 2')
    records = world.records()
    assert list(records["threshold_eighths"]) == [3] * 5 + [5] * 3 + [2]
    assert records.attrs["threshold_moves"] == [(6, 5), (9, 2)]
    assert records.attrs["threshold_eighths"] == 3
    text = world.export_text()
    assert "# threshold_eighths: 3\n" in text
    assert "# threshold_eighths from step 6: 5\n# threshold_eighths from step 9: 2\n" in text
    # The export read back is the world's records.
    again = segregation.read_records(io.StringIO(text))
    pandas.testing.assert_frame_equal(again, records, check_exact=True)
    assert {k: v for k, v in records.attrs.items() if k != "stopped"} == again.attrs


# An export of the window itself: 600 agents, ten centres, 3/8, set up with seed 20261219 and
# stepped by hand (Run > Step), the track bar moved two places right before step 6, to its left
# end (Home) before step 15 and one place right before step 31, exported after step 40.
WINDOW_EXPORT = pathlib.Path(__file__).parent / "data" / "window-600-ten-3-seed-20261219-moved.csv"


def test_moves_of_the_threshold_give_the_windows_export():
    world = segregation.World(agents=600, threshold=3, centres="ten", seed=20261219)
    moves = {6: 5, 15: 0, 31: 1}
    for step in range(1, 41):
        if step in moves:
            world.threshold = moves[step]
        world.step()
    kept = WINDOW_EXPORT.read_text()
    made = world.export_text()
    # The steps' lines byte for byte, and what the comment lines say.
    assert made[made.index("\nstep,"):] == kept[kept.index("\nstep,"):]
    window = segregation.read_records(WINDOW_EXPORT)
    pandas.testing.assert_frame_equal(world.records(), window, check_exact=True)
    assert window.attrs["threshold_moves"] == [(6, 5), (15, 0), (31, 1)]
    attrs = dict(world.records().attrs)
    assert attrs.pop("stopped") is False
    for name in ("program", "records_version"):  # of the version the file was written in
        attrs.pop(name, None)
        window.attrs.pop(name)
    assert attrs == window.attrs


@pytest.mark.parametrize("call, message", [
    (lambda: segregation.World(agents=1601), "--agents '1601': '1601' agents do not fit on the 1600 cells"),
    (lambda: segregation.World(agents=-1), "--agents '-1': an agent count is 0 or more"),
    (lambda: segregation.World(agents="08x"), "--agents '08x': expected whole numbers"),
    (lambda: segregation.World(agents=[200, 400]), "--agents '200,400': one value for one run"),
    (lambda: segregation.World(threshold=9), "--threshold '9': a threshold is 0 to 8 eighths"),
    (lambda: segregation.World(threshold=2.5), "--threshold '2.5': expected whole numbers"),
    (lambda: segregation.World(centres="left"), "--centres: left not in {ten,middle}"),
    (lambda: segregation.World(seed=-3), "--run-seed '-3': expected seeds from 0 to 9007199254740991"),
    (lambda: segregation.World(seed=2**53), "--run-seed '9007199254740992': expected seeds"),
    (lambda: segregation.run(max_steps=0), "--max-steps '0': must be 1 or more"),
    (lambda: segregation.World().run(max_steps="ten"), "--max-steps 'ten': not a whole number"),
])
def test_bad_settings_raise_with_the_runners_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value).startswith(message)


def test_settings_of_other_types_are_refused_as_such():
    for call in (lambda: segregation.World(agents=None), lambda: segregation.World(threshold=True),
                 lambda: segregation.World(centres=3)):
        with pytest.raises(TypeError):
            call()


def test_a_refused_threshold_changes_nothing():
    world = segregation.World(threshold=4, seed=9)
    world.step()
    with pytest.raises(ValueError, match=r"^--threshold '-1': a threshold is 0 to 8 eighths"):
        world.threshold = -1
    assert world.threshold == 4
    assert world.step().threshold_eighths == 4
    assert world.records().attrs["threshold_moves"] == []


def test_without_pandas_frames_are_numpy_record_arrays(monkeypatch):
    import sys
    monkeypatch.setitem(sys.modules, "pandas", None)
    made = segregation.run(seed=5, max_steps=10)
    assert isinstance(made, numpy.recarray)
    assert made.attrs["seed"] == 5 and made.attrs["stopped"] is False
    assert list(made.dtype.names) == STEP_FIELDS + ["threshold_eighths"]
    monkeypatch.undo()
    frame = segregation.run(seed=5, max_steps=10)
    assert (made.like_share == frame["like_share"].to_numpy()).all()


def test_a_world_running_in_one_thread_refuses_calls_from_another():
    import threading
    world = segregation.World(threshold=8, seed=6)
    running = threading.Thread(target=world.run, kwargs=dict(max_steps=40000))
    running.start()
    refused = set()
    calls = {"threshold": lambda: setattr(world, "threshold", 8), "grid": world.grid,
             "step": world.step, "records": world.records}
    while running.is_alive() and len(refused) < len(calls):
        for name, call in calls.items():
            try:
                call()
            except RuntimeError as error:
                assert str(error) == "this world is running in another thread"
                refused.add(name)
    running.join()
    assert refused == set(calls)
    records = world.records()
    assert list(records["step"]) == list(range(1, world.step_count + 1))


def test_a_world_keeps_the_first_million_steps_of_its_run_and_says_where_it_was_cut():
    world = segregation.World(agents=0, seed=1)  # an empty world steps fast, stopped or not
    step = world.step
    for _ in range(1_000_000):
        step()
    assert "cut_after_step" not in world.records().attrs
    step()
    records = world.records()
    assert world.step_count == 1_000_001 and len(records) == 1_000_000
    assert records["step"].iloc[-1] == 1_000_000
    assert records.attrs["cut_after_step"] == 1_000_000
    text = world.export_text()
    assert "\n# cut after step 1000000: " in text and text.endswith("\n1000000,0,0,0,0\n")
    assert segregation.read_records(io.StringIO(text)).attrs["cut_after_step"] == 1_000_000
