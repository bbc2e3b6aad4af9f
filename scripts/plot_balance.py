#!/usr/bin/env python3
"""Draws the balance charts from a `heave simulate` output folder.

usage: scripts/plot_balance.py [FOLDER]   (default: balance)

Writes into FOLDER:
  levels.png          level (solid) and league (dashed, right axis) over game hours, one colour per policy
  money_price.png     log money against log cheapest next price, one line per game
  leagues.png         each league's duration in minutes, per policy (the mean over seeds, with the range)
"""

import csv
import json
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

COLOURS = {"greedy": "tab:red", "tapper": "tab:blue", "casual": "tab:green", "notap": "tab:orange",
           "idle": "tab:gray"}


def read_runs(folder):
    summary = json.loads((folder / "summary.json").read_text())
    runs = []
    for run in summary["runs"]:
        path = folder / f"{run['policy']}-seed{run['seed']}.csv"
        if not path.exists():
            continue
        with path.open() as f:
            rows = list(csv.DictReader(f))
        runs.append((run, rows))
    return summary, runs


def finish(fig, ax, title, path, legend_loc="best"):
    """Legend, title and the PNG, as every chart ends."""
    ax.legend(loc=legend_loc)
    ax.set_title(title)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def plot_levels(folder, runs):
    fig, ax = plt.subplots(figsize=(10, 6))
    leagues = ax.twinx()
    labelled = set()
    for run, rows in runs:
        colour = COLOURS.get(run["policy"], "black")
        hours = [int(r["minute"]) / 60 for r in rows]
        label = run["policy"] if run["policy"] not in labelled else None
        labelled.add(run["policy"])
        ax.plot(hours, [int(r["level"]) for r in rows], color=colour, lw=1, label=label)
        leagues.plot(hours, [int(r["league"]) for r in rows], color=colour, lw=0.8, ls="--")
    ax.set_xlabel("game hours")
    ax.set_ylabel("level (solid)")
    leagues.set_ylabel("league (dashed)")
    finish(fig, ax, "Level and league over time", folder / "levels.png", "upper left")


def plot_money_price(folder, runs):
    fig, ax = plt.subplots(figsize=(8, 8))
    labelled = set()
    low, high = None, None
    for run, rows in runs:
        points = [(int(r["cheapest"]), int(r["money"])) for r in rows
                  if int(r["cheapest"]) > 0 and int(r["money"]) > 0]
        if not points:
            continue
        colour = COLOURS.get(run["policy"], "black")
        label = run["policy"] if run["policy"] not in labelled else None
        labelled.add(run["policy"])
        ax.plot([p for p, _ in points], [m for _, m in points], color=colour, lw=0.8, label=label)
        lo = min(min(p for p, _ in points), min(m for _, m in points))
        hi = max(max(p for p, _ in points), max(m for _, m in points))
        low = lo if low is None else min(low, lo)
        high = hi if high is None else max(high, hi)
    if low is not None:
        ax.plot([low, high], [low, high], color="black", lw=0.6, ls=":", label="money = price")
        ax.plot([low, high], [20 * low, 20 * high], color="black", lw=0.6, ls="--", label="money = 20 x price")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("cheapest next price")
    ax.set_ylabel("money")
    finish(fig, ax, "Money against the cheapest next price (per game minute)", folder / "money_price.png", "upper left")


def plot_leagues(folder, summary):
    fig, ax = plt.subplots(figsize=(10, 6))
    by_policy = {}
    for run in summary["runs"]:
        by_policy.setdefault(run["policy"], []).append(run.get("leagueDurations", []))
    width = 0.8 / max(1, len(by_policy))
    for i, (policy, lists) in enumerate(sorted(by_policy.items())):
        count = max((len(d) for d in lists), default=0)
        xs, means, errs_low, errs_high = [], [], [], []
        for league in range(count):
            values = [d[league] / 60 for d in lists if len(d) > league]
            mean = sum(values) / len(values)
            xs.append(league + 1 + i * width)
            means.append(mean)
            errs_low.append(mean - min(values))
            errs_high.append(max(values) - mean)
        ax.bar(xs, means, width=width, color=COLOURS.get(policy, "black"), label=policy,
               yerr=[errs_low, errs_high], capsize=2)
    ax.set_xlabel("league")
    ax.set_ylabel("minutes in the league")
    ax.set_yscale("log")
    finish(fig, ax, "League durations", folder / "leagues.png")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "balance")
    if not (folder / "summary.json").exists():
        sys.exit(f"plot_balance: {folder}/summary.json not found (run `heave simulate --out {folder}` first)")
    summary, runs = read_runs(folder)
    plot_levels(folder, runs)
    plot_money_price(folder, runs)
    plot_leagues(folder, summary)
    print(f"wrote {folder}/levels.png, {folder}/money_price.png, {folder}/leagues.png")


if __name__ == "__main__":
    main()
