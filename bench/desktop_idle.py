#!/usr/bin/env python3
"""The desktop window left alone after an input: with a year of data, with the
screens' data, on an empty data folder, and a bare web view beside them.

    desktop_idle.py --nuvel BIN --bare BIN --bench-data BIN [--redraw-count BIN]
                    [--rounds N] [--variant NAME BIN [KEY=VALUE ...]]... [--setting KEY=VALUE]...

Each program starts on a private X server and session bus with the desktop
portal masked and HOME in a fresh folder (as bench/startup_bench.py starts
them); the data folder is made by nuvel-bench-data before the start, with the
journey's seed fixed. The four run side by side, so they share the machine's
load, and are watched from outside once a second: the CPU time of the UI
process, of the web process and of the network process, and the PSS of the
process tree; with --redraw-count (nuvel-redraw-count), also how often the
window is drawn anew, which is what the CPU time follows: each drawing of the
window costs the web process and the UI process a share of their time.

On a loaded machine a window's own start runs on for many seconds, so the
figures do not count from the launch: each window is first left to settle
(drawn once, then its threads together running or waiting to run less than
SETTLED_MS_PER_S for SETTLED_RUN seconds in a row, SETTLE_MAX at most: a
loaded machine gives a busy start little CPU time a second, but keeps it
waiting; on a machine loaded several times over, a window that animates
waits as long, and counts from SETTLE_MAX), then gets one click on an empty spot of its page,
which also restarts the page's count towards the ambient pause (60 s after the
last input), and every window of the figures counts from that click: 10-40 s
while the page animates, 70-85 s once the pause holds, with its late timers
given ten seconds. The seconds in which the web process used more than a
tenth of a core are listed per run, and the seconds in which the window was
drawn once the pause holds, to show when the work comes. Each figure
is the median of its rounds; NUVEL_BENCH_QUICK=1 runs one round.

Each --variant (NAME, a nuvel binary, environment variables for it only)
runs in place of --nuvel's year, screens and empty windows a year and an
empty window of its own, all of them side by side in the same rounds: a
before/after comparison then shares one machine load (copy the old binary
aside, rebuild, and pass both). Each --setting is stored in every data folder
before the start, e.g. fondo_animado=off for the window with its scene hidden.
"""
import argparse
import os
import signal
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

from startup_bench import Desktop, cpu_ms, memory_kib, process_tree

# Seconds after the click.
END = 85
WINDOWS = (("animating, 10-40 s", 10, 40), ("paused, 70-85 s", 70, END))
PSS_AT = (10, 40, END)
START_WEB_MS = 50
SETTLED_MS_PER_S = 600
SETTLED_RUN = 3
SETTLE_MAX = 75
# Where the click lands: the top margin of the page, which nothing reacts to.
CLICK_AT = ("300", "4")
KINDS = ("UI", "web", "network")
BUSY_MS_PER_S = 100
APP_ID = "com.kestu.nuvel"
# The journey's seed, drawn at the first start when the folder has none: with
# this one every run walks the same journey, the year's data standing on a
# node whose picture on Inicio's journey card (the spring) animates inside
# itself, as it does for some of the seeds a first start draws.
JOURNEY_SEED = "1847312063"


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


def snapshot(root, with_memory):
    """CPU ms so far of each kind of process in the tree, and their PSS KiB."""
    cpu = dict.fromkeys(KINDS, 0.0)
    pss = dict.fromkeys(KINDS, 0)
    for pid in process_tree(root):
        kind = kind_of(pid, root)
        if kind:
            cpu[kind] += cpu_ms([pid])
            if with_memory:
                pss[kind] += memory_kib([pid])[0]
    return cpu, pss


def demand_ms(root):
    """The time the tree's threads have run or waited to run so far (ms):
    what they asked of the machine, which its load does not shrink as it
    shrinks the time they get."""
    total = 0
    for pid in process_tree(root):
        try:
            threads = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in threads:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    ran, waited = f.read().split()[:2]
                total += int(ran) + int(waited)
            except (OSError, ValueError):
                pass
    return total / 1e6


def settle(program, started, redraws):
    """Waits until the program's window has settled: it has been drawn (with
    no count of drawings, its web process has used START_WEB_MS) and then its
    threads asked for less than SETTLED_MS_PER_S in each of SETTLED_RUN
    seconds in a row. Answers the seconds it took and whether it settled
    within SETTLE_MAX; None when the program ended."""
    last = demand_ms(program.pid)
    quiet = 0
    for second in range(1, SETTLE_MAX + 1):
        time.sleep(max(0.0, started + second - time.monotonic()))
        if program.poll() is not None:
            return None
        now = demand_ms(program.pid)
        if redraws is None:
            begun = snapshot(program.pid, False)[0]["web"] >= START_WEB_MS
        else:
            begun = any(count > 0 for _, count, _ in list(redraws))
        quiet = quiet + 1 if begun and now - last < SETTLED_MS_PER_S else 0
        last = now
        if quiet >= SETTLED_RUN:
            return second, True
    return SETTLE_MAX, False


def click(env):
    """One click on the window, which the page counts as someone there; the
    moment it was sent. Without xdotool the figures count from the settling."""
    try:
        subprocess.run(["xdotool", "mousemove"] + list(CLICK_AT) + ["click", "1"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        pass
    return time.monotonic()


def watch(variant, args, out, ending):
    """Starts one program in its own desktop and records a snapshot a second.
    The program is ended only once every program of the round has taken its
    last snapshot (`ending`, a barrier): while one is still running, each
    shares the machine's library pages with fewer programs, and the PSS of
    the others jumps."""
    name, binary, profile, extra = variant
    with Desktop() as desk:
        if profile:
            data_dir = os.path.join(desk.env["XDG_DATA_HOME"], APP_ID)
            made = subprocess.run([args.bench_data, profile, data_dir], capture_output=True, text=True)
            if made.returncode != 0:
                out[name] = RuntimeError("nuvel-bench-data %s: %s" % (profile, made.stderr.strip()))
                ending.abort()
                return
            with sqlite3.connect(os.path.join(data_dir, "vuro.db")) as db:
                for key, value in [("viaje_seed", JOURNEY_SEED)] + args.settings:
                    db.execute("INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?, ?, "
                               "strftime('%Y-%m-%d %H:%M:%S', 'now'))", (key, value))
        argv = [binary, "bare"] if binary == args.bare else [binary]
        redraws = []
        if args.redraw_count:
            counter = subprocess.Popen([args.redraw_count, "bare" if binary == args.bare else "Nuvel",
                                        str(SETTLE_MAX + END + 30)], env=desk.env, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True)
            desk.processes.append(counter)
            threading.Thread(target=lambda: redraws.extend(tuple(map(float, line.split())) for line in counter.stdout),
                             daemon=True).start()
        started = time.monotonic()
        launched = time.strftime("%H:%M:%S")
        program = subprocess.Popen(argv, env=dict(desk.env, **extra), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots = {}
        try:
            settled = settle(program, started, redraws if args.redraw_count else None)
            if settled is None:
                out[name] = RuntimeError("%s ended after %.0f s" % (name, time.monotonic() - started))
                return
            clicked = click(desk.env)
            shots[0] = snapshot(program.pid, False)
            for second in range(1, END + 1):
                time.sleep(max(0.0, clicked + second - time.monotonic()))
                if program.poll() is not None:
                    out[name] = RuntimeError("%s ended after %.0f s" % (name, time.monotonic() - started))
                    return
                shots[second] = snapshot(program.pid, second in PSS_AT)
            # Each counted second by the second after the click it ends in.
            drawn = {round(at - clicked): (count, kpx) for at, count, kpx in list(redraws)}
            out[name] = (shots, drawn, "%s, settled at %d s%s" % (launched, settled[0], "" if settled[1] else " (never)"))
        finally:
            if name in out and not isinstance(out[name], Exception):
                try:
                    ending.wait(SETTLE_MAX + 60)
                except threading.BrokenBarrierError:
                    pass
            else:
                ending.abort()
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


def per_second(shots, kinds, start, end):
    return sum(shots[end][0][k] - shots[start][0][k] for k in kinds) / (end - start)


def redraws_per_second(drawn, start, end):
    return sum(drawn.get(s, (0, 0))[0] for s in range(start + 1, end + 1)) / (end - start)


def drawn_seconds(drawn, start, end):
    """The seconds of a window in which the window was drawn, with how often."""
    return ", ".join("%d (%d)" % (s, drawn[s][0]) for s in range(start + 1, end + 1)
                     if drawn.get(s, (0, 0))[0] > 0) or "none"


def pss_mb(shots, at):
    return sum(shots[at][1].values()) / 1024


def busy_seconds(shots):
    """The seconds after the click in which the web process was busy, as ranges."""
    busy = [s for s in range(1, END + 1) if per_second(shots, ("web",), s - 1, s) > BUSY_MS_PER_S]
    ranges = []
    for s in busy:
        if ranges and ranges[-1][1] == s - 1:
            ranges[-1][1] = s
        else:
            ranges.append([s, s])
    return ", ".join("%d" % a if a == b else "%d-%d" % (a, b) for a, b in ranges) or "none"


def main():
    parser = argparse.ArgumentParser()
    for option in ("nuvel", "bare", "bench-data"):
        parser.add_argument("--" + option, required=True)
    quick = os.environ.get("NUVEL_BENCH_QUICK", "0") not in ("", "0")
    parser.add_argument("--redraw-count", metavar="BIN")
    parser.add_argument("--rounds", type=int, default=1 if quick else 2)
    parser.add_argument("--variant", nargs="+", action="append", metavar="NAME BIN [KEY=VALUE]")
    parser.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE")
    args = parser.parse_args()
    if any("=" not in item for item in args.setting):
        sys.exit("--setting wants KEY=VALUE")
    args.settings = [tuple(item.split("=", 1)) for item in args.setting]
    variants = []
    for spec in args.variant or []:
        if len(spec) < 2 or any("=" not in item for item in spec[2:]):
            sys.exit("--variant wants NAME BIN [KEY=VALUE ...], got: %s" % " ".join(spec))
        extra = dict(item.split("=", 1) for item in spec[2:])
        variants += [(spec[0] + ":" + profile, spec[1], profile, extra) for profile in ("year", "empty")]
    if len(set(v[0] for v in variants)) != len(variants):
        sys.exit("a variant name is used twice")
    if not variants:
        variants = [(profile, args.nuvel, profile, {}) for profile in ("year", "screens", "empty")]
    variants.append(("bare", args.bare, None, {}))

    results = {v[0]: [] for v in variants}
    drawings = {v[0]: [] for v in variants}
    loads = [os.getloadavg()[0]]
    for round_ in range(args.rounds):
        out = {}
        ending = threading.Barrier(len(variants))
        threads = [threading.Thread(target=watch, args=(v, args, out, ending)) for v in variants]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        loads.append(os.getloadavg()[0])
        for name in results:
            if isinstance(out.get(name), Exception) or name not in out:
                sys.exit("%s: %s" % (name, out.get(name, "no result")))
            shots, drawn, launched = out[name]
            results[name].append(shots)
            drawings[name].append(drawn)
            print("round %d %-8s" % (round_ + 1, name) + "".join(
                "  %s: UI %4.1f, web %5.1f ms/s" % (label.split(",")[0], per_second(shots, ("UI",), a, b),
                                                     per_second(shots, ("web",), a, b))
                for label, a, b in WINDOWS)
                  + "  PSS %3.0f -> %3.0f MB; web busy at %s s; launched %s" % (
                      pss_mb(shots, 10), pss_mb(shots, END), busy_seconds(shots), launched), flush=True)
            if args.redraw_count:
                paused = WINDOWS[-1]
                print("         %-8s drawn %s a second while animating; while paused at %s" % (
                    name, " / ".join("%.1f" % redraws_per_second(drawn, a, b) for _, a, b in WINDOWS),
                    drawn_seconds(drawn, paused[1], paused[2])), flush=True)

    def med(name, fn):
        return statistics.median(fn(shots) for shots in results[name])

    def ratio(x, y):
        return ("%9.2fx" % (x / y)) if y > 0 else "%10s" % "-"

    names = list(results)
    # Each year window against the empty one of its own binary, and each
    # empty one against the bare web view.
    pairs = [(n, n.replace("year", "empty")) for n in names if n.endswith("year")]
    pairs += [(n, "bare") for n in names if n.endswith("empty")]
    print("\nmedian of %d rounds, the %d side by side (load average %.1f-%.1f)" % (
        args.rounds, len(names), min(loads), max(loads)))
    print("%-32s" % "CPU per second" + "".join("%*s" % (max(9, len(n) + 1), n) for n in names)
          + "".join("  %*s" % (max(10, len(a + b) + 1), a + "/" + b) for a, b in pairs))
    for label, a, b in WINDOWS:
        for kind in KINDS + ("all",):
            kinds = KINDS if kind == "all" else (kind,)
            values = {n: med(n, lambda s: per_second(s, kinds, a, b)) for n in names}
            print("%-32s" % ("%s, %s" % (label, kind))
                  + "".join("%*.1f ms" % (max(9, len(n) + 1) - 3, values[n]) for n in names)
                  + "".join("  %*s" % (max(10, len(x + y) + 1), ratio(values[x], values[y]).strip()) for x, y in pairs))
    if args.redraw_count:
        for label, a, b in WINDOWS:
            values = {n: statistics.median(redraws_per_second(d, a, b) for d in drawings[n]) for n in names}
            print("%-32s" % ("%s, drawings" % label)
                  + "".join("%*.1f /s" % (max(9, len(n) + 1) - 3, values[n]) for n in names))
    print("PSS of the process tree")
    for at in PSS_AT:
        values = [med(n, lambda s: pss_mb(s, at)) for n in names]
        print("%-32s" % ("  at %d s" % at) + "".join("%*.0f MB" % (max(9, len(n) + 1) - 3, v)
                                                      for n, v in zip(names, values)))
    for start in PSS_AT[:-1]:
        values = [med(n, lambda s: pss_mb(s, END) - pss_mb(s, start)) for n in names]
        print("%-32s" % ("  growth %d-%d s" % (start, END)) + "".join("%+*.0f MB" % (max(9, len(n) + 1) - 3, v)
                                                                       for n, v in zip(names, values)))
    print("goal: with data <= 3x empty while animating, <= 2x once the ambient pause holds")


if __name__ == "__main__":
    main()
