#!/usr/bin/env python3
"""`export_data` and `import_data` with a year of data along the hosts' own
paths, beside the C floor measured on the same folder in the same round:

    desktop_transfer.py --transfer-year BIN --bench-data BIN --devhost BIN [--probe BIN] [--rounds N]

- in process: the command table called directly (transfer-year --once), and
  the document written to a file and read back from it;
- the dev host's --batch: one request line in, one answer line out, the
  document carried in the line;
- the page bridge: the page in the real desktop window (nuvel-shell-probe, the
  GTK shell with a hook that runs a script in the loaded page) calls the
  commands through the bridge the interface uses, under a private X server
  and session bus, timing them in the page. Two ways: the document carried
  through the bridge as a string (`export_data`, `import_data`), and the
  Datos tab's, where the native side writes and reads the file the user
  picked (`export_to_file`, `import_from_file`; the probe counts the files as
  picked), so that nothing but the path crosses.

The export is compared with reading the tables and writing the same document
in C, an import merged into an empty folder with one bulk insert of the rows,
and one merged into an equal folder (its own export) with one read of the
rows; the file commands with the command in process plus the file's write or
read. Each figure is the median of its rounds (two, and a third when the two
took less than the budget); NUVEL_BENCH_QUICK=1 runs one.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from startup_bench import Desktop, process_tree

APP_ID = "com.kestu.nuvel"
PAGE_LIMIT = 180

WAIT_FOR_INICIO = """
for (let i = 0; !document.querySelector('main[data-screen="vuro"]'); i++) {
  if (i > 1200) throw new Error('no Inicio');
  await new Promise((r) => setTimeout(r, 50));
}
// Inicio reads and draws its lists as it starts; the calls below wait until
// the page's thread has been free for a second (ten timers on time in a row).
for (let calm = 0, i = 0; calm < 10; i++) {
  if (i > 1200) throw new Error('the page never settled');
  const t = performance.now();
  await new Promise((r) => setTimeout(r, 100));
  calm = performance.now() - t < 150 ? calm + 1 : 0;
}
const bridge = window.__NUVEL_BRIDGE__;
"""

# Export, then the same document merged back into the folder it came from:
# carried through the bridge, then through the picked file __FILE__.
EXPORT_AND_EQUAL = WAIT_FOR_INICIO + """
const small = [];
for (let i = 0; i < 5; i++) {
  const t = performance.now();
  await bridge.invoke('get_setting', { key: 'tema_idioma' });
  small.push(performance.now() - t);
}
small.sort((a, b) => a - b);
const timed = async (call) => {
  const t = performance.now();
  const answer = await call();
  return [performance.now() - t, answer];
};
const [exportMs, doc] = await timed(() => bridge.invoke('export_data', {}));
const [equalMs] = await timed(() => bridge.invoke('import_data', { json: doc, modo: 'fusionar' }));
const [toFileMs] = await timed(() => bridge.invoke('export_to_file', { ruta: __FILE__ }));
const [checkMs] = await timed(() => bridge.invoke('check_import_file', { ruta: __FILE__ }));
const [fromFileMs] = await timed(() => bridge.invoke('import_from_file', { ruta: __FILE__, modo: 'fusionar' }));
return JSON.stringify({ export: exportMs, equal: equalMs, to_file: toFileMs, check: checkMs,
                        equal_from_file: fromFileMs, small: small[2] });
"""

INTO_EMPTY = "const doc = __DOCUMENT__;\n" + WAIT_FOR_INICIO + """
const t = performance.now();
const summary = await bridge.invoke('import_data', { json: doc, modo: 'fusionar' });
return JSON.stringify({ empty: performance.now() - t, tareas: summary.tareas });
"""

INTO_EMPTY_FROM_FILE = WAIT_FOR_INICIO + """
const t = performance.now();
const summary = await bridge.invoke('import_from_file', { ruta: __FILE__, modo: 'fusionar' });
return JSON.stringify({ empty: performance.now() - t, tareas: summary.tareas });
"""

def copy_folder(source, target):
    os.makedirs(target)
    for name in ("vuro.db", "device_id.txt"):
        if os.path.exists(os.path.join(source, name)):
            shutil.copyfile(os.path.join(source, name), os.path.join(target, name))


class Batch:
    """The dev host answering request lines on a data folder."""

    def __init__(self, devhost, data_dir):
        self.process = subprocess.Popen([devhost, "--data-dir", data_dir, "--batch"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Start-up happens before the first answer.
        self.call("get_setting", {"key": "tema_idioma"})

    def call(self, name, args):
        line = json.dumps({"cmd": name, "args": args}).encode() + b"\n"
        started = time.monotonic()
        self.process.stdin.write(line)
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        elapsed = time.monotonic() - started
        reply = json.loads(answer)
        if "ok" not in reply:
            raise RuntimeError("%s: %s" % (name, reply.get("err")))
        return elapsed * 1e3, reply["ok"]

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)


def devhost_round(args, work, pristine):
    out = {}
    batch = Batch(args.devhost, copy_to(work, pristine, "devhost-source"))
    out["export_data"], document = batch.call("export_data", {})
    out["import into equal"], _ = batch.call("import_data", {"json": document, "modo": "fusionar"})
    batch.close()
    batch = Batch(args.devhost, os.path.join(work, "devhost-empty"))
    out["import into empty"], _ = batch.call("import_data", {"json": document, "modo": "fusionar"})
    batch.close()
    return out, document


def copy_to(work, pristine, name):
    target = os.path.join(work, name)
    copy_folder(pristine, target)
    return target


def probe_run(args, script, pristine, name, document=None):
    """Runs SCRIPT in the page of the real window on a copy of PRISTINE (or an
    empty folder) and answers what it returned. __FILE__ in the script names
    a file the page may write and read, holding DOCUMENT when one is given."""
    with Desktop() as desk:
        if pristine:
            copy_folder(pristine, os.path.join(desk.env["XDG_DATA_HOME"], APP_ID))
        picked = os.path.join(desk.root, "picked", "copia.json")
        os.makedirs(os.path.dirname(picked))
        if document is not None:
            with open(picked, "w", encoding="utf-8") as f:
                f.write(document)
        script_path = os.path.join(desk.root, name + ".js")
        out = os.path.join(desk.root, name + ".json")
        with open(script_path, "w") as f:
            f.write(script.replace("__FILE__", json.dumps(picked)))
        probe = subprocess.Popen([args.probe, script_path, out, "--picked", picked], env=desk.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + PAGE_LIMIT
            while not os.path.exists(out) and probe.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if not os.path.exists(out):
                raise RuntimeError("the page script %s gave no answer" % name)
            with open(out) as f:
                result = json.load(f)
            if "probe_error" in result:
                raise RuntimeError("the page script %s failed: %s" % (name, result["probe_error"]))
            return result
        finally:
            tree = process_tree(probe.pid) if probe.poll() is None else []
            if probe.poll() is None:
                probe.send_signal(signal.SIGINT)  # the tray's "Salir"
                try:
                    probe.wait(10)
                except subprocess.TimeoutExpired:
                    probe.kill()
                    probe.wait()
            for pid in tree[1:]:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass


def bridge_round(args, pristine, document):
    first = probe_run(args, EXPORT_AND_EQUAL, pristine, "export")
    second = probe_run(args, INTO_EMPTY.replace("__DOCUMENT__", json.dumps(document)), None, "empty")
    third = probe_run(args, INTO_EMPTY_FROM_FILE, None, "empty-file", document)
    return ({"export_data": first["export"], "import into equal": first["equal"], "import into empty": second["empty"],
             "small call": first["small"]},
            {"export_data": first["to_file"], "import into equal": first["equal_from_file"],
             "import into empty": third["empty"], "check": first["check"]})


def main():
    parser = argparse.ArgumentParser()
    for option in ("transfer-year", "bench-data", "devhost"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--probe")
    quick = os.environ.get("NUVEL_BENCH_QUICK", "0") not in ("", "0")
    # Two rounds at least and a third while they took less than the budget.
    parser.add_argument("--rounds", type=int, default=1 if quick else 3)
    parser.add_argument("--min-rounds", type=int, default=1 if quick else 2)
    parser.add_argument("--budget", type=float, default=90, help="seconds")
    args = parser.parse_args()
    if args.probe and not os.access(args.probe, os.X_OK):
        args.probe = None
    if not args.probe:
        print("the page bridge: skipped, no nuvel-shell-probe (built with the tests)")

    root = tempfile.mkdtemp(prefix="nuvel-transfer-")
    try:
        pristine = os.path.join(root, "pristine")
        made = subprocess.run([args.bench_data, "year", pristine], capture_output=True, text=True)
        if made.returncode != 0:
            sys.exit("nuvel-bench-data: " + made.stderr.strip())
        print(made.stdout.strip())
        paths = ("in process", "dev host --batch") + (("page bridge", "bridge, file") if args.probe else ())
        results = {path: [] for path in paths}
        floors = []
        loads = [os.getloadavg()[0]]
        started = time.monotonic()
        for round_ in range(args.rounds):
            if round_ >= args.min_rounds and time.monotonic() - started > args.budget:
                break
            work = os.path.join(root, "round-%d" % round_)
            os.makedirs(work)
            once = subprocess.run([args.transfer_year, "--source", pristine, "--once", "--json"], capture_output=True,
                                  text=True)
            if once.returncode != 0:
                sys.exit("transfer-year: " + once.stderr.strip())
            measured = json.loads(once.stdout)
            floors.append(measured)
            results["in process"].append(measured)
            batch, document = devhost_round(args, work, pristine)
            results["dev host --batch"].append(batch)
            if args.probe:
                carried, by_file = bridge_round(args, pristine, document)
                results["page bridge"].append(carried)
                results["bridge, file"].append(by_file)
            shutil.rmtree(work, ignore_errors=True)
            loads.append(os.getloadavg()[0])
            print("round %d: " % (round_ + 1) + "; ".join(
                "%s: export %.0f, into empty %.0f, into equal %.0f ms" % (
                    path, results[path][-1]["export_data"], results[path][-1]["import into empty"],
                    results[path][-1]["import into equal"]) for path in paths), flush=True)

        def floor(name):
            return statistics.median(f[name] for f in floors)

        print("\n%d rows, a document of %.1f MB; median of %d rounds (load average %.1f-%.1f)" % (
            floors[0]["rows"], floors[0]["document_bytes"] / 1e6, len(floors), min(loads), max(loads)))
        print("C floor: read %.0f ms, read + JSON %.0f ms, bulk insert %.0f ms" % (
            floor("read"), floor("read + JSON"), floor("bulk insert")))
        print("%-34s" % "" + "".join("%20s" % path for path in paths) + "   goal")
        for command, base, label, goal in (("export_data", "read + JSON", "export_data / read + JSON", "<= 1.5x"),
                                           ("export_data", "read", "export_data / read", ""),
                                           ("import into empty", "bulk insert", "into empty / bulk insert", "<= 3x"),
                                           ("import into equal", "read", "into equal / read", "<= 1.5x")):
            cells = ""
            for path in paths:
                value = statistics.median(r[command] for r in results[path])
                cells += "%20s" % ("%.0f ms %5.1fx" % (value, value / floor(base)))
            print("%-34s" % label + cells + "   " + goal)
        if args.probe:
            print("a small call through the page bridge (get_setting) takes %.1f ms" % statistics.median(
                r["small call"] for r in results["page bridge"]))
            # The Datos tab's way: what the page waits for beside the command
            # in process and the file's own write or read.
            print("\nthe page bridge's file commands / (the command in process + the file):   goal <= 2x")
            for command, label, extra in (("export_data", "export_to_file", "file write"),
                                          ("import into equal", "import_from_file into equal", "file read"),
                                          ("import into empty", "import_from_file into empty", "file read")):
                bridged = statistics.median(r[command] for r in results["bridge, file"])
                carried = statistics.median(r[command] for r in results["page bridge"])
                base = statistics.median(r[command] for r in results["in process"]) + floor(extra)
                print("  %-30s %7.0f ms / %7.0f ms = %4.2fx   (the document carried: %.0f ms, %.1fx)" % (
                    label, bridged, base, bridged / base, carried, carried / base))
            print("  in process, the same commands: export_to_file %.0f ms, import_from_file into equal %.0f ms, "
                  "check_import_file %.0f ms (through the bridge %.0f ms)" % (
                      floor("export_to_file"), floor("import_from_file into equal"), floor("check_import_file"),
                      statistics.median(r["check"] for r in results["bridge, file"])))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
