"""A throwaway Secret Service: a private session bus and an unlocked
gnome-keyring, with HOME and every XDG folder in a temporary folder.

As a program it runs one command inside such a session and answers its exit
status: keyring_session.py [--seconds N] [--without-login] COMMAND [ARG...].
With --without-login the keyring is started without its login keyring, so
the service has no default collection, as on a desktop where none was ever
made. Every process it starts is ended by its id, so nothing outlives it.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testkit"))
from private_home import private_home_env  # noqa: E402
from processes import end_processes  # noqa: E402
from session_bus import start_session_bus  # noqa: E402


class KeyringSession:
    def __init__(self, login=True):
        self.login = login
        self.root = tempfile.mkdtemp(prefix="nuvel-keyring-")
        self.processes = []
        env = private_home_env(self.root, ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                           "GNOME_KEYRING_CONTROL", "XAUTHORITY"))
        self.env = env

    def __enter__(self):
        try:
            self._start_bus()
            self._start_keyring()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        end_processes(self.processes)
        shutil.rmtree(self.root, ignore_errors=True)

    def _start_bus(self):
        bus, address = start_session_bus(self.root, self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_keyring(self):
        # Unlocked from the start: a locked keyring would answer lookups as
        # "not found" and open a prompt on a store. The password on standard
        # input is what makes the login keyring.
        unlock = ["--unlock"] if self.login else []
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", *unlock, "--components=secrets"],
                                   env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.processes.append(keyring)
        if self.login:
            keyring.stdin.write(b"throwaway keyring")
        keyring.stdin.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            names = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
                env=self.env, capture_output=True, text=True, timeout=5)
            if "boolean true" in names.stdout:
                return
            if keyring.poll() is not None:
                break
            time.sleep(0.05)
        raise RuntimeError("gnome-keyring did not take the Secret Service name")


# Below the test runner's limit (tests/sync/CMakeLists.txt), so a command that
# hangs fails here and the session's processes are still ended.
COMMAND_SECONDS = 40


def main(argv):
    # A longer command names its own limit: --seconds N COMMAND...
    seconds = COMMAND_SECONDS
    if len(argv) > 2 and argv[0] == "--seconds":
        seconds, argv = int(argv[1]), argv[2:]
    login = True
    if len(argv) > 1 and argv[0] == "--without-login":
        login, argv = False, argv[1:]
    with KeyringSession(login=login) as session:
        try:
            done = subprocess.run(argv, env=session.env, timeout=seconds)
        except subprocess.TimeoutExpired:
            print("FAIL: %s did not finish within %d s" % (argv[0], seconds), file=sys.stderr)
            return 1
        return done.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
