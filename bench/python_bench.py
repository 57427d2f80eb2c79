"""The Python module against the C++ programs, side by side in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py \\
        --batch build/src/batch/segregation-batch [--core-bench build/bench/core_bench] \\
        [--jobs 4] [--runs 20] [--repetitions 5]

Sweep: the same sweep (thresholds 0/8 to 8/8, both centre modes, 800 agents, --runs runs each,
seed 1, up to 3000 steps) made by segregation-batch and by segregation.sweep on the same number
of threads, in turns; the median runs per second of each, their ratio, and the CPU seconds each
took (on a machine shared with other work, wall times vary; CPU times less).

Step: World.step() called from Python on the first 100 steps of seeded runs (800 agents, ten
centres, 3/8), against the same steps made by World.run in one call, whose loop is the core's
own; the difference per step is the cost of a call from Python. With --core-bench, the core's
BM_FreshRunStep/ten_centres_800 (the same steps in C++ alone) is shown beside them.
"""

import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import time

import segregation

THRESHOLDS = range(9)
STEPS_PER_RUN = 100


def runner_sweep(batch, jobs, runs):
    arguments = [batch, "--threshold", "0:8", "--centres", "both", "--runs", str(runs),
                 "--seed", "1", "--max-steps", "3000", "--jobs", str(jobs), "--quiet"]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)  # the records
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def module_sweep(jobs, runs):
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    segregation.sweep(threshold=THRESHOLDS, centres="both", runs=runs, seed=1, max_steps=3000,
                      jobs=jobs, progress=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def step_times(seeds):
    """Seconds per step of World.step() called from Python, and of World.run's own loop, over the
    first steps (up to STEPS_PER_RUN) of each seed's run."""
    called = 0.0
    looped = 0.0
    steps = 0
    for seed in seeds:
        world = segregation.World(agents=800, threshold=3, centres="ten", seed=seed)
        start = time.perf_counter()
        world.run(max_steps=STEPS_PER_RUN)
        looped += time.perf_counter() - start
        count = world.step_count  # a run that stops by itself sooner has fewer
        world = segregation.World(agents=800, threshold=3, centres="ten", seed=seed)
        step = world.step
        start = time.perf_counter()
        for _ in range(count):
            step()
        called += time.perf_counter() - start
        steps += count
    return called / steps, looped / steps


def core_step_time(core_bench):
    done = subprocess.run([core_bench, "--benchmark_filter=BM_FreshRunStep/ten_centres_800$",
                           "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"],
                          check=True, capture_output=True, text=True)
    for benchmark in json.loads(done.stdout)["benchmarks"]:
        if benchmark.get("aggregate_name") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[benchmark["time_unit"]]
            return benchmark["real_time"] * scale
    raise RuntimeError("core_bench gave no median")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", required=True, help="the segregation-batch program")
    parser.add_argument("--core-bench", help="the core_bench program, for the C++ step")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--runs", type=int, default=20, help="runs of each of the 18 settings")
    parser.add_argument("--repetitions", type=int, default=5)
    options = parser.parse_args()

    runs = 18 * options.runs
    print(f"sweep: {runs} runs (thresholds 0:8, both centre modes, 800 agents, seed 1) "
          f"on {options.jobs} threads, {options.repetitions} times each, in turns")
    times = {"segregation-batch": [], "segregation.sweep": []}
    for _ in range(options.repetitions):
        times["segregation-batch"].append(runner_sweep(options.batch, options.jobs, options.runs))
        times["segregation.sweep"].append(module_sweep(options.jobs, options.runs))
    rates = {}
    for name, measured in times.items():
        wall = statistics.median(t for t, _ in measured)
        cpu = statistics.median(c for _, c in measured)
        rates[name] = runs / wall
        print(f"  {name:18} {rates[name]:8.1f} runs/s  (median wall {wall:.2f} s, "
              f"CPU {cpu:.2f} s)")
    ratio = rates["segregation.sweep"] / rates["segregation-batch"]
    print(f"  ratio (module / runner): {ratio:.3f}")

    seeds = list(range(1, 201))
    step_times(seeds[:10])  # warm up
    measured = [step_times(seeds) for _ in range(options.repetitions)]
    called = statistics.median(c for c, _ in measured)
    looped = statistics.median(l for _, l in measured)
    print(f"step: the first {STEPS_PER_RUN} steps of {len(seeds)} seeded runs "
          f"(800 agents, ten centres, 3/8), median of {options.repetitions}")
    print(f"  World.step() from Python  {called * 1e6:8.2f} us per step")
    print(f"  World.run() loop          {looped * 1e6:8.2f} us per step")
    print(f"  overhead of a call        {(called - looped) * 1e6:8.2f} us per step "
          f"({(called - looped) / looped * 100:.1f} % of a step)")
    if options.core_bench:
        print(f"  core_bench C++ step       {core_step_time(options.core_bench) * 1e6:8.2f} us per step"
              " (BM_FreshRunStep/ten_centres_800)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
