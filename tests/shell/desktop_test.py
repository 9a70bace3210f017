#!/usr/bin/env python3
"""The desktop shell in a real window, under a private X server and a private
session bus, with HOME and every XDG folder in a fresh temporary folder.

    desktop_test.py window|tray|bridge|dialog --nuvel BIN --probe BIN --x11 BIN --watcher BIN --devhost BIN
                    --artifacts DIR [--deadline SECONDS]

A test that runs past its deadline fails on its own and ends every process
it started, so it never runs into the test runner's limit, which would kill
it and leave its X server and session bus behind.

window  start-up creates vuro.db and, once the page is up, the day's backup;
        the program ignores SIGXFSZ, so a file-size limit fails its writes
        instead of ending it; window "Nuvel" opens at 600 x 760 and tells the window manager it
        cannot shrink below 600 x 670; a second launch exits 0 and leaves one
        process; closing the window ends the program.
tray    with a tray host on the bus and escritorio_bandeja_activo = "1"
        closing hides the window and the program keeps running; a second
        launch brings the window back; the setting is read anew at the next
        close; Ajustes says nothing of a missing tray.
bandeja with no tray host on the bus, closing with the setting "1" minimises
        the window instead, and Ajustes says the desktop shows no tray icons;
        a host that comes while the program runs is followed, and one that
        goes brings a hidden window back minimised. Leaves screenshots of
        Ajustes' note in the light and the dark scheme.
bridge  calls from the page inside WebKitGTK answer values and errors exactly
        as the dev host does; plugin calls obey the permission set, and the
        mail program an address opens starts with SIGXFSZ at its default; the page
        cannot reach the message handler nor leave its origin; local storage
        survives a restart. Leaves a screenshot in the artifacts folder.
dialog  the save dialog's pick may be written and read back by the page, and
        nothing beside it.
frame   the interface's frame renders around Inicio in the window, and a
        preference switched in Ajustes lands in the settings. Leaves a
        screenshot of Ajustes in the artifacts folder.
datos   Ajustes' export goes through the real save dialog: the picked file
        holds the backup document and the tab says it was saved; the same
        file comes back in through the real open dialog and merges. Leaves a
        screenshot of the Datos tab in the artifacts folder.
restaurar a local backup holding a row its table cannot hold, restored in
        the window: the page reloads onto the Datos tab, which tells the
        result with the row left out in the warning colour, and the last-sync
        line names it; the next start opens Ajustes on General again. Leaves
        screenshots in the light and the dark scheme.
sync    Ajustes' Datos tab shows the sync section in the window: its three
        method tabs with WebDAV selected and the connection form, held inert
        while no encryption password is stored. Leaves a screenshot.
composer a line typed into the capture bar becomes a stored task, a "!!" line
        starts in the task engine and Done finishes it; no dictation button
        on Linux.
planning a task finished from its menu on Tareas shows on Crónica's diary,
        and a line on Eventos becomes an event through the event form.
inicio  Inicio shows the mission and the journey card of a story shaped
        like the default one, in the light and the dark scheme.
start   Inicio's first seconds in the window: the first frame that shows
        its content, and how far the blocks on screen move in its first 3 s
        (on a slow machine until the content has stood for a second),
        scored as layout shifts are, no more than 0.05.
scheme  every frame from the window's first is painted in the system's
        light or dark scheme, with two stories of different grounds.
controls the form controls the web view draws (drop-down lists, the focus
        ring, a checkbox, a switch, a slider, placeholders, time fields that
        are off, empty dates) read against what surrounds them, and the ring
        of a checkbox, a button, a routine's switch and a date and a time
        field that the Tab key reaches, measured in the window's pixels in
        the light and the dark scheme. Leaves a screenshot of each view in
        both schemes.
import  a sealed backup imported from the page leaves the window's thread
        free: another command answers first and the page's timer ticks.
carpeta a folder sync from the page leaves the window's thread free the same
        way, and passes over a FIFO named like a sync file.
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testkit"))
from private_home import private_home_env  # noqa: E402
from processes import end_processes  # noqa: E402
from session_bus import start_session_bus  # noqa: E402
from x_server import start_x_server  # noqa: E402
APP_ID = "com.kestu.nuvel"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


class DeadlinePassed(Exception):
    pass


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Desktop:
    """A private X server and session bus; every process it starts is ended by its id."""

    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="nuvel-shell-")
        self.processes = []
        env = private_home_env(self.root, ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "XAUTHORITY"))
        env.update(GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        self.env = env
        self.data_dir = os.path.join(env["XDG_DATA_HOME"], APP_ID)

    def __enter__(self):
        self._start_x()
        self._start_bus()
        return self

    def __exit__(self, *exc):
        end_processes(self.processes)
        shutil.rmtree(self.root, ignore_errors=True)

    def _start_x(self):
        try:
            xvfb, display = start_x_server()
        except RuntimeError as e:
            fail(str(e))
        self.processes.append(xvfb)
        self.env["DISPLAY"] = display

    def _start_bus(self):
        try:
            bus, address = start_session_bus(self.root, self.env)
        except RuntimeError as e:
            fail(str(e))
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start(self, argv, env=None):
        # Output goes to a file, so a chatty process never blocks on a full pipe.
        log = open(os.path.join(self.root, "process-%d.log" % len(self.processes)), "w+")
        p = subprocess.Popen(argv, env=dict(self.env, **(env or {})), stdout=log, stderr=subprocess.STDOUT, text=True)
        p.log = log
        self.processes.append(p)
        return p

    def run(self, argv, seconds=20, stdin=None):
        return subprocess.run(argv, env=self.env, input=stdin, capture_output=True, text=True, timeout=seconds)

    def x11(self, *argv):
        done = self.run([self.args.x11] + list(argv), seconds=10)
        return done.stdout.strip() if done.returncode == 0 else None

    def window_info(self, window):
        fields = (self.x11("info", window) or "").split()
        check(len(fields) == 7, "no geometry for window " + window)
        names = ("width", "height", "viewable", "min_width", "min_height", "urgent", "iconic")
        return dict(zip(names, map(int, fields)))

    def close_and_see(self, window):
        """Closes WINDOW as a title bar's button does and answers what the
        program did with it: "minimised", "unmapped", "destroyed" or "nothing"."""
        seen = self.x11("close-watch", window)
        check(seen is not None, "could not watch window " + window)
        return seen

    def start_tray_host(self):
        """A tray host on the session bus, until the test ends it."""
        host = self.start([self.args.watcher])
        wait_for(lambda: "owned" in self.lines_of(host), 10, "the tray host to take the watcher's name")
        return host

    @staticmethod
    def lines_of(process):
        process.log.seek(0)
        return process.log.read().splitlines()

    def wait_for_icon(self, host, before=0):
        """Waits for an icon to register with HOST beyond the BEFORE it had;
        answers how many it has had since it started."""
        count = lambda: len([line for line in self.lines_of(host) if line.startswith("item ")])
        wait_for(lambda: count() > before, 15, "the tray icon to register with the tray host")
        return count()

    def main_window(self):
        # A start takes about a second; the bounds are for a machine busy with
        # a whole test run, where a start has been seen to take over 25 s.
        window = wait_for(lambda: self.x11("find", "Nuvel"), 120, 'a window titled "Nuvel"')
        wait_for(lambda: self.window_info(window)["viewable"], 60, "the window to be shown")
        return window

    def save_in_dialog(self, title, path, seconds, probe, out):
        """Waits for the save dialog named TITLE that PROBE's page script opens,
        and saves to PATH in it. A script that ends first (its OUT written, or
        the probe gone) fails at once with what it left."""
        # Typing a whole path into the name field is how a person picks any folder.
        self.pick_in_dialog(title, path, seconds, probe, out, "ctrl+a")

    def open_in_dialog(self, title, path, seconds, probe, out):
        """The same for the open dialog named TITLE: PATH is typed into its
        location field."""
        dialog = self.pick_in_dialog(title, path, seconds, probe, out, "ctrl+l")
        # The field's completion may take the first Return for itself, as it
        # does from a person; the second one opens the file.
        time.sleep(1)
        if self.x11("find", title) == dialog:
            for keys in (["windowfocus", "--sync", dialog], ["key", "Return"]):
                check(self.run(["xdotool"] + keys).returncode == 0, "xdotool " + " ".join(keys))

    def pick_in_dialog(self, title, path, seconds, probe, out, field_key):
        def shown():
            if os.path.isfile(out) or probe.poll() is not None:
                probe.log.seek(0)
                result = open(out).read() if os.path.isfile(out) else None
                fail("no dialog %s: the page script ended with %r; probe log: %s"
                     % (title, result, probe.log.read()[-2000:]))
            return self.x11("find", title)

        dialog = wait_for(shown, seconds, "the dialog " + title)
        wait_for(lambda: self.window_info(dialog)["viewable"], 10, "the dialog to show")
        for keys in (["windowfocus", "--sync", dialog], ["key", field_key], ["type", path], ["key", "Return"]):
            check(self.run(["xdotool"] + keys).returncode == 0, "xdotool " + " ".join(keys))
        return dialog

    def devhost(self, lines, data_dir=None):
        text = "".join(json.dumps(line) + "\n" for line in lines)
        done = self.run([self.args.devhost, "--data-dir", data_dir or self.data_dir, "--batch"], stdin=text)
        check(done.returncode == 0, "nuvel-devhost failed: " + done.stderr)
        return [json.loads(line, object_pairs_hook=list) for line in done.stdout.splitlines()]

    def window_shot(self, name, what):
        """A screenshot of the window in the artifacts folder, once painted."""
        # The web view paints a new page a while after it is in place: a blank
        # window has a single colour, and a page still being laid out differs
        # from one capture to the next.
        os.makedirs(self.args.artifacts, exist_ok=True)
        shot = os.path.join(self.args.artifacts, name)
        last = [None]

        def painted():
            self.run(["import", "-window", "root", "-crop", "600x760+0+0", shot])
            # The number of colours and a digest of the pixels.
            colours, digest = (self.run(["identify", "-format", "%k %#", shot]).stdout.split() + ["", ""])[:2]
            previous, last[0] = last[0], digest
            return colours.isdigit() and int(colours) > 16 and digest == previous

        wait_for(painted, 15, "the window to show " + what)
        return shot

    def processes_of(self, binary):
        """Live processes running BINARY with this desktop's HOME."""
        found = []
        marker = ("HOME=" + self.env["HOME"]).encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.path.realpath("/proc/%s/exe" % pid) != os.path.realpath(binary):
                    continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker in f.read().split(b"\0"):
                        found.append(int(pid))
                with open("/proc/%s/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        found.pop()
            except OSError:
                pass
        return found


def file_size_signal_ignored(sig_ign_line):
    """Whether a process ignores SIGXFSZ, from the "SigIgn:" line of its
    /proc status: the mask of its ignored signals, bit N-1 for signal N."""
    return bool(int(sig_ign_line.split()[1], 16) & (1 << (signal.SIGXFSZ - 1)))


def ignores_file_size_signal(pid):
    with open("/proc/%d/status" % pid) as f:
        return file_size_signal_ignored(next(line for line in f if line.startswith("SigIgn:")))


def exit_status(process, seconds):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


UNTIL_JS = """
const until = async (find, what) => {
  for (let i = 0; i < 200; i++) {
    const found = find();
    if (found) return found;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no ' + what);
};
"""


def second_launch(desk):
    done = desk.run([desk.args.nuvel], seconds=20)
    check(done.returncode == 0, "a second launch ended with %d: %s" % (done.returncode, done.stderr))


def test_window(desk):
    # Start-up failures: one report line and status 101.
    no_home = {k: v for k, v in desk.env.items() if k not in ("HOME", "XDG_DATA_HOME")}
    done = subprocess.run([desk.args.nuvel], env=no_home, capture_output=True, text=True, timeout=20)
    check(done.returncode == 101 and done.stderr.startswith("sin carpeta de datos: "),
          "without a data folder: %d %r" % (done.returncode, done.stderr))
    os.makedirs(os.path.dirname(desk.data_dir), exist_ok=True)
    with open(desk.data_dir, "w") as f:
        f.write("a file where the data folder belongs")
    done = desk.run([desk.args.nuvel])
    check(done.returncode == 101 and done.stderr.startswith("no se pudo crear la carpeta de datos: "),
          "with a file as data folder: %d %r" % (done.returncode, done.stderr))
    os.remove(desk.data_dir)

    nuvel = desk.start([desk.args.nuvel])
    window = desk.main_window()
    # Started with the signal at its default (Python gives it back to its children).
    check(ignores_file_size_signal(nuvel.pid), "the program does not ignore SIGXFSZ: a file-size limit would end it")
    wait_for(lambda: os.path.isfile(os.path.join(desk.data_dir, "vuro.db")), 10, "vuro.db")
    # The day's first backup waits for the page, but comes while the program runs.
    backups = os.path.join(desk.data_dir, "respaldos")
    wait_for(lambda: [n for n in os.listdir(backups) if n.endswith("-diario.nuvel_bk")]
             if os.path.isdir(backups) else None, 30, "the daily backup")
    info = desk.window_info(window)
    check((info["width"], info["height"]) == (600, 760), "window opened at %dx%d" % (info["width"], info["height"]))
    check((info["min_width"], info["min_height"]) == (600, 670),
          "minimum size %dx%d" % (info["min_width"], info["min_height"]))

    second_launch(desk)
    check(nuvel.poll() is None, "the first instance ended after a second launch")
    check(desk.processes_of(desk.args.nuvel) == [nuvel.pid], "more than one nuvel process runs")

    desk.x11("close", window)
    status = exit_status(nuvel, 15)
    check(status == 0, "closing the window (no tray setting) ended with %r" % status)


def test_tray(desk):
    answers = desk.devhost([{"cmd": "set_setting", "args": {"key": "escritorio_bandeja_activo", "value": "1"}}])
    check(answers == [[("ok", None)]], "could not store the tray setting: %r" % answers)
    host = desk.start_tray_host()
    nuvel = desk.start([desk.args.nuvel])
    window = desk.main_window()
    icons = desk.wait_for_icon(host)

    seen = desk.close_and_see(window)
    check(seen == "unmapped", "closing with a tray host and the setting \"1\": the window was %s" % seen)
    wait_for(lambda: not desk.window_info(window)["viewable"], 10, "the window to hide")
    time.sleep(1)
    check(nuvel.poll() is None, "closing with the tray setting \"1\" ended the program")

    second_launch(desk)
    wait_for(lambda: desk.window_info(window)["viewable"], 10, "a second launch to bring the window back")
    check(nuvel.poll() is None, "the program ended after a second launch")

    # Read anew at every close: " 1" is not "1".
    answers = desk.devhost([{"cmd": "set_setting", "args": {"key": "escritorio_bandeja_activo", "value": " 1"}}])
    check(answers == [[("ok", None)]], "could not change the tray setting: %r" % answers)
    desk.x11("close", window)
    status = exit_status(nuvel, 15)
    check(status == 0, "closing with the setting \" 1\" ended with %r" % status)

    # The tray menu, chosen the way a tray host would: "Abrir Nuvel" brings the
    # hidden window back, "Salir" ends the program whatever the setting says.
    # Started in a GNOME session, which the window tells the page of.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "escritorio_bandeja_activo", "value": "1"}}])
    probe, result = run_probe(desk, AJUSTES_TRAY_SCRIPT, "tray", {"XDG_CURRENT_DESKTOP": "ubuntu:GNOME"})
    check(result == {"note": None, "answer": {"bandeja": True, "gnome": True}},
          "Ajustes with a tray host: %r" % result)
    with open(os.path.join(desk.root, "tray.json.menu")) as f:
        check(f.read() == "Abrir Nuvel\nSalir\n", "tray menu items")
    window = desk.main_window()
    desk.wait_for_icon(host, icons)
    desk.x11("close", window)
    wait_for(lambda: not desk.window_info(window)["viewable"], 10, "the window to hide")
    probe.send_signal(signal.SIGUSR2)
    wait_for(lambda: desk.window_info(window)["viewable"], 10, '"Abrir Nuvel" to bring the window back')
    probe.send_signal(signal.SIGINT)
    status = exit_status(probe, 15)
    check(status == 0, '"Salir" ended with %r' % status)


# Ajustes' tray section once it has heard from the native side, scrolled into view.
AJUSTES_TRAY_SCRIPT = UNTIL_JS + """
(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
(await until(() => document.querySelector('.atab[data-tab="avanzado"]'), 'the Avanzado tab')).click();
const section = await until(() => document.querySelector('[data-section="bandeja"]'), 'the tray section');
await until(() => section.querySelector('.dtoggle')?.getAttribute('aria-checked') === 'true', 'the stored switch');
// Sent after the screen's own call, so answered after it; the screen takes its answer in a turn.
const answer = await window.__NUVEL_BRIDGE__.invoke('es_gnome', {});
await new Promise((r) => setTimeout(r, 0));
section.scrollIntoView({ block: 'center' });
const note = section.querySelector('[data-note="sin-iconos"]');
return JSON.stringify({ note: note ? note.textContent.trim() : null, answer });
"""


def test_bandeja(desk):
    # The ambient animation off, so the window settles for its shots.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}},
                  {"cmd": "set_setting", "args": {"key": "fondo_animado", "value": "off"}},
                  {"cmd": "set_setting", "args": {"key": "escritorio_bandeja_activo", "value": "1"}}])
    with open(os.path.join(HERE, "..", "..", "ui", "base", "texts", "ajustes", "en.json")) as f:
        note = json.load(f)["bandeja_sin_iconos"]
    gtk_settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini")
    os.makedirs(os.path.dirname(gtk_settings))
    for scheme in ("light", "dark"):
        with open(gtk_settings, "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=%d\n" % (scheme == "dark"))
        probe, result = run_probe(desk, AJUSTES_TRAY_SCRIPT, "bandeja-" + scheme)
        check(result == {"note": note, "answer": {"bandeja": False, "gnome": False}},
              "Ajustes without a tray host: %r" % result)
        desk.window_shot("shell-ajustes-sin-bandeja-%s.png" % scheme, "Ajustes' tray section")
        window = desk.x11("find", "Nuvel")
        if scheme == "light":
            seen = desk.close_and_see(window)
            check(seen == "minimised", "closing with no tray host and the setting \"1\": the window was %s" % seen)
            check(desk.window_info(window)["viewable"] and probe.poll() is None, "the window went or the program ended")

            # A tray host that comes while the program runs: the window hides to it.
            host = desk.start_tray_host()
            desk.wait_for_icon(host)
            seen = desk.close_and_see(window)
            check(seen == "unmapped", "closing once a tray host came: the window was %s" % seen)

            # One that goes while the window is hidden: the window comes back minimised.
            host.terminate()
            host.wait(10)
            wait_for(lambda: desk.window_info(window)["viewable"], 10, "the hidden window to come back")
            check(desk.window_info(window)["iconic"], "the window came back, but not minimised")
            seen = desk.close_and_see(window)
            check(seen == "minimised", "closing once the tray host went: the window was %s" % seen)
            check(probe.poll() is None, "the program ended")
        # "Salir" in the tray menu ends it, as closing no longer does.
        probe.send_signal(signal.SIGINT)
        check(exit_status(probe, 15) == 0, '"Salir" did not end the program')


# The program's own commands: the page must get what the dev host answers.
OWN_CALLS = [
    ["set_setting", {"key": "shell_test", "value": "ñandú \"1\""}],
    ["get_setting", {"key": "shell_test"}],
    ["get_setting", {}],
    ["get_setting", {"key": 7}],
    ["no_such_command", {}],
    ["Get_setting", {"key": "shell_test"}],
    ["set_done", {"id": 1, "done": 1}],
    ["drenar_acciones_widget", {}],
    ["tiene_alarma_exacta", {}],
    ["get_shared_text", {}],
    ["add_task", {"text": "   "}],
]


def run_probe(desk, script, name, env=None):
    out = os.path.join(desk.root, name + ".json")
    with open(os.path.join(desk.root, name + ".js"), "w") as f:
        f.write(script)
    probe = desk.start([desk.args.probe, os.path.join(desk.root, name + ".js"), out], env)
    wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 40, "the page script of " + name)
    if not os.path.isfile(out):
        probe.log.seek(0)
        fail("the probe ended early: %s" % probe.log.read())
    with open(out) as f:
        result = json.load(f)
    check("probe_error" not in result, "the page script failed: %r" % result.get("probe_error"))
    return probe, result


def install_mail_program(desk):
    """A mail program for mailto: addresses in the private desktop, which
    writes its arguments and its mask of ignored signals to the file it answers."""
    seen = os.path.join(desk.root, "mail-program.txt")
    program = os.path.join(desk.root, "mail-program")
    with open(program, "w") as f:
        f.write("#!/bin/sh\n{ echo \"$1\"; grep '^SigIgn:' /proc/$$/status; } > %s.part && mv %s.part %s\n"
                % (seen, seen, seen))
    os.chmod(program, 0o755)
    applications = os.path.join(desk.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "nuvel-test-mail.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Correo\nExec=%s %%u\nMimeType=x-scheme-handler/mailto;\n"
                % program)
    with open(os.path.join(desk.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/mailto=nuvel-test-mail.desktop\n")
    return seen


def test_bridge(desk):
    mail_seen = install_mail_program(desk)
    with open(os.path.join(HERE, "bridge_probe.js")) as f:
        script = f.read()
    forbidden = os.path.join(desk.data_dir, "vuro.db")
    script = script.replace("__OWN_CALLS__", json.dumps(OWN_CALLS)).replace("__FORBIDDEN__", json.dumps(forbidden))
    probe, result = run_probe(desk, script, "bridge")

    expected = desk.devhost([{"cmd": name, "args": args} for name, args in OWN_CALLS],
                            data_dir=os.path.join(desk.root, "devhost-data"))
    for (name, args), page, host in zip(OWN_CALLS, result["own"], expected):
        kind = "ok" if "ok" in page else "err"
        got = [(kind, json.loads(page[kind], object_pairs_hook=list))]
        check(got == host, "%s %s: page got %r, dev host answers %r" % (name, json.dumps(args), got, host))

    plugins = result["plugins"]
    wanted = {
        "set_title": ["err", "Command plugin:window|set_title not allowed by ACL"],
        "fs_remove": ["err", "Command plugin:fs|remove not allowed by ACL"],
        "open_file_url": ["err", "Not allowed to open url file:///etc/passwd"],
        "open_mail": ["ok", None],
        "read_data_file": ["err", "forbidden path: " + forbidden],
        "write_data_file": ["err", "forbidden path: " + forbidden],
        "scope_name": ["err", "plugin:fs|scope-app-index is not available in this version of Nuvel"],
        "permission": ["ok", True],
        "attention": ["ok", None],
        "after_notify": ["ok", None],
    }
    for label, answer in wanted.items():
        check(plugins.get(label) == answer, "%s: got %r, wanted %r" % (label, plugins.get(label), answer))
    check(plugins["notify"][0] in ("ok", "err"), "notify got no answer")
    # The window ignores SIGXFSZ; a program it starts gets the default back.
    check(ignores_file_size_signal(probe.pid), "the window does not ignore SIGXFSZ")
    wait_for(lambda: os.path.isfile(mail_seen), 10, "the mail program")
    with open(mail_seen) as f:
        address, ignored = f.read().splitlines()
    check(address == "mailto:nadie@example.org", "the mail program got %r" % address)
    check(not file_size_signal_ignored(ignored), "the mail program started with SIGXFSZ ignored: " + ignored)

    page = result["page"]
    check(page["handler_hidden"], "the page's own scripts can reach the message handler")
    check(page["frozen"] and page["platform"] == "linux", "bridge object: %r" % page)
    check(page["notification"] == ["granted", "granted"], "Notification: %r" % page["notification"])
    check(page["frame_bridge"] == "undefined", "a frame got the bridge: %r" % page["frame_bridge"])
    check(page["origin_after_navigation"] == "nuvel://app", "the page left its origin: %r" % page)

    window = desk.x11("find", "Nuvel")
    check(desk.window_info(window)["urgent"] == 1, "requesting attention set no urgency hint")
    time.sleep(0.6)
    os.makedirs(desk.args.artifacts, exist_ok=True)
    shot = os.path.join(desk.args.artifacts, "shell-window.png")
    desk.run(["import", "-window", "root", "-crop", "600x760+0+0", shot])
    check(os.path.isfile(shot), "no screenshot")

    # Closing ends the probe normally, so the web view's storage is written out.
    desk.x11("close", window)
    check(exit_status(probe, 15) == 0, "the probe did not end on close")
    probe, stored = run_probe(desk, "return JSON.stringify({stored: localStorage.getItem('nuvel-shell-test')});",
                              "restart")
    check(stored == {"stored": "kept"}, "local storage after a restart: %r" % stored)


DIALOG_SCRIPT = """
const bridge = window.__NUVEL_BRIDGE__;
const result = {};
try {
  result.path = await bridge.plugin('dialog|save', { options: { title: 'Exportar',
    defaultPath: 'nuvel-backup-20261215.json', filters: [{ name: 'JSON', extensions: ['json'] }] } });
  result.write = await bridge.plugin('fs|write_text_file', { path: result.path, contents: '{"tareas": "ñ"}' });
  result.read = await bridge.plugin('fs|read_text_file', { path: result.path });
  result.beside = await bridge.plugin('fs|write_text_file', { path: result.path + '.2', contents: 'x' })
    .then(() => 'written', (e) => e);
} catch (e) {
  result.error = e;
}
return JSON.stringify(result);
"""


def test_dialog(desk):
    picked = os.path.join(desk.root, "picked", "export.json")
    os.makedirs(os.path.dirname(picked))
    out = os.path.join(desk.root, "dialog.json")
    with open(out + ".js", "w") as f:
        f.write(DIALOG_SCRIPT)
    probe = desk.start([desk.args.probe, out + ".js", out])
    desk.save_in_dialog("Exportar", picked, 50, probe, out)
    wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 20, "the page's export")
    with open(out) as f:
        result = json.load(f)
    wanted = {"path": picked, "write": None, "read": '{"tareas": "ñ"}', "beside": "forbidden path: " + picked + ".2"}
    check(result == wanted, "save, write and read back: %r" % result)
    with open(picked, encoding="utf-8") as f:
        check(f.read() == '{"tareas": "ñ"}', "the written file")
    check(not os.path.exists(picked + ".2"), "a path never picked was written")


# Page scripts wait for what the interface shows, at most 10 s each.
FRAME_SCRIPT = UNTIL_JS + """const result = {};
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');
result.frame = ['tema-fondo', 'franja-side', 'slide-viewport', 'composer'].filter((c) => document.querySelector('.' + c));
result.app_bg = getComputedStyle(document.documentElement).getPropertyValue('--app-bg').trim();
// The page's own policy holds on the app's scheme too: nothing loads from elsewhere.
result.outside_image = await new Promise((done) => {
  document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective), { once: true });
  const img = new Image();
  img.onload = () => done('loaded');
  img.src = 'https://host.invalid/x.png';
  setTimeout(() => done('no report'), 5000);
});
(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
(await until(() => document.querySelector('.atab[data-tab="avanzado"]'), 'the Avanzado tab')).click();
const toggle = await until(() => document.querySelector('[data-section="fondo"] .dtoggle'), 'the animation switch');
await until(() => toggle.getAttribute('aria-checked') === 'true', 'the stored setting');
toggle.click();
result.paused = await until(() => document.documentElement.classList.contains('pausa-ambiente'), 'the pause')
  .catch(() => false);
result.composer_on_ajustes = document.querySelector('.composer') !== null;
return JSON.stringify(result);
"""


def test_frame(desk):
    probe, result = run_probe(desk, FRAME_SCRIPT, "frame")
    # The page background of the default story (its own #f4f9ee turned to the
    # hue of its default accent), in the light scheme.
    wanted = {"frame": ["tema-fondo", "franja-side", "slide-viewport", "composer"], "app_bg": "#eef9f0",
              "outside_image": "img-src", "paused": True, "composer_on_ajustes": False}
    check(result == wanted, "frame: got %r, wanted %r" % (result, wanted))
    stored = lambda: desk.devhost([{"cmd": "get_setting", "args": {"key": "fondo_animado"}}]) == [[("ok", "off")]]
    wait_for(stored, 10, "the switched preference in the settings")
    desk.window_shot("shell-ajustes.png", "Ajustes")
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


COMPOSER_SCRIPT = UNTIL_JS + """const type = async (line) => {
  const input = await until(() => document.querySelector('.cap-input'), 'the capture line');
  input.value = line;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.form.requestSubmit();
  await until(() => input.value === '', 'a cleared line after ' + line);
};
const result = {};
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');
result.voice_button = document.querySelector('.cap-voice') !== null;
await type('comprar pan');
await type('!!llamar al banco');
const card = await until(() => document.querySelector('.engine[data-phase="active"]'), 'the active engine');
result.engine_task = card.querySelector('.eng-text').textContent;
card.querySelector('.eng-btn.main').click();
// Without a mission the finished task gives way to the pick list.
await until(() => !document.querySelector('.engine[data-phase="active"]'), 'the engine let go of the task');
const tasks = await window.__NUVEL_BRIDGE__.invoke('list_tasks', {});
result.tasks = tasks.map((t) => [t.text, t.done]).sort();
return JSON.stringify(result);
"""


def test_composer(desk):
    probe, result = run_probe(desk, COMPOSER_SCRIPT, "composer")
    wanted = {"voice_button": False, "engine_task": "llamar al banco",
              "tasks": [["comprar pan", False], ["llamar al banco", True]]}
    check(result == wanted, "composer: got %r, wanted %r" % (result, wanted))
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


DATOS_SCRIPT = """
const until = async (find, what, tries = 200) => {
  for (let i = 0; i < tries; i++) {
    const found = find();
    if (found) return found;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no ' + what);
};
(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
(await until(() => document.querySelector('.atab[data-tab="datos"]'), 'the Datos tab')).click();
(await until(() => document.querySelector('[data-action="exportar"]'), 'the export button')).click();
// The person picks the file in the system's save dialog meanwhile.
const shown = await until(() => document.querySelector('[data-message="respaldo"]'), 'the export message', 800);
const result = { message: shown.textContent.trim(), error: document.querySelector('.ajustes-panel .error')?.textContent ?? null };
// The same file comes back in through the system's open dialog.
document.querySelector('[data-action="importar"]').click();
(await until(() => document.querySelector('[data-modo="fusionar"]'), 'the Merge / Replace question', 800)).click();
const merged = await until(() => {
  const line = document.querySelector('[data-message="respaldo"]');
  return line && line.textContent.startsWith('Merged') ? line : null;
}, 'the merge message', 800);
result.merged = merged.textContent.trim();
return JSON.stringify(result);
"""


def test_datos(desk):
    picked = os.path.join(desk.root, "picked", "copia.json")
    os.makedirs(os.path.dirname(picked))
    out = os.path.join(desk.root, "datos.json")
    with open(out + ".js", "w") as f:
        f.write(DATOS_SCRIPT)
    # The texts looked for below are the English ones.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}}])
    probe = desk.start([desk.args.probe, out + ".js", out])
    desk.save_in_dialog("Export\u2026", picked, 50, probe, out)
    desk.open_in_dialog("Import\u2026", picked, 50, probe, out)
    wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 30, "the page's export and import")
    with open(out) as f:
        result = json.load(f)
    check(result == {"message": "Backup saved to the chosen file.", "error": None,
                     "merged": "Merged from your other device: no changes."}, "the export and import: %r" % result)
    with open(picked, encoding="utf-8") as f:
        document = json.load(f)
    check(isinstance(document, dict) and document, "the exported file is no backup document")
    desk.window_shot("shell-datos.png", "the Datos tab")

RESTORE_BACKUP = "nuvel-respaldo-20991231-235959-diario.nuvel_bk"
# Before the reload: the restore from the Datos tab's automatic backups.
RESTORE_SCRIPT = UNTIL_JS + """(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
(await until(() => document.querySelector('.atab[data-tab="datos"]'), 'the Datos tab')).click();
(await until(() => document.querySelector('[data-subtab="auto"]'), 'the automatic backups')).click();
(await until(() => document.querySelector('li[data-archivo="%s"] button'), 'the backup')).click();
(await until(() => document.querySelector('[data-dialog="restaurar"] .yes'), 'the question')).click();
const line = await until(() => document.querySelector('[data-message="respaldo"]'), 'the result');
return JSON.stringify({ told: line.textContent.trim() });
""" % RESTORE_BACKUP
# Runs before the page's scripts at every load; after the reload it reads
# what the page shows and leaves it in a setting, the one way out of a page
# whose first script the reload has ended.
RESTORE_WATCH = """(() => {
  const nav = performance.getEntriesByType('navigation')[0];
  if (!(nav ? nav.type === 'reload' : performance.navigation.type === 1)) return;
  const until = async (find, what) => {
    for (let i = 0; i < 600; i++) {
      const found = find();
      if (found) return found;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('no ' + what);
  };
  addEventListener('DOMContentLoaded', async () => {
    const seen = { dark: matchMedia('(prefers-color-scheme: dark)').matches };
    try {
      const line = await until(() => document.querySelector('[data-message="respaldo"]'), 'the result');
      seen.tab = document.querySelector('.atab[aria-selected="true"]')?.dataset.tab ?? null;
      seen.subtab = document.querySelector('[data-subtab][aria-selected="true"]')?.dataset.subtab ?? null;
      seen.told = line.textContent.trim();
      const probe = document.createElement('span');
      probe.style.color = 'var(--tema-aviso)';
      line.append(probe);
      seen.warning_colour = getComputedStyle(line).color === getComputedStyle(probe).color;
      probe.remove();
      document.querySelector('[data-subtab="manual"]').click();
      seen.last = (await until(() => document.querySelector('[data-line="ultimo-sync"]'), 'the last sync')).textContent.trim();
      await until(() => document.querySelector('[data-message="respaldo"]'), 'the result beside it');
    } catch (e) {
      seen.error = String(e);
    }
    await window.__NUVEL_BRIDGE__.invoke('set_setting', { key: 'prueba_tras_recarga', value: JSON.stringify(seen) });
  });
})();
"""
LATER_START_SCRIPT = UNTIL_JS + """(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
const tab = await until(() => document.querySelector('.atab[aria-selected="true"]'), 'a tab');
return JSON.stringify({ tab: tab.dataset.tab, result: document.querySelector('[data-message="respaldo"]') !== null });
"""


def read_setting_now(desk, key):
    """A setting as the running program has stored it, or None."""
    try:
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(desk.data_dir, "vuro.db"), uri=True, timeout=5)
        try:
            row = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
        finally:
            db.close()
    except sqlite3.Error:
        return None
    return row[0] if row else None


def test_restaurar(desk):
    # The restore brings back the backup's settings: the story's ambient
    # animation stays off, so the window settles for its shot.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}},
                  {"cmd": "set_setting", "args": {"key": "fondo_animado", "value": "off"}},
                  {"cmd": "add_task", "args": {"text": "Restaurada"}}])
    [[(kind, text)]] = desk.devhost([{"cmd": "export_data", "args": {"password": None}}])
    check(kind == "ok", "no export: %r" % text)
    document = json.loads(text)
    # A row that its columns cannot hold, as an older or a careless writer leaves it.
    document["tasks"].append({"uuid": "mal", "text": "Mal guardada", "done": "yes",
                              "updated_at": "2026-01-05 10:00:00"})
    backups = os.path.join(desk.data_dir, "respaldos")
    os.makedirs(backups, exist_ok=True)
    with open(os.path.join(backups, RESTORE_BACKUP), "w", encoding="utf-8") as f:
        json.dump(document, f)
    watch = os.path.join(desk.root, "restaurar-watch.js")
    with open(watch, "w") as f:
        f.write(RESTORE_WATCH)
    told = "Restored: 1 task. 1 item couldn't be read and was left out; everything else came through."
    gtk_settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini")
    os.makedirs(os.path.dirname(gtk_settings))
    for scheme in ("light", "dark"):
        with open(gtk_settings, "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=%d\n" % (scheme == "dark"))
        out = os.path.join(desk.root, "restaurar-%s.json" % scheme)
        with open(out + ".js", "w") as f:
            f.write(RESTORE_SCRIPT)
        probe = desk.start([desk.args.probe, out + ".js", out, watch])
        wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 40, "the restore from the page")
        check(os.path.isfile(out), "the probe ended early")
        with open(out) as f:
            before = json.load(f)
        check(before == {"told": told + " Reloading\u2026"}, "%s: before the reload: %r" % (scheme, before))

        def seen_now():
            value = read_setting_now(desk, "prueba_tras_recarga")
            seen = json.loads(value) if value else None
            return seen if seen and seen.get("dark") == (scheme == "dark") else None

        seen = wait_for(seen_now, 40, "the page after its reload")
        wanted = {"dark": scheme == "dark", "tab": "datos", "subtab": "auto", "told": told, "warning_colour": True,
                  "last": None}
        check((seen.get("last") or "").endswith(" \u2014 1 task, 1 item left out"), "%s: the last-sync line: %r"
              % (scheme, seen))
        seen["last"] = None
        check(seen == wanted, "%s: after the reload: got %r, wanted %r" % (scheme, seen, wanted))
        desk.window_shot("shell-restaurado-%s.png" % scheme, "the restore's result after the reload")
        desk.x11("close", desk.x11("find", "Nuvel"))
        check(exit_status(probe, 15) == 0, "the probe did not end on close")
    probe, later = run_probe(desk, LATER_START_SCRIPT, "restaurar-despues")
    check(later == {"tab": "general", "result": False}, "the next start: %r" % later)
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


SYNC_SCRIPT = UNTIL_JS + """(await until(() => document.querySelector('nav a[data-screen="ajustes"]'), 'the Ajustes link')).click();
(await until(() => document.querySelector('.atab[data-tab="datos"]'), 'the Datos tab')).click();
await until(() => document.querySelector('.webdav-view[data-view="formulario"]'), 'the WebDAV form');
const host = document.querySelector('[data-host="sync-methods"]');
host.scrollIntoView({ block: 'center' });
return JSON.stringify({
  tabs: [...host.querySelectorAll('[data-method]')].map((b) => [b.dataset.method, b.textContent.trim(), b.getAttribute('aria-selected')]),
  inert: host.inert,
  hint: document.querySelector('[data-hint="requiere-password"]')?.textContent.trim() ?? null
});
"""


def test_sync(desk):
    # No keychain runs here, so no encryption password can be stored.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}}])
    probe, result = run_probe(desk, SYNC_SCRIPT, "sync")
    wanted = {"tabs": [["webdav", "Your own server", "true"], ["carpeta", "Shared folder", "false"],
                       ["servidor-local", "This computer", "false"]],
              "inert": True, "hint": "Set an encryption password first, above."}
    check(result == wanted, "sync: got %r, wanted %r" % (result, wanted))
    desk.window_shot("shell-sync.png", "the sync section")
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


PLANNING_SCRIPT = UNTIL_JS + """const bridge = window.__NUVEL_BRIDGE__;
const go = async (screen) => {
  (await until(() => document.querySelector('nav a[data-screen="' + screen + '"]'), 'the link to ' + screen)).click();
  await until(() => document.querySelector('main[data-screen="' + screen + '"]'), screen);
};
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');
await bridge.invoke('add_task', { text: 'lavar el coche', ambito: null });
await go('tareas');
const row = await until(() => [...document.querySelectorAll('li.task')].find((li) => li.textContent.includes('lavar el coche')), 'the task row');
row.querySelector('.task-btn').click();
(await until(() => document.querySelector('li.menu [data-action="done"]'), 'the task menu')).click();
await until(() => !row.isConnected, 'the finished task to leave the list');
await go('rutinas');
const input = await until(() => document.querySelector('.cap-input'), 'the capture line');
input.value = 'Cita con Ana';
input.dispatchEvent(new Event('input', { bubbles: true }));
input.form.requestSubmit();
(await until(() => document.querySelector('[data-action="add-event"]'), 'the event form')).click();
await until(() => document.querySelector('li.row') && document.querySelector('li.row').textContent.includes('Cita con Ana'), 'the new event');
await go('registro');
const entry = await until(() => document.querySelector('li.entry[data-kind="task"]'), 'the diary entry');
const result = { diary: entry.querySelector('.title').textContent };
result.tasks = (await bridge.invoke('list_tasks', {})).map((t) => [t.text, t.done]);
result.routines = (await bridge.invoke('list_routines', {})).map((r) => r.nombre);
return JSON.stringify(result);
"""


def test_planning(desk):
    probe, result = run_probe(desk, PLANNING_SCRIPT, "planning")
    wanted = {"diary": "lavar el coche", "tasks": [["lavar el coche", True]], "routines": ["Cita con Ana"]}
    check(result == wanted, "planning: got %r, wanted %r" % (result, wanted))
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


# The import is sent first and es_gnome right after it, on the same channel:
# answered by a window thread that ran the import itself, es_gnome would come
# second. The page waits for its own start-up first, so that start-up's work
# does not stand in for the import's.
IMPORT_SCRIPT = UNTIL_JS + """const bridge = window.__NUVEL_BRIDGE__;
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');
let ticks = 0;
const timer = setInterval(() => { ticks += 1; }, 20);
const order = [];
const importing = bridge.invoke('import_data', { json: __DOCUMENT__, password: __PASSWORD__, modo: 'reemplazar' })
  .then((summary) => { order.push('import_data'); return summary; });
const ticksAtStart = ticks;
const began = performance.now();
await bridge.invoke('es_gnome', {}).then(() => order.push('es_gnome'));
const summary = await importing;
clearInterval(timer);
return JSON.stringify({ tareas: summary.tareas, order, ticks_during_import: ticks - ticksAtStart, ms: performance.now() - began });
"""
IMPORT_TASKS = 2000


def test_import(desk):
    # A large sealed document, made by the dev host from a plain one.
    password = "clave de prueba"
    tasks = [{"uuid": "u-%d" % i, "text": "tarea %d" % i, "updated_at": "2026-01-01 00:00:00"}
             for i in range(IMPORT_TASKS)]
    plain = json.dumps({"app": "Nuvel", "version": 3, "tasks": tasks, "settings": []})
    made = desk.devhost([{"cmd": "import_data", "args": {"json": plain, "modo": "reemplazar"}},
                         {"cmd": "export_data", "args": {"password": password}}],
                        data_dir=os.path.join(desk.root, "devhost-data"))
    check(made[0][0][0] == "ok" and made[1][0][0] == "ok", "the dev host made no sealed document: %r" % made[:1])
    script = IMPORT_SCRIPT.replace("__DOCUMENT__", json.dumps(made[1][0][1])).replace(
        "__PASSWORD__", json.dumps(password))
    probe, result = run_probe(desk, script, "import")
    check(result["tareas"] == IMPORT_TASKS, "import: %r" % result)
    check(result["order"] == ["es_gnome", "import_data"], "another command waited for the import: %r" % result)
    # A call over before the 20 ms timer came due proves nothing either way.
    check(result["ticks_during_import"] >= 1 or result["ms"] < 100, "the page timer stopped during the import: %r" % result)
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


# As the import's check: sent first, the sync must answer after es_gnome.
# The FIFO sorts before the other device's file, so it is met first.
CARPETA_SCRIPT = UNTIL_JS + """const bridge = window.__NUVEL_BRIDGE__;
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');
let ticks = 0;
const timer = setInterval(() => { ticks += 1; }, 20);
const order = [];
const syncing = bridge.invoke('sincronizar_carpeta', { carpeta: __FOLDER__, password: '', automatico: false })
  .then((summary) => { order.push('sincronizar_carpeta'); return summary; });
const ticksAtStart = ticks;
const began = performance.now();
await bridge.invoke('es_gnome', {}).then(() => order.push('es_gnome'));
const summary = await syncing;
clearInterval(timer);
return JSON.stringify({ tareas: summary.tareas, order, ticks_during_sync: ticks - ticksAtStart, ms: performance.now() - began });
"""


def test_carpeta(desk):
    folder = os.path.join(desk.root, "compartida")
    os.makedirs(folder)
    tasks = [{"uuid": "u-%d" % i, "text": "tarea %d" % i, "updated_at": "2026-01-01 00:00:00"}
             for i in range(IMPORT_TASKS)]
    plain = json.dumps({"app": "Nuvel", "version": 3, "tasks": tasks, "settings": []})
    made = desk.devhost([{"cmd": "import_data", "args": {"json": plain, "modo": "reemplazar"}},
                         {"cmd": "export_data", "args": {}}],
                        data_dir=os.path.join(desk.root, "devhost-data"))
    check(made[0][0][0] == "ok" and made[1][0][0] == "ok", "the dev host made no export: %r" % made[:1])
    with open(os.path.join(folder, "nuvel-sync-otro.nuvel_bk"), "w") as f:
        f.write(made[1][0][1])
    os.mkfifo(os.path.join(folder, "nuvel-sync-fifo.nuvel_bk"))
    probe, result = run_probe(desk, CARPETA_SCRIPT.replace("__FOLDER__", json.dumps(folder)), "carpeta")
    check(result["tareas"] == IMPORT_TASKS, "carpeta: %r" % result)
    check(result["order"] == ["es_gnome", "sincronizar_carpeta"], "another command waited for the sync: %r" % result)
    check(result["ticks_during_sync"] >= 1 or result["ms"] < 100, "the page timer stopped during the sync: %r" % result)
    desk.x11("close", desk.x11("find", "Nuvel"))
    check(exit_status(probe, 15) == 0, "the probe did not end on close")


INICIO_SCRIPT = UNTIL_JS + """const card = await until(() => document.querySelector('main[data-screen="vuro"] section.vuro .vuro-text'), 'the mission card');
await until(() => document.querySelector('.engine'), 'the task engine');
const journey = await until(() => document.querySelector('main .viaje-card[data-recorridos="1"] .vc-nombre'), 'the journey card');
await until(() => document.querySelector('.escena.visible [data-pieza]'), 'the scene');
return JSON.stringify({
  mission: card.textContent,
  journey: journey.textContent.trim() !== '',
  scene: document.querySelectorAll('.escena [data-personaje]').length > 0,
  dark: document.documentElement.classList.contains('oscuro')
});
"""

# The journey's own test story with its small trail scene, shaped like the
# default one and under its id, as the text of a story file.
JOURNEY_STORY = os.path.join(HERE, "..", "..", "ui", "tests", "browser", "scene-story.mjs")


def install_journey_story(desk):
    made = subprocess.run(["node", JOURNEY_STORY], capture_output=True, text=True, timeout=30)
    check(made.returncode == 0, "no journey story: " + made.stderr)
    [[(kind, answer)]] = desk.devhost([{"cmd": "set_setting",
                                        "args": {"key": "temas_externos", "value": json.dumps([made.stdout])}}])
    check(kind == "ok", "the journey story was not stored: %r" % answer)


def test_inicio(desk):
    """Inicio with a mission, the journey card and the story scene in the real window, in the light and the dark scheme."""
    # The story's weather would keep the window changing; its layers stand
    # still with the ambient animation off, so the window settles for its shot.
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}},
                  {"cmd": "set_setting", "args": {"key": "fondo_animado", "value": "off"}}])
    install_journey_story(desk)
    [[(kind, task)]] = desk.devhost([{"cmd": "add_task", "args": {"text": "Preparar la charla del jueves"}}])
    check(kind == "ok", "no task: %r" % task)
    desk.devhost([{"cmd": "set_vuro", "args": {"id": dict(task)["id"]}},
                  {"cmd": "add_task", "args": {"text": "Llamar a Ana"}}])
    # The web view follows GTK's dark preference for prefers-color-scheme.
    gtk_settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini")
    os.makedirs(os.path.dirname(gtk_settings))
    for scheme in ("light", "dark"):
        with open(gtk_settings, "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=%d\n" % (scheme == "dark"))
        probe, result = run_probe(desk, INICIO_SCRIPT, "inicio-" + scheme)
        wanted = {"mission": "Preparar la charla del jueves", "journey": True, "scene": True,
                  "dark": scheme == "dark"}
        check(result == wanted, "Inicio in %s: got %r, wanted %r" % (scheme, result, wanted))
        desk.window_shot("shell-inicio-%s.png" % scheme, "Inicio")
        desk.x11("close", desk.x11("find", "Nuvel"))
        check(exit_status(probe, 15) == 0, "the probe did not end on close")


START_WATCH = os.path.join(HERE, "first_frames.js")
# The watch ends a second after the content stands, within a minute.
START_SCRIPT = """for (let i = 0; i < 1300 && !window.__firstFrames?.done; i++) await new Promise((r) => setTimeout(r, 50));
const watch = window.__firstFrames;
if (!watch?.done) throw new Error('no end of the first seconds');
return JSON.stringify(watch);
"""
# Blocks on screen may move this much in the first seconds, at most.
MOST_SHIFT = 0.05


def test_start(desk):
    """The mission and the default story's journey card come in without moving what is already drawn,
    at the first start and at the next one, which finds the card's height kept from the first."""
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}}])
    [[(kind, task)]] = desk.devhost([{"cmd": "add_task", "args": {"text": "Preparar la charla del jueves"}}])
    check(kind == "ok", "no task: %r" % task)
    desk.devhost([{"cmd": "set_vuro", "args": {"id": dict(task)["id"]}},
                  {"cmd": "add_task", "args": {"text": "Llamar a Ana"}}])
    with open(os.path.join(desk.root, "start.js"), "w") as f:
        f.write(START_SCRIPT)
    for start in ("first", "next"):
        out = os.path.join(desk.root, "start-%s.json" % start)
        launched = time.time()
        probe = desk.start([desk.args.probe, os.path.join(desk.root, "start.js"), out, START_WATCH])
        wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 100, "Inicio's first seconds")
        check(os.path.isfile(out), "the probe ended early")
        with open(out) as f:
            watch = json.load(f)
        check("probe_error" not in watch, "the page script failed: %r" % watch.get("probe_error"))
        check(watch["contentMs"] is not None, "Inicio showed no mission within 60 s")
        shown = watch["timeOrigin"] + watch["contentMs"] - launched * 1e3
        print("%s start: first frame with the mission %.0f ms after launch (%.0f ms into the page), layout shift "
              "%.3f in the first seconds" % (start, shown, watch["contentMs"], watch["shift"]))
        check(watch["shift"] <= MOST_SHIFT, "%s start: the first seconds moved blocks on screen by %.3f: %r; "
              "the page's calls: %r" % (start, watch["shift"], watch["moves"], watch["calls"]))
        desk.x11("close", desk.x11("find", "Nuvel"))
        check(exit_status(probe, 15) == 0, "the probe did not end on close")


GROUNDS_WATCH = os.path.join(HERE, "..", "..", "ui", "tests", "browser", "first-grounds.js")
GROUNDS_SCRIPT = UNTIL_JS + """const watch = await until(() => window.__firstGrounds?.done && window.__firstGrounds, 'the first frames');
return JSON.stringify(watch.frames);
"""


def test_scheme(desk):
    """Every frame from the window's first paints the page in the system's scheme,
    with the default story and, in the dark, with another whose ground has another hue."""
    gtk_settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini")
    os.makedirs(os.path.dirname(gtk_settings))
    with open(os.path.join(desk.root, "grounds.js"), "w") as f:
        f.write(GROUNDS_SCRIPT)
    for story, scheme in (("montana", "light"), ("montana", "dark"), ("jardin_zen", "dark")):
        desk.devhost([{"cmd": "set_setting", "args": {"key": "tema", "value": story}}])
        with open(gtk_settings, "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=%d\n" % (scheme == "dark"))
        out = os.path.join(desk.root, "grounds-%s-%s.json" % (story, scheme))
        probe = desk.start([desk.args.probe, os.path.join(desk.root, "grounds.js"), out, GROUNDS_WATCH])
        wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 40, "the window's first frames")
        check(os.path.isfile(out), "the probe ended early")
        with open(out) as f:
            frames = json.load(f)
        check(isinstance(frames, list) and frames, "the page script failed: %r" % frames)
        print("%s in a %s system: %d frames from %d ms into the page, the first on %s"
              % (story, scheme, len(frames), frames[0]["at"], frames[0]["ground"]))
        off = [f for f in frames if f["shade"] != scheme or f["darkClass"] != (scheme == "dark")]
        check(not off, "%s in a %s system: %d of %d frames in another scheme: %r"
              % (story, scheme, len(off), len(frames), off))
        desk.x11("close", desk.x11("find", "Nuvel"))
        check(exit_status(probe, 15) == 0, "the probe did not end on close")


# Each view of the controls' test is held until the test has taken its shot:
# the page stores where the view's controls are, the test stores the view's
# name back once its shot is taken. KEYS are pressed in the window before the
# shot, as a keyboard user would.
CONTROLS_SCRIPT = UNTIL_JS + """const bridge = window.__NUVEL_BRIDGE__;
const go = async (screen) => {
  (await until(() => document.querySelector('nav a[data-screen="' + screen + '"]'), 'the link to ' + screen)).click();
  await until(() => document.querySelector('main[data-screen="' + screen + '"]'), screen);
};
const tab = async (id) => (await until(() => document.querySelector('.atab[data-tab="' + id + '"]'), 'the tab ' + id)).click();
const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
const show = async (view, controls, keys = []) => {
  const boxes = Object.fromEntries(Object.entries(controls).map(([name, el]) => [name, box(el)]));
  await bridge.invoke('set_setting', { key: 'prueba_vista', value: JSON.stringify({ view, boxes, keys }) });
  for (let i = 0; i < 1200; i++) {
    if ((await bridge.invoke('get_setting', { key: 'prueba_vista_hecha' })) === view) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no shot of ' + view);
};
// A date or time field takes the focus in one of its parts, inside the field.
const focused = {};
const press = async (view, before, target, controls, key = 'Tab') => {
  before.focus();
  await show(view, controls, [key]);
  focused[view] = document.activeElement === target && target.matches(target.matches('[type="date"], [type="time"]') ? ':focus-within' : ':focus-visible');
};
await until(() => document.querySelector('main[data-screen="vuro"]'), 'Inicio');

await go('ajustes');
await tab('avanzado');
const lists = await until(() => document.querySelectorAll('.lang-sel').length === 2 && document.querySelectorAll('.lang-sel'), 'the lists');
const slider = document.querySelector('[data-section="proteccion"] input[type="range"]');
slider.scrollIntoView({ block: 'center' });
await show('avanzado', { idioma: lists[0], posponer: lists[1], slider });

await tab('notificaciones');
const times = await until(() => document.querySelectorAll('.daily-row input[type="time"]:disabled').length && document.querySelectorAll('.daily-row input[type="time"]:disabled'), 'the times that are off');
await show('avisos', { hora: times[0], interruptor: document.querySelector('[data-section="daily"] .dtoggle') });

await tab('general');
(await until(() => document.querySelector('[data-action="add-horario"]'), 'the new schedule button')).click();
const name = await until(() => document.querySelector('.heditor .hname'), 'the schedule name');
const weekend = document.querySelector('.hday.off input[type="time"]');
weekend.scrollIntoView({ block: 'center' });
await show('horario', { nombre: name, finde: weekend });

await go('rutinas');
const toggle = await until(() => document.querySelector('li.row[data-routine] .dtoggle'), "the routine's switch");
await press('foco-interruptor', toggle.closest('li.row').querySelector('.row-btn'), toggle, { interruptor: toggle });
(await until(() => document.querySelector('li.row[data-routine] .row-btn'), 'the event')).click();
(await until(() => document.querySelector('li.menu [data-action="edit"]'), 'the edit button')).click();
const form = await until(() => document.querySelector('li.edit form'), 'the edit form');
const repeats = form.querySelector('select');
const check = form.querySelector('input[type="checkbox"]');
const save = form.querySelector('button[type="submit"]');
await show('evento', { repite: repeats, casilla: check, sub: document.querySelector('main p.sub') });
await press('foco-casilla', form.querySelector('input.count'), check, { casilla: check });
await press('foco-guardar', form.querySelector('input[aria-labelledby="ev-edit-min-antes"]'), save, { guardar: save });
const date = form.querySelector('input[type="date"]');
const time = form.querySelector('input[type="time"]');
await press('foco-fecha', check, date, { fecha: date });
await press('foco-hora', form.querySelector('input[aria-labelledby="ev-edit-min-antes"]'), time, { hora: time }, 'shift+Tab');

await go('registro');
(await until(() => document.querySelector('.rtab-chip'), 'the search button')).click();
const query = await until(() => document.querySelector('.search input[type="search"]'), 'the search field');
(await until(() => document.querySelector('.search .chip[aria-label]'), 'the dates button')).click();
const dates = await until(() => document.querySelectorAll('.dates input[type="date"]').length === 2 && document.querySelectorAll('.dates input[type="date"]'), 'the dates');
document.activeElement?.blur();
await show('cronica', { buscar: query, desde: dates[0], hasta: dates[1], vacio: document.querySelector('main p.empty') });
return JSON.stringify({ focused, dark: document.documentElement.classList.contains('oscuro') });
"""

# What each view's shot is measured for: the control, how, and the least
# contrast it must reach against what surrounds it (4.5:1 for text, 3:1 for a
# control's ring, boundary, edge or track). Eventos' line under its title and
# Crónica's empty list lie on the page's own ground, as do Crónica's fields.
CONTROL_CHECKS = {
    "avanzado": [("idioma", "text", 4.5), ("posponer", "text", 4.5), ("slider", "track-filled", 3),
                 ("slider", "track-empty", 3)],
    "avisos": [("hora", "text", 4.5), ("interruptor", "boundary", 3)],
    "horario": [("nombre", "text", 4.5), ("finde", "text", 4.5)],
    "foco-interruptor": [("interruptor", "ring", 3)],
    "evento": [("repite", "text", 4.5), ("casilla", "boundary", 3), ("sub", "text", 4.5)],
    "foco-casilla": [("casilla", "ring", 3)],
    "foco-guardar": [("guardar", "ring", 3)],
    "foco-fecha": [("fecha", "ring", 3)],
    "foco-hora": [("hora", "ring", 3)],
    "cronica": [("buscar", "text", 4.5), ("buscar", "edge", 3), ("desde", "blank", None), ("desde", "edge", 3),
                ("hasta", "blank", None), ("hasta", "edge", 3), ("vacio", "text", 4.5)],
}


def shot_pixels(shot, x, y, w, h):
    """The colours of a rectangle of SHOT, as (r, g, b) tuples, row by row."""
    x, y, w, h = (int(round(v)) for v in (x, y, w, h))
    done = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (max(w, 1), max(h, 1), x, y), "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, timeout=20)
    check(done.returncode == 0, "could not read %s: %s" % (shot, done.stderr))
    raw = done.stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def luminance(colour):
    channels = [c / 255 for c in colour]
    r, g, b = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """WCAG's contrast of two colours."""
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def standing_out(pixels, ground_pixels):
    """The ground (the commonest colour of GROUND_PIXELS), the colour among
    PIXELS that stands out from it most, and their contrast."""
    ground = max(set(ground_pixels), key=ground_pixels.count)
    colour = max(pixels, key=lambda c: contrast(c, ground))
    return ground, colour, contrast(colour, ground)


def measure_control(shot, rect, how):
    """The ground, the colour and their contrast of what HOW measures of the
    control at RECT (left, top, width, height in the window):
    text          the text in the field (its left two thirds, clear of a list's
                  arrow) against the field's ground;
    blank         the same, for a field that should show nothing;
    boundary      the control's edge against the ground around it;
    edge          a field's edge or fill, in its top and bottom rows clear of its
                  rounded corners, against the ground around it;
    ring          the focus ring, in the bands above and below the control,
                  against the ground there;
    track-filled, track-empty  a slider's track near its start and its end
                  against the card around it."""
    x, y, w, h = rect
    if how in ("text", "blank"):
        inner = shot_pixels(shot, x + 5, y + 5, (w - 10) * 2 / 3, h - 10)
        return standing_out(inner, inner)
    if how in ("boundary", "edge"):
        around = shot_pixels(shot, x, y - 6, w, 3) + shot_pixels(shot, x, y + h + 3, w, 3)
        if how == "edge":
            rows = shot_pixels(shot, x + 12, y - 1, w - 24, 3) + shot_pixels(shot, x + 12, y + h - 2, w - 24, 3)
            return standing_out(rows, around)
        return standing_out(shot_pixels(shot, x, y, w, h), around)
    if how == "ring":
        bands = shot_pixels(shot, x, y - 7, w, 6) + shot_pixels(shot, x, y + h + 1, w, 6)
        return standing_out(bands, bands)
    at = x + 6 if how == "track-filled" else x + w - 18
    column = shot_pixels(shot, at, y - 4, 12, h + 8)
    return standing_out(column, column)


def stored_view(desk):
    done = desk.run([desk.args.devhost, "--data-dir", desk.data_dir, "--batch"],
                    stdin=json.dumps({"cmd": "get_setting", "args": {"key": "prueba_vista"}}) + "\n")
    # A read that meets the window's own write is tried again at the next poll.
    try:
        value = json.loads(done.stdout).get("ok")
        return json.loads(value) if value else None
    except (ValueError, AttributeError):
        return None


def test_controls(desk):
    """The form controls the window's web view draws (drop-down lists, the focus ring, a checkbox, a
    switch, a slider, placeholders, time fields that are off, empty dates) in the page's own colours,
    readable in the light and the dark scheme, and the ring of each control the Tab key reaches, a
    routine's switch and the parts of a date and a time field included: each measured in the window's
    pixels against what surrounds it."""
    desk.devhost([{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "en"}},
                  {"cmd": "set_setting", "args": {"key": "fondo_animado", "value": "off"}},
                  {"cmd": "add_routine", "args": {"nombre": "Regar", "hora": "09:00", "dias": "1111111",
                                                  "avisoMinAntes": 10, "fecha": time.strftime("%Y-%m-%d"),
                                                  "cadaMeses": 0, "cadaDias": 3, "soloHabiles": False,
                                                  "ambito": None}},
                  {"cmd": "add_routine", "args": {"nombre": "Tomar agua", "hora": "23:59", "dias": "1111111",
                                                  "avisoMinAntes": 10, "fecha": "", "cadaMeses": 0, "cadaDias": 0,
                                                  "soloHabiles": False, "ambito": None}}])
    gtk_settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini")
    os.makedirs(os.path.dirname(gtk_settings))
    script = os.path.join(desk.root, "controls.js")
    with open(script, "w") as f:
        f.write(CONTROLS_SCRIPT)
    faults = []
    for scheme in ("light", "dark"):
        with open(gtk_settings, "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=%d\n" % (scheme == "dark"))
        out = os.path.join(desk.root, "controls-%s.json" % scheme)
        probe = desk.start([desk.args.probe, script, out])
        for view, checks in CONTROL_CHECKS.items():
            def shown():
                if probe.poll() is not None or os.path.isfile(out):
                    probe.log.seek(0)
                    fail("the page script ended before %s: %s %s" % (
                        view, open(out).read() if os.path.isfile(out) else "", probe.log.read()[-2000:]))
                stored = stored_view(desk)
                return stored if stored and stored["view"] == view else None
            stored = wait_for(shown, 60, "the view " + view)
            for key in stored["keys"]:
                window = desk.x11("find", "Nuvel")
                for keys in (["windowfocus", "--sync", window], ["key", key]):
                    check(desk.run(["xdotool"] + keys).returncode == 0, "xdotool " + " ".join(keys))
            shot = desk.window_shot("shell-controls-%s-%s.png" % (view, scheme), view)
            for name, how, least in checks:
                ground, colour, seen = measure_control(shot, stored["boxes"][name], how)
                print("%s %s %s %s: #%02x%02x%02x on #%02x%02x%02x, %.2f:1" % ((scheme, view, name, how) + colour
                                                                               + ground + (seen,)))
                if least is not None and seen < least:
                    faults.append("%s, %s: %s (%s) stands out by %.2f:1, under %g:1"
                                  % (scheme, view, name, how, seen, least))
                if least is None and seen >= 1.5:
                    faults.append("%s, %s: the empty %s shows something at %.2f:1" % (scheme, view, name, seen))
            desk.devhost([{"cmd": "set_setting", "args": {"key": "prueba_vista_hecha", "value": view}}])
        wait_for(lambda: os.path.isfile(out) or probe.poll() is not None, 30, "the end of the page script")
        check(os.path.isfile(out), "the probe ended early")
        with open(out) as f:
            result = json.load(f)
        check("probe_error" not in result, "the page script failed: %r" % result.get("probe_error"))
        focused = {view: True for view in CONTROL_CHECKS if view.startswith("foco-")}
        check(result == {"focused": focused, "dark": scheme == "dark"},
              "%s: the Tab key's focus or the scheme: %r" % (scheme, result))
        desk.x11("close", desk.x11("find", "Nuvel"))
        check(exit_status(probe, 15) == 0, "the probe did not end on close")
    check(not faults, "controls that do not read:\n  " + "\n  ".join(faults))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("test", choices=["window", "tray", "bandeja", "bridge", "dialog", "frame", "composer", "datos",
                                         "planning", "import", "carpeta", "restaurar", "sync", "inicio", "start",
                                         "scheme", "controls"])
    for option in ("nuvel", "probe", "x11", "watcher", "devhost", "artifacts"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--deadline", type=int, default=75)
    args = parser.parse_args()

    def out_of_time(signum, frame):
        raise DeadlinePassed()

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(args.deadline)
    tests = {"window": test_window, "tray": test_tray, "bandeja": test_bandeja, "bridge": test_bridge,
             "dialog": test_dialog,
             "frame": test_frame, "composer": test_composer, "datos": test_datos,
             "planning": test_planning, "import": test_import, "carpeta": test_carpeta,
             "restaurar": test_restaurar, "sync": test_sync,
             "inicio": test_inicio, "start": test_start, "scheme": test_scheme, "controls": test_controls}
    try:
        with Desktop(args) as desk:
            tests[args.test](desk)
    except DeadlinePassed:
        fail("%s did not finish within %d s" % (args.test, args.deadline))
    finally:
        signal.alarm(0)
    print("ok: " + args.test)


if __name__ == "__main__":
    main()
