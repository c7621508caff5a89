#!/usr/bin/env python3
"""Runs every benchmark against its reference in the same run and prints the figures as ratios.

Called by scripts/bench with the build folder; needs $DISPLAY (an X server of its own). Each
figure is the median of repeated runs taken in A/B/A/B order with its reference, because the
machine is shared and noisy. Only 127.0.0.1 and pseudo-terminals made here are used.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def parse(output):
    """The key=value pairs of a benchmark program's last line."""
    line = output.strip().splitlines()[-1]
    return {k: float(v) for k, v in (pair.split("=") for pair in line.split())}


def run(command, env=None, timeout=300):
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return parse(done.stdout)


def median(samples, key):
    return statistics.median(s[key] for s in samples)


class Simulator:
    """velmora-boardsim on an ephemeral loopback port, TCP side only, its log thrown away."""

    def __init__(self, build):
        self.process = subprocess.Popen(
            [os.path.join(build, "velmora-boardsim"), "--no-serial", "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = None
        deadline = time.monotonic() + 10
        while self.port is None and time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if "listening on" in line:
                self.port = int(line.split()[-1])
        if self.port is None:
            self.stop()
            sys.exit("the board simulator did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def startup(bench, build, rounds, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"))
    probe = [os.path.join(bench, "vbt-bench-startup"), "500"]
    programs = {
        "bare": [os.path.join(bench, "vbt-bench-bare-window")],
        "tool": [os.path.join(build, "VelmoraBoardTool")],
        "cutecom": ["cutecom"],
    }
    # One start of each first, so the figures compare warm starts of all three.
    for command in programs.values():
        run(probe + command, env)
    samples = {name: [] for name in programs}
    for _ in range(rounds):
        for name, command in programs.items():
            samples[name].append(run(probe + command, env))
    return {name: (median(s, "map_ms"), median(s, "peak_rss_kb") / 1024) for name, s in samples.items()}


def round_trip(bench, build, rounds, count):
    raw = [os.path.join(bench, "vbt-bench-raw-round-trip")]
    console = [os.path.join(bench, "vbt-bench-console"), "roundtrip"]
    samples = {"tcp": [], "pty": [], "simulator": [], "peer": []}
    simulator = Simulator(build)
    try:
        for _ in range(rounds):
            samples["tcp"].append(run(raw + ["tcp", "20000"]))
            samples["simulator"].append(run(console + [str(simulator.port), str(count)]))
            samples["pty"].append(run(raw + ["pty", "20000"]))
            samples["peer"].append(run(console + ["0", str(count)]))
    finally:
        simulator.stop()
    return {name: (median(s, "median_us"), median(s, "p99_us")) for name, s in samples.items()}


def ingestion(bench, rounds, lines):
    console = [os.path.join(bench, "vbt-bench-console"), "ingest"]
    floor, tool = [], []
    for _ in range(rounds):
        floor.append(run(console + ["floor", str(lines)]))
        tool.append(run(console + ["product", str(lines)]))
    return floor, tool


def bursts(bench, rounds):
    console = [os.path.join(bench, "vbt-bench-console"), "burst"]
    small, large = [], []
    for _ in range(rounds):
        small.append(run(console + ["1000"]))
        large.append(run(console + ["100000"]))
    return median(small, "us_per_line"), median(large, "us_per_line")


def serial(bench, seconds):
    command = [os.path.join(bench, "vbt-bench-serial")]
    floor = run(command + ["floor", str(seconds)], timeout=seconds + 60)
    tool = run(command + ["product", str(seconds)], timeout=seconds + 60)
    return floor, tool


def memory(bench, rounds):
    console = [os.path.join(bench, "vbt-bench-console"), "memory"]
    floor, tool = [], []
    for _ in range(rounds):
        floor.append(run(console + ["floor"]))
        tool.append(run(console + ["product"]))
    return floor, tool


def fleet(bench, rounds):
    """velmora-boardctl provisioning simulated fleets: 200 and 50 TCP boards, 16 and 4 serial."""
    command = [os.path.join(bench, "vbt-bench-boardctl-fleet")]
    sizes = {"tcp200": ["tcp", "200", "8"], "tcp50": ["tcp", "50", "8"],
             "serial16": ["serial", "16", "16"], "serial4": ["serial", "4", "16"]}
    samples = {name: [] for name in sizes}
    for _ in range(rounds):
        for name, arguments in sizes.items():
            samples[name].append(run(command + arguments))
    return {name: {key: median(s, key) for key in s[0]} for name, s in samples.items()}


def verdict(ok):
    return "met" if ok else "NOT met"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", help="the release build folder")
    parser.add_argument("--quick", action="store_true", help="fewer rounds, a shorter stream")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    bench = os.path.join(build, "bench")
    rounds = 3 if options.quick else 10
    rows = []

    with tempfile.TemporaryDirectory() as home:
        print("start-up ...", flush=True)
        starts = startup(bench, build, rounds, home)
    tool_ms, tool_mb = starts["tool"]
    bare_ms, bare_mb = starts["bare"]
    cute_ms, cute_mb = starts["cutecom"]
    rows.append(("start-up to window mapped", f"{tool_ms:.1f} ms",
                 f"bare window {bare_ms:.1f} ms", f"{tool_ms / bare_ms:.2f}x", "<= 1.3x",
                 verdict(tool_ms / bare_ms <= 1.3)))
    rows.append(("", "", f"CuteCom {cute_ms:.1f} ms", f"{tool_ms / cute_ms:.2f}x", "<= 0.4x",
                 verdict(tool_ms / cute_ms <= 0.4)))
    rows.append(("peak RSS after start", f"{tool_mb:.1f} MB", f"bare window {bare_mb:.1f} MB",
                 f"{tool_mb / bare_mb:.2f}x", "<= 40 MB, <= 1.25x",
                 verdict(tool_mb <= 40 and tool_mb / bare_mb <= 1.25)))
    rows.append(("", "", f"CuteCom {cute_mb:.1f} MB", f"{tool_mb / cute_mb:.2f}x", "", ""))

    print("round trip ...", flush=True)
    trips = round_trip(bench, build, 3 if options.quick else 5, 10000)
    raw_us = trips["tcp"][0]
    for name, label in (("simulator", "via velmora-boardsim"), ("peer", "via a bare loopback peer")):
        med, p99 = trips[name]
        rows.append((f"round trip {label}", f"median {med:.0f} us, p99 {p99:.0f} us",
                     f"raw loopback {raw_us:.0f} us", f"{med / raw_us:.2f}x", "median <= 3x",
                     verdict(med / raw_us <= 3)))
    rows.append(("", "", f"raw pty {trips['pty'][0]:.0f} us", "", "", ""))

    print("log ingestion ...", flush=True)
    floor, tool = ingestion(bench, 3 if options.quick else 5, 100000)
    floor_rate, tool_rate = median(floor, "lines_per_s"), median(tool, "lines_per_s")
    rows.append(("log ingestion, 100,000 lines", f"{tool_rate:,.0f} lines/s",
                 f"bare QPlainTextEdit {floor_rate:,.0f} lines/s", f"{tool_rate / floor_rate:.2f}x",
                 ">= 0.8x", verdict(tool_rate / floor_rate >= 0.8)))
    small, large = bursts(bench, 3 if options.quick else 5)
    rows.append(("cost per line, log of 100k vs 1k", f"{large:.2f} us", f"{small:.2f} us at 1k",
                 f"{large / small:.2f}x", "<= 1.3x", verdict(large / small <= 1.3)))
    timer_p99 = max(s["timer_p99_ms"] for s in tool)
    click_max = max(s["click_max_ms"] for s in tool)
    rows.append(("10 ms timer lateness in the flood", f"p99 {timer_p99:.1f} ms (worst run)",
                 "10 ms interval", f"{timer_p99 / 10:.2f}x", "p99 <= 50 ms", verdict(timer_p99 <= 50)))
    rows.append(("click answered in the flood", f"worst {click_max:.1f} ms", "", "",
                 "<= 100 ms", verdict(click_max <= 100)))

    seconds = 5 if options.quick else 30
    print(f"serial stream ({seconds} s each) ...", flush=True)
    floor_serial, tool_serial = serial(bench, seconds)
    lost = tool_serial["sent"] - tool_serial["logged"]
    rows.append((f"serial 115200 baud, {seconds} s", f"{tool_serial['cpu_percent']:.1f} % of a core",
                 f"bare pty reader {floor_serial['cpu_percent']:.1f} %",
                 f"{tool_serial['cpu_percent'] / max(floor_serial['cpu_percent'], 0.01):.2f}x",
                 "<= 5 %", verdict(tool_serial["cpu_percent"] <= 5)))
    rows.append(("", f"{lost:.0f} of {tool_serial['sent']:.0f} lines lost", "", "", "none lost",
                 verdict(lost == 0)))

    print("memory per line ...", flush=True)
    floor_mem, tool_mem = memory(bench, 2 if options.quick else 3)
    tool_kb, floor_kb = median(tool_mem, "kb_per_10k"), median(floor_mem, "kb_per_10k")
    linear = median(tool_mem, "last_10k_kb") / max(median(tool_mem, "first_10k_kb"), 1)
    rows.append(("RSS per 10,000 lines of 40 chars", f"{tool_kb / 1024:.2f} MB",
                 f"bare QPlainTextEdit {floor_kb / 1024:.2f} MB", f"{tool_kb / floor_kb:.2f}x",
                 "linear", f"last/first 10k {linear:.2f}"))

    print("boardctl fleets ...", flush=True)
    fleets = fleet(bench, 3 if options.quick else 5)
    for name, label in (("tcp200", "provision 200 TCP boards, --jobs 8"),
                        ("serial16", "provision 16 serial boards at once")):
        f = fleets[name]
        rows.append((label, f"{f['wall_ms']:.0f} ms", f"floor {f['floor_ms']:.1f} ms",
                     f"{f['ratio']:.1f}x", "", ""))
    for big, small, label in (("tcp200", "tcp50", "boardctl peak RSS, 200 vs 50 TCP boards"),
                              ("serial16", "serial4", "boardctl peak RSS, 16 vs 4 serial boards")):
        rss_big, rss_small = fleets[big]["peak_rss_kb"] / 1024, fleets[small]["peak_rss_kb"] / 1024
        rows.append((label, f"{rss_big:.1f} MB", f"{rss_small:.1f} MB", f"{rss_big / rss_small:.2f}x",
                     "flat (<= 1.1x)", verdict(rss_big / rss_small <= 1.1)))

    print()
    header = ("figure", "tool", "reference", "ratio", "target", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
