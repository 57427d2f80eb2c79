"""A sweep from Python gives the runner's records for the same settings and seed, on any number
of threads and from several Python threads at once, and stops on Ctrl-C."""

import os
import select
import signal
import subprocess
import sys
import textwrap
import threading

import pandas
import pytest

import segregation
from conftest import runner_frame


def runner_first_line(text):
    return text.splitlines()[0].removeprefix("# ")


def test_a_sweep_gives_the_runners_records_row_for_row(runner):
    frame = segregation.sweep(agents=[200, 800, 1400], threshold=[0, 3, 8], centres="both",
                              runs=3, seed=1, max_steps=300, jobs=3, progress=False)
    text = runner("--agents", "200,800,1400", "--threshold", "0,3,8", "--centres", "both",
                  "--runs", 3, "--seed", 1, "--max-steps", 300, "--jobs", 2)
    expected = runner_frame(text)
    assert len(frame) == 2 * 3 * 3 * 3
    pandas.testing.assert_frame_equal(frame, expected, check_exact=True)
    assert frame.attrs["sweep"] == runner_first_line(text)
    assert frame.attrs["seed"] == 1 and frame.attrs["records_version"] == segregation.records_version
    # Some runs stopped and some did not: both sides of 'stopped' are compared.
    assert frame["stopped"].any() and not frame["stopped"].all()


def test_a_sweep_of_steps_gives_the_runners_series(runner):
    frame = segregation.sweep(agents=range(100, 301, 100), threshold=range(2, 9, 3),
                              centres=["middle"], runs=2, seed=9, max_steps=60, steps=True,
                              progress=False)
    text = runner("--agents", "100:300:100", "--threshold", "2:8:3", "--centres", "middle",
                  "--runs", 2, "--seed", 9, "--max-steps", 60, "--series")
    pandas.testing.assert_frame_equal(frame, runner_frame(text), check_exact=True)
    assert frame.attrs["sweep"] == runner_first_line(text)
    assert frame.attrs["options"]["series"] is True


def test_a_sweep_of_run_seeds_makes_those_runs(runner):
    frame = segregation.sweep(threshold=[3, 5], run_seeds=[20261216, 5, 7], progress=False)
    text = runner("--threshold", "3,5", "--run-seed", "20261216,5,7")
    pandas.testing.assert_frame_equal(frame, runner_frame(text), check_exact=True)
    assert list(frame["seed"]) == [5, 7, 20261216] * 2
    assert frame.attrs["run_seeds"] == [5, 7, 20261216] and "seed" not in frame.attrs


def test_a_sweep_seed_from_the_clock_is_shown_and_repeats_the_sweep():
    frame = segregation.sweep(threshold=[2, 7], runs=2, max_steps=50, progress=False)
    again = segregation.sweep(threshold=[2, 7], runs=2, max_steps=50, seed=frame.attrs["seed"],
                              progress=False)
    pandas.testing.assert_frame_equal(frame, again, check_exact=True)
    assert frame.attrs == again.attrs


def test_two_sweeps_from_two_python_threads_at_once_give_the_frames_of_one_after_the_other():
    settings = [dict(threshold=range(9), centres="both", runs=2, seed=3, max_steps=400, jobs=3),
                dict(agents=[400, 1400], threshold=[4, 5], runs=4, seed=4, max_steps=400,
                     steps=True, jobs=2)]
    alone = [segregation.sweep(progress=False, **s) for s in settings]
    together = [None, None]
    started = threading.Barrier(2)

    def make(i):
        started.wait()
        together[i] = segregation.sweep(progress=False, **settings[i])

    threads = [threading.Thread(target=make, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for made, expected in zip(together, alone):
        pandas.testing.assert_frame_equal(made, expected, check_exact=True)


def test_the_progress_bar_counts_the_runs_where_a_terminal_shows_it(monkeypatch, capsys):
    from segregation import _sweep
    segregation.sweep(threshold=range(9), runs=2, seed=1, max_steps=50)
    assert capsys.readouterr().err == ""  # no terminal here: no bar
    monkeypatch.setattr(_sweep, "_isatty", lambda stream: True)
    segregation.sweep(threshold=range(9), runs=2, seed=1, max_steps=50, progress=False)
    assert capsys.readouterr().err == ""
    segregation.sweep(threshold=range(9), runs=2, seed=1, max_steps=50)
    shown = capsys.readouterr().err
    assert "sweep: 100%" in shown and "18/18" in shown


def test_an_error_in_the_progress_stops_the_sweep_and_is_raised(monkeypatch):
    from segregation import _sweep

    class Failing:
        def __init__(self, total, wanted):
            pass

        def show(self, finished):
            raise RuntimeError("progress failed")

        def close(self):
            pass

    monkeypatch.setattr(_sweep, "_Progress", Failing)
    with pytest.raises(RuntimeError, match="progress failed"):
        segregation.sweep(threshold=8, runs=1000, max_steps=3000)


# Each case: the module's arguments, and the runner's options of the same sweep.
BAD_SWEEPS = [
    (dict(agents=[]), ["--agents", ""]),
    (dict(agents="200:100"), ["--agents", "200:100"]),
    (dict(agents=[1500, 1700]), ["--agents", "1500,1700"]),
    (dict(agents=-5), ["--agents", "-5"]),
    (dict(threshold=range(10)), ["--threshold", "0,1,2,3,4,5,6,7,8,9"]),
    (dict(threshold="0:8:0"), ["--threshold", "0:8:0"]),
    (dict(centres="all"), ["--centres", "all"]),
    (dict(runs=0), ["--runs", "0"]),
    (dict(runs="+5"), ["--runs", "+5"]),
    (dict(seed=2**53), ["--seed", str(2**53)]),
    (dict(max_steps=0), ["--max-steps", "0"]),
    (dict(jobs=0), ["--jobs", "0"]),
    (dict(jobs=1025), ["--jobs", "1025"]),
    (dict(run_seeds=[1, 2], runs=3), ["--runs", "3", "--run-seed", "1,2"]),
    (dict(run_seeds=[1, 2], seed=3), ["--seed", "3", "--run-seed", "1,2"]),
    (dict(run_seeds="1,x"), ["--run-seed", "1,x"]),
]


@pytest.mark.parametrize("arguments, options", BAD_SWEEPS)
def test_bad_sweeps_raise_the_runners_message(arguments, options):
    done = subprocess.run([os.environ["SEGREGATION_BATCH"], *options], capture_output=True,
                          text=True, check=False)
    assert done.returncode == 2
    message = done.stderr.strip().removeprefix("segregation-batch: ")
    with pytest.raises(ValueError) as raised:
        segregation.sweep(progress=False, **arguments)
    assert str(raised.value) == message


def test_a_sweep_takes_centres_as_a_list():
    frame = segregation.sweep(centres=["middle", "ten"], runs=1, seed=2, max_steps=5,
                              progress=False)
    assert list(frame["centres"]) == ["ten", "middle"]
    with pytest.raises(ValueError, match=r"^--centres: left not in \{ten,middle,both\}$"):
        segregation.sweep(centres=["ten", "left"], progress=False)
    with pytest.raises(TypeError):
        segregation.sweep(centres=[1], progress=False)


# Runs a script in a Python of its own, sends it SIGINT (Ctrl-C) once it says it has begun, and
# returns what it printed.
def interrupted(script):
    process = subprocess.Popen([sys.executable, "-c", textwrap.dedent(script)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=os.environ)
    if not select.select([process.stdout], [], [], 60)[0]:
        process.kill()
        pytest.fail("it did not begin: " + process.communicate()[1])
    assert process.stdout.readline() == "begun\n"
    process.send_signal(signal.SIGINT)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        pytest.fail("Ctrl-C did not stop it")
    assert process.returncode == 0, err
    return out


@pytest.mark.parametrize("progress", [True, False])
def test_ctrl_c_stops_a_sweep_and_returns_nothing(progress):
    out = interrupted(f"""
        import sys, threading, time, segregation
        frame = None
        def say():
            time.sleep(0.5)
            print("begun", flush=True)
        threading.Thread(target=say).start()
        start = time.monotonic()
        try:
            frame = segregation.sweep(threshold=8, runs=100000, max_steps=3000, seed=1, jobs=2,
                                      progress={progress})
        except KeyboardInterrupt:
            print("interrupted after", round(time.monotonic() - start), "s")
        print("frame", frame)
        print("threads", threading.active_count())
        """)
    lines = out.splitlines()
    assert lines[0].startswith("interrupted after")
    assert lines[1] == "frame None"
    assert lines[2] == "threads 1"  # the sweep's threads have ended


def test_ctrl_c_stops_a_world_run_after_a_whole_step():
    out = interrupted("""
        import threading, time, segregation
        world = segregation.World(threshold=8, seed=4)
        def say():
            time.sleep(0.5)
            print("begun", flush=True)
        threading.Thread(target=say).start()
        try:
            world.run(max_steps=2**31 - 1)
        except KeyboardInterrupt:
            print("interrupted")
        records = world.records()
        print(world.step_count > 0, len(records) == world.step_count,
              list(records["step"]) == list(range(1, world.step_count + 1)))
        again = segregation.run(threshold=8, seed=4, max_steps=world.step_count)
        print(again.equals(records))
        """)
    assert out.splitlines() == ["interrupted", "True True True", "True"]


def test_python_code_runs_on_while_a_sweep_makes_its_runs():
    # With a switch interval this long, a thread that holds the GIL keeps it until it waits: this
    # thread, waiting for the sweep's thread to start, runs again only once the sweep lets go of
    # the GIL, or once the sweep's thread has ended.
    made = []
    sweeping = threading.Thread(target=lambda: made.append(segregation.sweep(
        threshold=8, runs=24, max_steps=3000, seed=1, jobs=2, progress=False)))
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        sweeping.start()
        during = not made
    finally:
        sys.setswitchinterval(interval)
    sweeping.join()
    assert during and len(made[0]) == 24
