#!/usr/bin/env python3
"""Runs every benchmark against its reference in the same run and prints the figures as ratios.

Called by scripts/bench with the build folder, inside a session bus of its own (as on a desktop)
and with $DISPLAY on an X server of its own. Each figure is the median of repeated runs taken in
A/B/A/B order with its reference, because the machine is shared and noisy. Only 127.0.0.1 and
pseudo-terminals made here are used. The whole output of every long run goes to
bench-results/ in the build folder.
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


def startup_steps(errors):
    """The start-up step timings a program printed, if it printed them."""
    for line in errors.splitlines():
        if line.startswith("startup-timing "):
            return {k: float(v) for k, v in (pair.split("=") for pair in line.split()[1:])}
    return {}


def execute(command, env=None, timeout=300):
    """Runs a benchmark program to its end; a failure ends this run with what it printed."""
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return done


def run(command, env=None, timeout=300):
    """The figures of a benchmark program's last line."""
    return parse(execute(command, env, timeout).stdout)


class Runner:
    """Runs benchmark programs, keeping the whole output of the long ones and the start-up steps
    a program reports of itself."""

    def __init__(self, results):
        self.results = results
        os.makedirs(results, exist_ok=True)

    def run(self, command, env=None, timeout=300, keep=None):
        done = execute(command, env, timeout)
        if keep:
            with open(os.path.join(self.results, keep), "w") as out:
                out.write(done.stdout)
        figures = parse(done.stdout)
        figures["steps"] = startup_steps(done.stderr)
        return figures


def median(samples, key):
    return statistics.median(s[key] for s in samples)


def load():
    return os.getloadavg()[0]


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


# The program makes the About dialog and the settings window behind the console's first frame.
STEPS = ("main", "toolkit", "application", "console", "window", "show", "paint", "about",
         "settings", "frame")


def startup(runner, bench, build, rounds, home):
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
        runner.run(probe + command, env)
    samples = {name: [] for name in programs}
    for _ in range(rounds):
        for name, command in programs.items():
            samples[name].append(runner.run(probe + command, env))
    figures = {}
    for name, s in samples.items():
        steps = {}
        for step in STEPS:
            values = [x["steps"][step] for x in s if step in x["steps"]]
            if values:
                steps[step] = statistics.median(values)
        figures[name] = {"map": median(s, "map_ms"), "paint": median(s, "paint_ms"),
                         "rss": median(s, "peak_rss_kb") / 1024, "steps": steps}
    return figures


def click_paint(runner, bench, rounds, clicks):
    command = [os.path.join(bench, "vbt-bench-click-paint")]
    samples = {"bare": [], "product": []}
    for _ in range(rounds):
        for name in samples:
            samples[name].append(runner.run(command + [name, str(clicks)], timeout=clicks * 3 + 120))
    return {name: (median(s, "median_us"), max(x["p99_us"] for x in s),
                   sum(x["missed"] for x in s)) for name, s in samples.items()}


def round_trip(runner, bench, build, rounds, count):
    raw = [os.path.join(bench, "vbt-bench-raw-round-trip")]
    console = [os.path.join(bench, "vbt-bench-console"), "roundtrip"]
    samples = {"tcp": [], "pty": [], "simulator": [], "peer": []}
    simulator = Simulator(build)
    try:
        for _ in range(rounds):
            samples["tcp"].append(runner.run(raw + ["tcp", "20000"]))
            samples["simulator"].append(runner.run(console + [str(simulator.port), str(count)]))
            samples["pty"].append(runner.run(raw + ["pty", "20000"]))
            samples["peer"].append(runner.run(console + ["0", str(count)]))
    finally:
        simulator.stop()
    return {name: (median(s, "median_us"), median(s, "p99_us")) for name, s in samples.items()}


def alternate(runner, command, kinds, rounds, timeout=300):
    samples = {kind: [] for kind in kinds}
    for _ in range(rounds):
        for kind in kinds:
            samples[kind].append(runner.run(command(kind), timeout=timeout))
    return samples


def bursts(runner, bench, rounds):
    console = [os.path.join(bench, "vbt-bench-console"), "burst"]
    samples = alternate(runner, lambda filled: console + [filled], ("1000", "100000"), rounds)
    return median(samples["1000"], "us_per_line"), median(samples["100000"], "us_per_line")


def flood(runner, bench, seconds):
    console = [os.path.join(bench, "vbt-bench-console"), "flood"]
    figures = {}
    for kind in ("limit", "nolimit"):
        figures[kind] = runner.run(console + [kind, str(seconds)], timeout=seconds + 240,
                                   keep=f"flood-{kind}.txt")
        figures[kind]["load"] = load()
    return figures


def shipped_flood(runner, bench, build, rounds, seconds, rest_seconds):
    """The program's own binary driven through X: at rest, under whole replies, under cut writes."""
    command = [os.path.join(bench, "vbt-bench-shipped-console"),
               os.path.join(build, "VelmoraBoardTool")]
    lengths = {"rest": rest_seconds, "lines": seconds, "cut": seconds}
    samples = {kind: [] for kind in lengths}
    loads = {kind: [] for kind in lengths}
    for _ in range(rounds):
        for kind, length in lengths.items():
            samples[kind].append(runner.run(command + [kind, str(length)], timeout=length + 180))
            loads[kind].append(load())
    figures = {}
    for kind, s in samples.items():
        figures[kind] = {
            "painted_p50": median(s, "painted_p50_ms"),
            "painted_max": max(x["painted_max_ms"] for x in s),
            "handled_p50": median(s, "handled_p50_ms"),
            "handled_max": max(x["handled_max_ms"] for x in s),
            "clicks": sum(x["clicks"] for x in s),
            "unanswered": sum(x["unanswered"] for x in s),
            "replies_per_s": median(s, "replies_per_s"),
            "behind": sum(x["behind"] for x in s),
            "opened": sum(x["reports_opened"] for x in s),
            "standing": max(x["reports_standing"] for x in s),
            "open_p50": median(s, "report_open_p50_ms"),
            "dismiss_p50": median(s, "dismiss_p50_ms"),
            "dismiss_max": max(x["dismiss_max_ms"] for x in s),
            "dismissals": sum(x["dismissals"] for x in s),
            "not_dismissed": sum(x["not_dismissed"] for x in s),
            "load": max(loads[kind]),
        }
    return figures


def serial(runner, bench, seconds):
    command = [os.path.join(bench, "vbt-bench-serial"), "stream"]
    figures = {}
    for baud in ("115200", "921600"):
        for kind in ("floor", "document", "view", "product"):
            figures[(baud, kind)] = runner.run(command + [kind, baud, str(seconds)],
                                               timeout=seconds + 120)
    return figures


def long_line(runner, bench, run_bytes, lines, line_bytes):
    command = [os.path.join(bench, "vbt-bench-serial"), "longline", str(run_bytes), str(lines),
               str(line_bytes)]
    return runner.run(command, timeout=400, keep="long-line.txt")


def fleet(bench, rounds):
    """velmora-boardctl provisioning simulated fleets: 1,000 TCP boards (eight simulators) at
    --jobs 8 and 64, 200 and 50 TCP boards, 16 and 4 serial."""
    command = [os.path.join(bench, "vbt-bench-boardctl-fleet")]
    sizes = {"tcp1000j8": ["tcp", "1000", "8"], "tcp1000j64": ["tcp", "1000", "64"],
             "tcp200": ["tcp", "200", "8"], "tcp50": ["tcp", "50", "8"],
             "serial16": ["serial", "16", "16"], "serial4": ["serial", "4", "16"]}
    samples = {name: [] for name in sizes}
    for _ in range(rounds):
        for name, arguments in sizes.items():
            samples[name].append(run(command + arguments))
    return {name: {key: median(s, key) for key in s[0]} for name, s in samples.items()}


def verdict(ok):
    return "met" if ok else "NOT met"


def ratio(a, b):
    return a / b if b else float("inf")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", help="the release build folder")
    parser.add_argument("--quick", action="store_true", help="fewer rounds, shorter runs")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    bench = os.path.join(build, "bench")
    quick = options.quick
    runner = Runner(os.path.join(build, "bench-results"))
    rows = []
    notes = []
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("run.py runs inside a session bus (scripts/bench starts one with dbus-run-session)")
    notes.append(f"load average at the start: {load():.1f} on {os.cpu_count()} cores")
    notes.append("in-process driver: the benchmark drives the program's own windows in its own "
                 "process; 'reports counted not shown': a recorder stands in for the failure "
                 "reports (blocks cut inside a line fail the reply handler); 'program as shipped': "
                 "VelmoraBoardTool itself, driven through X only")

    with tempfile.TemporaryDirectory() as home:
        print("start-up ...", flush=True)
        starts = startup(runner, bench, build, 3 if quick else 20, home)
    notes.append(f"start-up: load average {load():.1f} after its rounds")
    tool, bare, cute = starts["tool"], starts["bare"], starts["cutecom"]
    rows.append(("start-up to window mapped (session bus)", f"{tool['map']:.1f} ms",
                 f"bare Qt window {bare['map']:.1f} ms", f"{ratio(tool['map'], bare['map']):.2f}x",
                 "<= 1.1x", verdict(ratio(tool["map"], bare["map"]) <= 1.1)))
    rows.append(("", "", f"CuteCom {cute['map']:.1f} ms", f"{ratio(tool['map'], cute['map']):.2f}x",
                 "<= 0.4x", verdict(ratio(tool["map"], cute["map"]) <= 0.4)))
    rows.append(("start-up to first frame on screen", f"{tool['paint']:.1f} ms",
                 f"bare Qt window {bare['paint']:.1f} ms",
                 f"{ratio(tool['paint'], bare['paint']):.2f}x", "", ""))
    rows.append(("", "", f"CuteCom {cute['paint']:.1f} ms",
                 f"{ratio(tool['paint'], cute['paint']):.2f}x", "", ""))
    rows.append(("peak RSS after start", f"{tool['rss']:.1f} MB", f"bare Qt window {bare['rss']:.1f} MB",
                 f"{ratio(tool['rss'], bare['rss']):.2f}x", "<= 40 MB, <= 1.05x",
                 verdict(tool["rss"] <= 40 and ratio(tool["rss"], bare["rss"]) <= 1.05)))
    rows.append(("", "", f"CuteCom {cute['rss']:.1f} MB", f"{ratio(tool['rss'], cute['rss']):.2f}x",
                 "", ""))
    for name in ("tool", "bare"):
        steps = starts[name]["steps"]
        notes.append(f"start-up steps, {name} (median ms since the process started): " +
                     " ".join(f"{k}={v:.1f}" for k, v in steps.items()))

    print("click to paint ...", flush=True)
    clicks = click_paint(runner, bench, 1 if quick else 2, 40 if quick else 90)
    tool_us, tool_p99, tool_missed = clicks["product"]
    bare_us, bare_p99, bare_missed = clicks["bare"]
    rows.append(("in-process driver: click 'Receber' -> radio item on screen", f"median {tool_us / 1000:.2f} ms",
                 f"bare Qt window, raw socket {bare_us / 1000:.2f} ms",
                 f"{ratio(tool_us, bare_us):.2f}x", "<= 2x", verdict(ratio(tool_us, bare_us) <= 2)))
    rows.append(("", f"p99 {tool_p99 / 1000:.2f} ms, {tool_missed:.0f} missed",
                 f"p99 {bare_p99 / 1000:.2f} ms, {bare_missed:.0f} missed", "", "none missed",
                 verdict(tool_missed == 0)))

    print("round trip ...", flush=True)
    trips = round_trip(runner, bench, build, 3 if quick else 5, 10000)
    raw_us = trips["tcp"][0]
    for name, label in (("simulator", "via velmora-boardsim"), ("peer", "via a bare loopback peer")):
        med, p99 = trips[name]
        rows.append((f"in-process driver: round trip {label}", f"median {med:.0f} us, p99 {p99:.0f} us",
                     f"raw loopback {raw_us:.0f} us", f"{med / raw_us:.2f}x", "median <= 3x",
                     verdict(med / raw_us <= 3)))
    rows.append(("", "", f"raw pty {trips['pty'][0]:.0f} us", "", "", ""))

    print("log ingestion ...", flush=True)
    console = [os.path.join(bench, "vbt-bench-console")]
    ingest = alternate(runner, lambda kind: console + ["ingest", kind, "100000"],
                       ("fair", "product", "batch"), 3 if quick else 5)
    fair_rate, tool_rate = median(ingest["fair"], "lines_per_s"), median(ingest["product"], "lines_per_s")
    batch_rate = median(ingest["batch"], "lines_per_s")
    rows.append(("in-process driver: log ingestion, 100,000 lines", f"{tool_rate:,.0f} lines/s",
                 f"QPlainTextEdit fed the tool's way {fair_rate:,.0f} lines/s",
                 f"{ratio(tool_rate, fair_rate):.2f}x", ">= 0.8x", verdict(ratio(tool_rate, fair_rate) >= 0.8)))
    rows.append(("", "", f"QPlainTextEdit, appends of 100 lines {batch_rate:,.0f} lines/s",
                 f"{ratio(tool_rate, batch_rate):.2f}x", "", ""))
    small, large = bursts(runner, bench, 3 if quick else 5)
    rows.append(("cost per line, log of 100k vs 1k", f"{large:.2f} us", f"{small:.2f} us at 1k",
                 f"{large / small:.2f}x", "<= 1.3x", verdict(large / small <= 1.3)))

    print("memory per line ...", flush=True)
    memory = alternate(runner, lambda kind: console + ["memory", kind], ("fair", "product", "batch"),
                       2 if quick else 3)
    tool_kb, fair_kb = median(memory["product"], "kb_per_10k"), median(memory["fair"], "kb_per_10k")
    batch_kb = median(memory["batch"], "kb_per_10k")
    linear = median(memory["product"], "last_10k_kb") / max(median(memory["product"], "first_10k_kb"), 1)
    rows.append(("RSS per 10,000 lines of 40 chars", f"{tool_kb / 1024:.2f} MB",
                 f"QPlainTextEdit fed the tool's way {fair_kb / 1024:.2f} MB",
                 f"{ratio(tool_kb, fair_kb):.2f}x", "", "(the tool also keeps each entry to save)"))
    rows.append(("", f"last/first 10k {linear:.2f}",
                 f"QPlainTextEdit, appends of 100 lines {batch_kb / 1024:.2f} MB",
                 f"{ratio(tool_kb, batch_kb):.2f}x", "", ""))

    seconds = 15 if quick else 60
    print(f"flood ({seconds} s with the scrollback limit, {seconds} s without) ...", flush=True)
    floods = flood(runner, bench, seconds)
    limited, unlimited = floods["limit"], floods["nolimit"]
    rows.append((f"in-process, reports counted not shown: {seconds} s flood cut anywhere: throughput", f"{limited['lines_per_s']:,.0f} lines/s",
                 f"the same without a limit {unlimited['lines_per_s']:,.0f} lines/s",
                 f"{ratio(limited['lines_per_s'], unlimited['lines_per_s']):.2f}x", ">= 0.9x",
                 verdict(ratio(limited["lines_per_s"], unlimited["lines_per_s"]) >= 0.9)))
    # Flat: the last third of the seconds after the limit holds no more than the first, give or
    # take the allocator's ups and downs from one second to the next.
    growth = ratio(limited["rss_last_third_mb"], limited["rss_first_third_mb"])
    rows.append(("  memory once the limit is reached",
                 f"{limited['rss_low_mb']:.0f} to {limited['rss_high_mb']:.0f} MB; mean "
                 f"{limited['rss_first_third_mb']:.0f} then {limited['rss_last_third_mb']:.0f} MB",
                 f"without a limit {unlimited['rss_end_mb']:.0f} MB at the end "
                 f"({unlimited['rss_slope_mb_s']:+.1f} MB/s)", f"{growth:.2f}x",
                 "flat (last/first third <= 1.25x)",
                 verdict(growth <= 1.25 and limited["limit_s"] > 0)))
    rows.append(("  10 ms timer, p99 of the worst second",
                 f"{limited['worst_second_timer_p99_ms']:.1f} ms",
                 f"without a limit {unlimited['worst_second_timer_p99_ms']:.1f} ms", "", "<= 50 ms",
                 verdict(limited["worst_second_timer_p99_ms"] <= 50)))
    rows.append(("  click through X -> button on screen",
                 f"worst {limited['click_painted_max_ms']:.1f} ms of {limited['clicks']:.0f}, "
                 f"{limited['clicks_missed']:.0f} missed",
                 f"without a limit worst {unlimited['click_painted_max_ms']:.1f} ms", "", "<= 100 ms",
                 verdict(limited["click_painted_max_ms"] <= 100 and limited["clicks_missed"] == 0)))
    notes.append(f"flood: load average {limited['load']:.1f} after the limited run, "
                 f"{unlimited['load']:.1f} after the unlimited one; per-second figures in "
                 f"{runner.results}/flood-*.txt")

    shipped_seconds = 8 if quick else 30
    print(f"the program's own binary through X: at rest, {shipped_seconds} s of whole replies, "
          f"{shipped_seconds} s of cut writes ...", flush=True)
    shipped = shipped_flood(runner, bench, build, 1 if quick else 2, shipped_seconds,
                            5 if quick else 10)
    rest, whole, cut = shipped["rest"], shipped["lines"], shipped["cut"]
    rows.append(("program as shipped, whole replies (1 per write, every 100 us): "
                 "click 'Receber' -> button on screen",
                 f"median {whole['painted_p50']:.1f} ms, worst {whole['painted_max']:.1f} ms, "
                 f"{whole['unanswered']:.0f} of {whole['clicks']:.0f} unanswered",
                 f"at rest median {rest['painted_p50']:.1f} ms, worst {rest['painted_max']:.1f} ms",
                 f"{ratio(whole['painted_p50'], rest['painted_p50']):.1f}x",
                 "worst <= 100 ms, none unanswered",
                 verdict(whole["painted_max"] <= 100 and whole["unanswered"] == 0)))
    rows.append(("  ... click -> request at the board",
                 f"median {whole['handled_p50']:.2f} ms, worst {whole['handled_max']:.1f} ms",
                 f"at rest median {rest['handled_p50']:.2f} ms, worst {rest['handled_max']:.1f} ms",
                 f"{ratio(whole['handled_p50'], rest['handled_p50']):.1f}x", "", ""))
    rows.append(("  ... replies delivered, failure reports",
                 f"{whole['replies_per_s']:,.0f} replies/s, {whole['opened']:.0f} reports",
                 f"schedule missed by > 10 ms {whole['behind']:.0f} times", "", "no report",
                 verdict(whole["opened"] == 0)))
    rows.append(("program as shipped, 32 KiB writes cut at any byte: failure reports",
                 f"{cut['opened']:.0f} opened, {cut['standing']:.0f} standing at the end, "
                 f"{cut['clicks'] - cut['unanswered']:.0f} of {cut['clicks']:.0f} clicks answered",
                 f"{cut['replies_per_s']:,.0f} replies/s", "", "(by design: input waits for the reports)",
                 ""))
    rows.append(("  ... Enter on the report on top -> box gone",
                 f"median {cut['dismiss_p50']:.1f} ms, worst {cut['dismiss_max']:.1f} ms "
                 f"({cut['not_dismissed']:.0f} of {cut['dismissals']:.0f} stayed)",
                 f"one report at rest median {rest['dismiss_p50']:.1f} ms, worst "
                 f"{rest['dismiss_max']:.1f} ms", f"{ratio(cut['dismiss_p50'], rest['dismiss_p50']):.1f}x",
                 "worst <= 100 ms", verdict(cut["dismiss_max"] <= 100 and cut["not_dismissed"] == 0)))
    notes.append(f"program as shipped: load average at most {rest['load']:.1f} (rest), "
                 f"{whole['load']:.1f} (whole replies), {cut['load']:.1f} (cut writes); a refused "
                 f"block's report on the screen {rest['open_p50']:.1f} ms after it was written")

    stream = 5 if quick else 30
    print(f"serial stream ({stream} s each) ...", flush=True)
    streams = serial(runner, bench, stream)
    for baud in ("115200", "921600"):
        floor, document, view, tool = (streams[(baud, kind)]
                                       for kind in ("floor", "document", "view", "product"))
        lost = tool["sent"] - tool["logged"]
        rows.append((f"serial {baud} baud, {stream} s", f"{tool['cpu_percent']:.2f} % of a core",
                     f"reader waking every 33 ms {floor['cpu_percent']:.2f} %",
                     f"{ratio(tool['cpu_percent'], max(floor['cpu_percent'], 0.01)):.1f}x", "<= 3x",
                     verdict(ratio(tool["cpu_percent"], max(floor["cpu_percent"], 0.01)) <= 3)))
        rows.append(("", f"{lost:.0f} of {tool['sent']:.0f} lines lost",
                     f"that reader with a QPlainTextEdit {view['cpu_percent']:.2f} %",
                     f"{ratio(tool['cpu_percent'], max(view['cpu_percent'], 0.01)):.1f}x", "none lost",
                     verdict(lost == 0 and tool["sent"] > 0 and not tool["gave_up"])))
        rows.append(("", "", f"... with it never shown {document['cpu_percent']:.2f} %",
                     f"{ratio(document['cpu_percent'], max(floor['cpu_percent'], 0.01)):.1f}x "
                     "the reader", "", "(a text document's own cost)"))

    run_bytes, lines, line_bytes = (6_000_000, 3, 1_000_000) if quick else (60_000_000, 10, 1_000_000)
    print(f"one run of {run_bytes / 1e6:.0f} MB without LF, then {lines} lines of "
          f"{line_bytes / 1e6:.0f} MB ...", flush=True)
    long = long_line(runner, bench, run_bytes, lines, line_bytes)
    rows.append((f"serial: {run_bytes / 1e6:.0f} MB without LF, {lines} x 1 MB lines",
                 f"worst click {long['click_max_ms']:.1f} ms of {long['clicks']:.0f}", "", "",
                 "<= 100 ms", verdict(long["click_max_ms"] <= 100 and long["clicks_missed"] == 0)))
    rows.append(("", f"RSS {long['rss_start_mb']:.0f} -> peak {long['rss_peak_mb']:.0f} MB", "",
                 "", "bounded (< 150 MB more)",
                 verdict(long["rss_peak_mb"] - long["rss_start_mb"] < 150)))
    rows.append(("", f"{long['logged']:,.0f} of {long['sent']:,.0f} bytes in the log, "
                     f"{long['mismatched']:.0f} wrong", "", "", "every byte",
                 verdict(long["logged"] == run_bytes + lines * line_bytes and long["mismatched"] == 0)))
    notes.append(f"long line: {long['mb_per_s']:.2f} MB/s through the pseudo-terminal, "
                 f"{long['seconds']:.0f} s")
    notes.append(f"load average at the end: {load():.1f}")

    print("boardctl fleets ...", flush=True)
    fleets = fleet(bench, 3 if options.quick else 5)
    for name, label, target in (
            ("tcp1000j8", "provision 1,000 TCP boards, --jobs 8", 2),
            ("tcp1000j64", "provision 1,000 TCP boards, --jobs 64", 2),
            ("tcp200", "provision 200 TCP boards, --jobs 8", None)):
        f = fleets[name]
        rows.append((label, f"{f['wall_ms']:.0f} ms", f"floor {f['floor_ms']:.1f} ms",
                     f"{f['ratio']:.1f}x", f"<= {target}x the floor" if target else "",
                     verdict(f["ratio"] <= target) if target else ""))
    # Serial: the provisioning as the client times it, and the whole process against the floor
    # plus a bare start of the client.
    f = fleets["serial16"]
    rows.append(("provision 16 serial boards at once (provisioning)",
                 f"{f['provisioning_ms']:.1f} ms", f"floor {f['floor_ms']:.2f} ms",
                 f"{f['provisioning_ratio']:.1f}x", "<= 3x the floor",
                 verdict(f["provisioning_ratio"] <= 3)))
    rows.append(("provision 16 serial boards at once (whole process)", f"{f['wall_ms']:.1f} ms",
                 f"floor + start {f['floor_ms'] + f['version_start_ms']:.1f} ms",
                 f"{f['process_ratio']:.1f}x", "<= 3x", verdict(f["process_ratio"] <= 3)))
    for name in ("tcp1000j8", "tcp1000j64"):
        f = fleets[name]
        notes.append(f"{name}: boardctl {f['cpu_ms']:.0f} ms CPU, the {f['simulators']:.0f} "
                     f"simulators {f['simulator_cpu_ms']:.0f} ms CPU together, boardctl peak RSS "
                     f"{f['peak_rss_kb'] / 1024:.1f} MB")
    print("boardctl plan memory ...", flush=True)
    memory = run([os.path.join(bench, "vbt-bench-boardctl-plan-memory")], timeout=600)
    rows.append(("boardctl peak RSS, a 64 MiB plan (--check)",
                 f"{memory['peak_rss_kb'] / 1024:.0f} MB",
                 f"plan {memory['plan_bytes'] / 1048576:.0f} MiB", f"{memory['rss_ratio']:.2f}x",
                 "<= 4x the plan", verdict(memory["rss_ratio"] <= 4)))
    rows.append(("boardctl peak RSS, the same plan run, every connection refused",
                 f"{memory['run_peak_rss_kb'] / 1024:.0f} MB",
                 f"plan {memory['plan_bytes'] / 1048576:.0f} MiB", f"{memory['run_rss_ratio']:.2f}x",
                 "<= 4x the plan", verdict(memory["run_rss_ratio"] <= 4)))
    rows.append(("boardctl peak RSS, a 64 MiB JSON plan (--check)",
                 f"{memory['json_peak_rss_kb'] / 1024:.0f} MB",
                 f"plan {memory['json_bytes'] / 1048576:.0f} MiB",
                 f"{memory['json_rss_ratio']:.2f}x", "<= 4x the plan",
                 verdict(memory["json_rss_ratio"] <= 4)))
    rows.append(("boardctl scheduling, 2N vs N rows on one port",
                 f"{memory['sched_double_ms']:.0f} ms", f"{memory['sched_ms']:.0f} ms",
                 f"{memory['sched_growth']:.2f}x", "linear (<= 2.3x)",
                 verdict(memory["sched_growth"] <= 2.3)))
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
    print()
    for note in notes:
        print(note)


if __name__ == "__main__":
    main()
