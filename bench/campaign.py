#!/usr/bin/env python3
"""The autoplay campaign table: `--autoplay --battles N` from a fresh record over a range of seeds,
with and without supports, each run in its own data folder, and per seed the battle at which
stages 1, 2 and 3 were first won, the support levels bought and the final account level.

    bench/campaign.py [--binary build/release/chainblaze] [--battles 15] [--seeds 1-10] [--jobs 3]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile


def run(binary, seed, battles, supports, max_frames):
    with tempfile.TemporaryDirectory(prefix="cb-campaign-") as data:
        report = os.path.join(data, "report.json")
        args = [binary, "--headless", "--autoplay", "--battles", str(battles), "--seed", str(seed),
                "--max-frames", str(max_frames), "--telemetry-url", "", "--data-dir", data,
                "--report", report]
        if not supports:
            args.append("--autoplay-no-supports")
        proc = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if proc.returncode != 0 or not os.path.exists(report):
            return {"seed": seed, "error": f"exit {proc.returncode}: {proc.stderr[-300:]}"}
        with open(report, encoding="utf-8") as f:
            j = json.load(f)
    first_won = {}
    for n, b in enumerate(j.get("battles", []), start=1):
        if b["result"] == "victory":
            first_won.setdefault(b["stage"], n)
    return {
        "seed": seed,
        "battles": len(j.get("battles", [])),
        "won": first_won,
        "stages": [b["stage"] for b in j.get("battles", [])],
        "results": ["W" if b["result"] == "victory" else "L" for b in j.get("battles", [])],
        "wins": sum(1 for b in j.get("battles", []) if b["result"] == "victory"),
        "supports": sum(j.get("supports", {}).values()),
        "level": j.get("final_level"),
        "gold": j.get("final_gold"),
    }


def table(title, rows):
    print(f"\n{title}")
    print("| seed | stage 1 won | stage 2 won | stage 3 won | victories | supports bought | final level |"
          " battles (stage+result) |")
    print("|---|---|---|---|---|---|---|---|")
    for r in rows:
        if "error" in r:
            print(f"| {r['seed']} | error: {r['error']} |")
            continue
        won = [str(r["won"].get(s, "—")) for s in (1, 2, 3)]
        played = " ".join(f"{s}{x}" for s, x in zip(r["stages"], r["results"]))
        print(f"| {r['seed']} | {' | '.join(won)} | {r['wins']} | {r['supports']} | {r['level']} | {played} |")


def summary(rows, by):
    ok = [r for r in rows if "error" not in r]
    hit = sum(1 for r in ok if r["won"].get(2, 99) <= by)
    return hit, len(ok)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", default="build/release/chainblaze")
    p.add_argument("--battles", type=int, default=15)
    p.add_argument("--seeds", default="1-10")
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--max-frames", type=int, default=3_000_000)
    p.add_argument("--by", type=int, default=10, help="the battle by which stage 2 should be won")
    a = p.parse_args()
    lo, _, hi = a.seeds.partition("-")
    seeds = list(range(int(lo), int(hi or lo) + 1))
    jobs = [(s, sup) for sup in (True, False) for s in seeds]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(run, a.binary, s, a.battles, sup, a.max_frames): (s, sup) for s, sup in jobs}
        for fut in concurrent.futures.as_completed(futures):
            results[futures[fut]] = fut.result()
    for sup in (True, False):
        rows = [results[(s, sup)] for s in seeds]
        table(f"{'With' if sup else 'Without'} supports, --battles {a.battles}", rows)
        hit, n = summary(rows, a.by)
        print(f"\nstage 2 won by battle {a.by}: {hit} of {n} seeds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
