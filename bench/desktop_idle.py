#!/usr/bin/env python3
"""The desktop window left alone for 75 s: with a year of data, with the
screens' data, on an empty data folder, and a bare web view beside them.

    desktop_idle.py --nuvel BIN --bare BIN --bench-data BIN [--rounds N]

Each program starts on a private X server and session bus with the desktop
portal masked and HOME in a fresh folder (as bench/startup_bench.py starts
them); the data folder is made by nuvel-bench-data before the start. The four
run side by side, so they share the machine's load, and are watched from
outside: the CPU time of the UI process and of the web process (and the
network process) in three windows after the launch, and the PSS of the
process tree at 10 s, at 40 s and at the end. The page's ambient pause sets in 60 s
after its last input, counted from the page's start, so the last window,
from 66 s on, is where the pause should hold. Each figure is the median of
its rounds. NUVEL_BENCH_QUICK=1 runs one round.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

from startup_bench import Desktop, cpu_ms, memory_kib, process_tree

WINDOWS = (("settled, 10-40 s", 10, 40), ("late, 40-60 s", 40, 60), ("paused, 66-75 s", 66, 75))
END = 75
KINDS = ("UI", "web", "network")
APP_ID = "com.kestu.nuvel"


def kind_of(pid, root):
    if pid == root:
        return "UI"
    try:
        with open("/proc/%d/comm" % pid) as f:
            comm = f.read().strip()
    except OSError:
        return None
    if comm.startswith("WebKitWebProc"):
        return "web"
    if comm.startswith("WebKitNetwork"):
        return "network"
    return None


def snapshot(root):
    """CPU ms so far and PSS KiB of each kind of process in the tree."""
    cpu = dict.fromkeys(KINDS, 0.0)
    pss = dict.fromkeys(KINDS, 0)
    for pid in process_tree(root):
        kind = kind_of(pid, root)
        if kind:
            cpu[kind] += cpu_ms([pid])
            pss[kind] += memory_kib([pid])[0]
    return cpu, pss


def watch(variant, args, out):
    """Starts one program in its own desktop and records its snapshots."""
    name, binary, profile = variant
    with Desktop() as desk:
        if profile:
            data_dir = os.path.join(desk.env["XDG_DATA_HOME"], APP_ID)
            made = subprocess.run([args.bench_data, profile, data_dir], capture_output=True, text=True)
            if made.returncode != 0:
                out[name] = RuntimeError("nuvel-bench-data %s: %s" % (profile, made.stderr.strip()))
                return
        argv = [binary, "bare"] if binary == args.bare else [binary]
        started = time.monotonic()
        program = subprocess.Popen(argv, env=desk.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        marks = sorted({t for _, a, b in WINDOWS for t in (a, b)})
        shots = {}
        try:
            for mark in marks:
                time.sleep(max(0.0, started + mark - time.monotonic()))
                if program.poll() is not None:
                    out[name] = RuntimeError("%s ended after %.0f s" % (name, time.monotonic() - started))
                    return
                shots[mark] = snapshot(program.pid)
            out[name] = shots
        finally:
            tree = process_tree(program.pid) if program.poll() is None else []
            if program.poll() is None:
                program.send_signal(signal.SIGTERM)
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
            for pid in tree[1:]:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass


def per_second(shots, kind, start, end):
    return (shots[end][0][kind] - shots[start][0][kind]) / (end - start)


def main():
    parser = argparse.ArgumentParser()
    for option in ("nuvel", "bare", "bench-data"):
        parser.add_argument("--" + option, required=True)
    quick = os.environ.get("NUVEL_BENCH_QUICK", "0") not in ("", "0")
    parser.add_argument("--rounds", type=int, default=1 if quick else 2)
    args = parser.parse_args()
    variants = [("year", args.nuvel, "year"), ("screens", args.nuvel, "screens"), ("empty", args.nuvel, "empty"),
                ("bare", args.bare, None)]

    results = {name: [] for name, _, _ in variants}
    loads = [os.getloadavg()[0]]
    for round_ in range(args.rounds):
        out = {}
        threads = [threading.Thread(target=watch, args=(v, args, out)) for v in variants]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        loads.append(os.getloadavg()[0])
        for name, _, _ in variants:
            if isinstance(out.get(name), Exception) or name not in out:
                sys.exit("%s: %s" % (name, out.get(name, "no result")))
            shots = out[name]
            results[name].append(shots)
            print("round %d %-8s" % (round_ + 1, name) + "".join(
                "  %s: UI %4.1f, web %4.1f ms/s" % (label.split(",")[0], per_second(shots, "UI", a, b),
                                                     per_second(shots, "web", a, b))
                for label, a, b in WINDOWS)
                  + "  PSS %3.0f -> %3.0f MB" % (sum(shots[10][1].values()) / 1024, sum(shots[END][1].values()) / 1024),
                  flush=True)

    def med(name, fn):
        return statistics.median(fn(shots) for shots in results[name])

    names = [name for name, _, _ in variants]
    print("\nmedian of %d rounds, the four side by side (load average %.1f-%.1f)" % (args.rounds, min(loads),
                                                                                   max(loads)))
    print("%-32s" % "CPU per second" + "".join("%9s" % n for n in names) + "   year/empty  empty/bare")
    for label, a, b in WINDOWS:
        for kind in KINDS + ("all",):
            kinds = KINDS if kind == "all" else (kind,)
            values = [med(n, lambda s: sum(per_second(s, k, a, b) for k in kinds)) for n in names]
            ratio = lambda x, y: ("%9.2fx" % (x / y)) if y > 0 else "%10s" % "-"
            print("%-32s" % ("%s, %s" % (label, kind)) + "".join("%6.1f ms" % v for v in values)
                  + "  " + ratio(values[0], values[2]) + "  " + ratio(values[2], values[3]))
    print("%-32s" % "PSS of the process tree")
    for at in (10, 40, END):
        values = [med(n, lambda s: sum(s[at][1].values()) / 1024) for n in names]
        print("%-32s" % ("  at %d s" % at) + "".join("%6.0f MB" % v for v in values))
    for start in (10, 40):
        values = [med(n, lambda s: (sum(s[END][1].values()) - sum(s[start][1].values())) / 1024) for n in names]
        print("%-32s" % ("  growth %d-%d s" % (start, END)) + "".join("%+6.0f MB" % v for v in values))
    print("goal: with data <= 2x empty, and near zero once the ambient pause holds")


if __name__ == "__main__":
    main()
