#!/usr/bin/env python3
"""What ran in the long steps of the window's event loop.

Reads the step lines that a window benchmark prints with CORVANE_BENCH_PAUSES=1
("step at ... (monotonic A-B)") and the samples of `perf record -k mono
--call-graph dwarf` as `perf script -F comm,pid,tid,time,ip,sym` prints them, and
for each step over the limits tells the main thread's samples in it: the
outermost frames of the program under the event loop's own (what the step
was: a timer's delivery, a pacing tick, a draw) and the functions most of
its samples were in. Then the same summed over the steps of each kind.

    bench/pause_stacks.py STEPS.txt SAMPLES.txt [--cpu-ms 50] [--wall-ms 100] [--top 12]

bench/pause_profile.sh runs the benchmark under perf and calls this.
"""

import argparse
import collections
import re
import sys

STEP = re.compile(r"step at ([\d.]+) s: (\d+) ms, own processor time (\d+) ms "
                  r"\(monotonic (\d+)\.(\d+)-(\d+)\.(\d+)\)")
HEADER = re.compile(r"^(\S.*?)\s+(\d+)/(\d+)\s+([\d.]+):")
FRAME = re.compile(r"^\s+[0-9a-f]+\s+(.*?)(?:\s+\(inlined\))?$")

# The event loop's own frames, and the frames that every step passes through
# on its way to the program's code.
FRAMEWORK = re.compile(
    r"^(g_main_|g_poll|QCoreApplication|QApplication|QGuiApplication|QEventDispatcher|QEventLoop|"
    r"QObject::event|QTimer|QMetaObject|QMetaCallEvent|QSocketNotifier|QtPrivate::QSlotObjectBase|"
    r"main$|__libc|_start|postEventSourceDispatch|timerSourceDispatch|socketNotifierSourceDispatch|"
    r"idleTimerSourceDispatch|QApplicationPrivate|QCoreApplicationPrivate|QWidget::event|doActivate|"
    r"QObject::activate|void doActivate|\[unknown\]|Main::notify|QTimerInfoList|"
    r"bench::|\(anonymous namespace\)::runOnce|runOnce)")

# Calls that only pass a call on (the standard library's, our failure guards).
PLUMBING = re.compile(r"^(std::|__invoke|invoke<|catchAndLog|runsupport::completesOrLogs|runsupport::runGuarded)")


def short(symbol, width=110):
    symbol = re.sub(r"\+0x[0-9a-f]+$", "", symbol)
    return symbol if len(symbol) <= width else symbol[: width - 3] + "..."


def read_steps(path):
    steps = []
    with open(path, errors="replace") as f:
        for line in f:
            m = STEP.search(line)
            if not m:
                continue
            at, wall, cpu = float(m.group(1)), int(m.group(2)), int(m.group(3))
            begin = int(m.group(4)) + int(m.group(5)) / 1e9
            end = int(m.group(6)) + int(m.group(7)) / 1e9
            steps.append({"at": at, "wall": wall, "cpu": cpu, "begin": begin, "end": end, "samples": []})
    return steps


def read_samples(path, steps, comm):
    """Assigns each sample of the program's main thread (its command name,
    tid == pid; perf also samples the mail server's processes) to the step
    it falls in."""
    bounds = sorted(steps, key=lambda s: s["begin"])
    starts = [s["begin"] for s in bounds]
    import bisect

    def place(time, frames):
        i = bisect.bisect_right(starts, time) - 1
        if i >= 0 and time <= bounds[i]["end"]:
            bounds[i]["samples"].append(frames)

    with open(path, errors="replace") as f:
        time, main, frames = None, False, []
        for line in f:
            h = HEADER.match(line)
            if h:
                if time is not None and main:
                    place(time, frames)
                time, frames = float(h.group(4)), []
                main = h.group(1) == comm and h.group(2) == h.group(3)
                continue
            m = FRAME.match(line)
            if m and time is not None:
                frames.append(m.group(1))
        if time is not None and main:
            place(time, frames)


def kind(frames, depth):
    """The outermost frames of the program under the framework's."""
    own = []
    for f in reversed(frames):
        name = short(f, 90)
        if FRAMEWORK.match(f) or PLUMBING.match(f) or (own and own[-1] == name):
            continue
        own.append(name)
    return " > ".join(own[:depth]) if own else "(event loop only)"


def inclusive(samples):
    counts = collections.Counter()
    for frames in samples:
        for name in set(short(f) for f in frames):
            counts[name] += 1
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("steps")
    parser.add_argument("samples")
    parser.add_argument("--cpu-ms", type=int, default=50)
    parser.add_argument("--wall-ms", type=int, default=100)
    parser.add_argument("--top", type=int, default=12)
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--comm", default="verify_bench", help="the program's command name in perf's samples")
    args = parser.parse_args()

    steps = read_steps(args.steps)
    if not steps:
        print("no step lines (run the benchmark with CORVANE_BENCH_PAUSES=1)")
        return 1
    read_samples(args.samples, steps, args.comm)
    long_steps = [s for s in steps if s["cpu"] > args.cpu_ms or s["wall"] > args.wall_ms]
    print(f"{len(long_steps)} steps over {args.cpu_ms} ms of own processor time or {args.wall_ms} ms wall")

    by_kind = collections.defaultdict(list)
    for s in long_steps:
        samples = s["samples"]
        counts = collections.Counter(kind(f, args.depth) for f in samples)
        label = counts.most_common(1)[0][0] if counts else "(no samples)"
        by_kind[label].append(s)
        print(f"\nstep at {s['at']:.3f} s: {s['wall']} ms, own processor time {s['cpu']} ms, "
              f"{len(samples)} samples of the main thread")
        for name, n in counts.most_common(4):
            print(f"  {100 * n / len(samples):5.1f}%  {name}")
        shown = 0
        for name, n in inclusive(samples).most_common():
            if FRAMEWORK.match(name) or PLUMBING.match(name):
                continue
            print(f"      {100 * n / len(samples):5.1f}% in {name}")
            shown += 1
            if shown >= args.top:
                break

    print("\nby kind (the outermost frames of the program in most of a step's samples):")
    for label, group in sorted(by_kind.items(), key=lambda kv: -sum(s["cpu"] for s in kv[1])):
        cpus = sorted(s["cpu"] for s in group)
        walls = sorted(s["wall"] for s in group)
        print(f"  {len(group):5d} steps, own processor time {cpus[0]}-{cpus[-1]} ms (median {cpus[len(cpus) // 2]}), "
              f"wall {walls[0]}-{walls[-1]} ms: {label}")
        merged = inclusive([f for s in group for f in s["samples"]])
        total = sum(len(s["samples"]) for s in group) or 1
        shown = 0
        for name, n in merged.most_common():
            if FRAMEWORK.match(name) or PLUMBING.match(name):
                continue
            print(f"          {100 * n / total:5.1f}% in {name}")
            shown += 1
            if shown >= args.top:
                break
    return 0


if __name__ == "__main__":
    sys.exit(main())
