#!/usr/bin/env python3
"""The performance goals in one table, each the median of several runs.

    python3 bench/goals.py [BUILD_DIR] [RUNS]

Runs, from the repository root, the Release benchmarks that carry a goal (BUILD_DIR defaults to
build/release, RUNS to 3): the stress frame at 1x, 2x and 4x load (bench_battle), the broad phase
against pair-by-pair (bench_physics), the headless autoplay of stages 1 to 3 (bench_autoplay) and
the real stage-3 peak frame drawn in software (bench_render_stage). Prints every figure with its
goal. Times on a shared machine are noisy: the medians are what to compare.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run_json(binary, *args):
    # Some benchmarks print a summary of their own after the table: the figures are read from the
    # JSON file instead.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, f"--benchmark_out={out.name}", "--benchmark_out_format=json", *args],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return json.load(open(out.name))["benchmarks"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rows = []  # (figure, median, goal, met)

    stress = {1: [], 2: [], 4: []}
    p99 = []
    for _ in range(runs):
        for b in run_json(os.path.join(build, "bench_battle"), "--benchmark_filter=BM_StressFrame"):
            load = int(b["name"].split("/")[1])
            stress[load].append(b["mean_ms"])
            if load == 1:
                p99.append(b["p99_ms"])
    mean1 = statistics.median(stress[1])
    rows.append(("stress frame 1x, mean ms", mean1, "<= 1.0", mean1 <= 1.0))
    rows.append(("stress frame 1x, p99 ms", statistics.median(p99), "<= 2.0", statistics.median(p99) <= 2.0))
    growth = statistics.median(stress[4]) / mean1
    rows.append(("stress 4x / 1x, mean", growth, "<= 5", growth <= 5))

    speedups = []
    for _ in range(runs):
        found = {}
        for b in run_json(os.path.join(build, "bench_physics"), "--benchmark_filter=BM_PhysicsStep_"):
            found[b["name"].split("/")[0]] = b["cpu_time"]
        speedups.append(found["BM_PhysicsStep_AllPairs"] / found["BM_PhysicsStep_BroadPhase"])
    speedup = statistics.median(speedups)
    rows.append(("broad phase / pair by pair", speedup, ">= 30", speedup >= 30))

    rates = {1: [], 2: [], 3: []}
    worst = []
    for _ in range(runs):
        for b in run_json(os.path.join(build, "bench_autoplay")):
            stage = int(b["name"].split("stage:")[1].split("/")[0])
            rates[stage].append(b["game_s_per_wall_s"])
            if stage == 3:
                worst.append(b["worst_wave_max_ms"])
    for stage, goal in ((1, 1000), (2, 600), (3, 400)):
        rate = statistics.median(rates[stage])
        rows.append((f"autoplay stage {stage}, game s per wall s", rate, f">= {goal}", rate >= goal))
    w = max(worst)
    rows.append(("stage 3 worst wave, slowest frame ms (max of runs)", w, "<= 3", w <= 3))

    drawn = statistics.median(b["real_time"] for _ in range(runs)
                              for b in run_json(os.path.join(build, "bench_render_stage")))
    rows.append(("real stage-3 peak frame drawn, ms", drawn, "<= 6", drawn <= 6))

    width = max(len(r[0]) for r in rows)
    for name, value, goal, met in rows:
        print(f"{name:<{width}}  {value:10.3f}  goal {goal:<6}  {'met' if met else 'NOT met'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
