#!/usr/bin/env python3
"""Time from program start to the first drawn home-screen frame.

    python3 bench/home_start.py [GAME_BINARY] [RUNS]

Plays the first start once on a fresh data folder (the free first battle, which hands the next
start to the home screen), then starts the game RUNS times (default 10) on that folder, headless,
asking for a picture of frame 2 — the first frame the home screen is drawn in — and measures from
launching the process to the moment the picture is on disk. Prints every run and the median in
milliseconds. Use a release build (build/release/chainblaze, the default).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_HOME_FRAME = 2


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else "build/release/chainblaze"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with tempfile.TemporaryDirectory() as data, tempfile.TemporaryDirectory() as shots:
        # The first start enters the first battle; a few frames of it are enough to mark it played.
        subprocess.run([game, "--headless", "--seed", "1", "--max-frames", "5", "--data-dir", data],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times = []
        for i in range(runs):
            shot = os.path.join(shots, f"home_{i}.png")
            start = time.perf_counter()
            proc = subprocess.Popen(
                [game, "--headless", "--seed", "1", "--max-frames", str(FIRST_HOME_FRAME + 1),
                 "--data-dir", data, "--screenshot", f"{FIRST_HOME_FRAME}:{shot}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            while not os.path.exists(shot) and proc.poll() is None:
                time.sleep(0.0002)
            elapsed = (time.perf_counter() - start) * 1000
            _, err = proc.communicate()
            if not os.path.exists(shot):
                sys.exit(f"run {i}: no picture of the home screen\n{err.decode(errors='replace')}")
            times.append(elapsed)
            print(f"run {i + 1}: {elapsed:.1f} ms")
        print(f"median of {runs}: {statistics.median(times):.1f} ms (goal: under 150 ms)")


if __name__ == "__main__":
    main()
