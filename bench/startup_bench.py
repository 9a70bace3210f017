#!/usr/bin/env python3
"""Start-up of the real program against a bare web view.

    startup_bench.py --nuvel BIN --bare BIN --watch BIN [--runs N]
                     [--variant NAME BIN [KEY=VALUE ...]]...
                     [--data year|screens --bench-data BIN]

Each run starts one program on a fresh private X server and session bus (the
desktop portal masked, as in the desktop tests), with HOME and every XDG
folder in a fresh temporary folder, and watches it from outside with
nuvel-startup-watch: exec to the window mapped, exec to the first frame that
shows page content, and the PSS of the whole process tree (UI, web and
network processes) once it has settled, with its private part (USS); beside
them the CPU time the process tree used up to the paint, which a loaded
machine distorts far less, and the CPU time per second the settled page
keeps using. A run starts the program twice in the same folders: the first start creates the data folder, the later start finds
it. Runs of the programs alternate, and each figure is the median of its
runs, printed beside the bare web view's as a ratio.

With --data, every start of the program (not of the bare web view) finds a
data folder that nuvel-bench-data made with that profile (a year of data),
the same for every run.

Each --variant adds a program to the same interleaved runs: NAME, the path of
a nuvel binary (or "bare" for the bare web view), and environment variables
set for it only. A before/after comparison then shares one machine load:
copy the old binary aside, rebuild, and pass both, or pass one binary twice
with a variable WebKit reads. With variants, every one is also compared with
the first.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "testkit"))
from private_home import private_home_env  # noqa: E402
from processes import end_processes  # noqa: E402
from session_bus import start_session_bus  # noqa: E402
from x_server import start_x_server  # noqa: E402

WATCH_SECONDS = 40
# Memory is read this long after exec (or a second after the first paint,
# when that comes later), once the page has loaded and the processes are idle.
SETTLE_SECONDS = 5.0
# Then the CPU time the settled page uses (animations, timers) is taken over
# this long.
IDLE_SECONDS = 2.0


class Desktop:
    """A private X server and session bus with their own HOME; ends what it started by id."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="nuvel-startup-")
        self.processes = []
        env = private_home_env(self.root, ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "XAUTHORITY"))
        env.update(GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        self.env = env

    def __enter__(self):
        try:
            xvfb, self.env["DISPLAY"] = start_x_server()
            self.processes.append(xvfb)
            bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.root, self.env)
            self.processes.append(bus)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        end_processes(self.processes)
        shutil.rmtree(self.root, ignore_errors=True)


def process_tree(pid):
    """PID and every live descendant of it."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def memory_kib(pids):
    """PSS and private memory (USS) of the processes: PSS shares each library
    page among every process on the machine that maps it, USS counts only
    what the processes alone hold, which other programs running do not change."""
    pss = uss = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    key, value = line.split()[:2]
                    if key == "Pss:":
                        pss += int(value)
                    elif key in ("Private_Clean:", "Private_Dirty:"):
                        uss += int(value)
        except (OSError, ValueError):
            pass
    return pss, uss


def cpu_ms(pids):
    """User and system time the processes have used so far."""
    ticks = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except (OSError, ValueError, IndexError):
            pass
    return ticks * 1e3 / os.sysconf("SC_CLK_TCK")


def start_once(desk, watch, argv, title):
    """One start watched from outside: (mapped ms, painted ms, PSS KiB, CPU ms up to the paint,
    USS KiB, CPU ms per second once settled), the program ended again."""
    started = time.monotonic()
    watcher = subprocess.Popen([watch, title, str(WATCH_SECONDS), "--"] + argv, env=desk.env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    tree = []
    try:
        line = watcher.stdout.readline().split()
        if len(line) != 3:
            watcher.wait(10)
            raise RuntimeError("%s did not start: %s" % (argv[0], watcher.stderr.read().strip()))
        pid, mapped, painted = int(line[0]), float(line[1]), float(line[2])
        # At once, so the work after the paint does not count.
        cpu = cpu_ms(process_tree(pid))
        time.sleep(max(0.0, max(SETTLE_SECONDS, painted / 1e3 + 1.0) - (time.monotonic() - started)))
        tree = process_tree(pid)
        pss, uss = memory_kib(tree)
        before = cpu_ms(tree)
        time.sleep(IDLE_SECONDS)
        idle = (cpu_ms(tree) - before) / IDLE_SECONDS
        os.kill(pid, signal.SIGTERM)
        watcher.wait(15)
        return mapped, painted, pss, cpu, uss, idle
    finally:
        if watcher.poll() is None:
            watcher.kill()
            watcher.wait()
        for pid in tree:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


APP_ID = "com.kestu.nuvel"


def pristine_data(args, root):
    """The data folder every start of the program copies, made once."""
    if not args.data:
        return None
    folder = os.path.join(root, "pristine")
    made = subprocess.run([args.bench_data, args.data, folder], capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit("nuvel-bench-data %s: %s" % (args.data, made.stderr.strip()))
    return folder


def one_run(program, args, pristine):
    binary, env = program
    bare = binary == "bare"
    argv = [args.bare, "bare"] if bare else [binary]
    title = "bare" if bare else "Nuvel"
    with Desktop() as desk:
        desk.env.update(env)
        if pristine and not bare:
            shutil.copytree(pristine, os.path.join(desk.env["XDG_DATA_HOME"], APP_ID))
        return {"first": start_once(desk, args.watch, argv, title),
                "later": start_once(desk, args.watch, argv, title)}


def programs(args):
    """Name to (binary or "bare", extra environment), the bare web view last."""
    chosen = {}
    for spec in args.variant or [["nuvel", args.nuvel]]:
        if len(spec) < 2 or any("=" not in item for item in spec[2:]):
            sys.exit("--variant wants NAME BIN [KEY=VALUE ...], got: %s" % " ".join(spec))
        if spec[0] in chosen or spec[0] == "bare":
            sys.exit("variant name used twice: %s" % spec[0])
        chosen[spec[0]] = (spec[1], dict(item.split("=", 1) for item in spec[2:]))
    chosen["bare"] = ("bare", {})
    return chosen


def ratio(value, base):
    # An idle page can use no measurable CPU at all (the clock counts 10 ms ticks).
    return "   %5.2fx" % (value / base) if base else "%9s" % "-"


def main():
    parser = argparse.ArgumentParser()
    for option in ("nuvel", "bare", "watch"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--variant", nargs="+", action="append", metavar="NAME BIN [KEY=VALUE]")
    parser.add_argument("--data", choices=["year", "screens"])
    parser.add_argument("--bench-data")
    args = parser.parse_args()
    if args.data and not args.bench_data:
        parser.error("--data wants --bench-data")
    chosen = programs(args)
    names = list(chosen)
    scratch = tempfile.mkdtemp(prefix="nuvel-startup-data-")
    try:
        run_all(args, chosen, names, pristine_data(args, scratch))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_all(args, chosen, names, pristine):
    results = {name: [] for name in names}
    for run in range(args.runs):
        # Alternating the order spreads a drift in the machine's load over all of them.
        for kind in (names if run % 2 == 0 else names[::-1]):
            results[kind].append(one_run(chosen[kind], args, pristine))
            r = results[kind][-1]
            print("run %d %-8s" % (run + 1, kind) + "".join(
                "   %s: mapped %5.0f ms, painted %5.0f ms, PSS %3.0f MB, USS %3.0f MB, CPU %5.0f ms, idle %3.0f ms/s" % (
                    start, r[start][0], r[start][1], r[start][2] / 1024, r[start][4] / 1024, r[start][3],
                    r[start][5])
                for start in ("first", "later")), flush=True)

    first = names[0]
    for name in names[:-1]:
        against = [("bare", "vs bare")] + ([(first, "vs " + first)] if name != first else [])
        print("\nmedian of %d interleaved runs, %s" % (args.runs, name))
        print("%-38s %8s %8s" % ("", name[:8], "bare") + "".join("%9s" % label[:9] for _, label in against))
        for start in ("first", "later"):
            for index, label, unit, scale in ((0, "window mapped", "ms", 1), (1, "page painted", "ms", 1),
                                              (2, "PSS of the process tree", "MB", 1024),
                                              (4, "USS of the process tree", "MB", 1024),
                                              (3, "CPU time up to the paint", "ms", 1),
                                              (5, "CPU once settled, per s", "ms", 1)):
                median = {k: statistics.median(r[start][index] for r in results[k]) / scale
                          for k in {name, first, "bare"}}
                print("%-5s start: %-25s %5.0f %s %5.0f %s" % (start, label, median[name], unit, median["bare"], unit)
                      + "".join(ratio(median[name], median[k]) for k, _ in against))


if __name__ == "__main__":
    main()
