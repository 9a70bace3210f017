"""Runs batches of commands in the dev host with its clock moved by faketime,
in a fixed time zone thirteen hours ahead of UTC, so the local and UTC dates
differ for half of each day."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

ZONE = "NUV-13"  # POSIX form: needs no time-zone database
# Start-up reads the credential store: it must never reach the keyring of
# whoever runs the tests.
NO_BUS = "unix:path=/nonexistent/nuvel-test-bus"

# What a whole test file may take, below the runner's limit for it (400 s):
# each run waits at most 30 s and never past this, so a slow machine fails
# here, with the dev host ended, rather than being killed by the runner.
BUDGET_SECONDS = 300
_deadline = time.monotonic() + BUDGET_SECONDS


def _run_timeout():
    left = _deadline - time.monotonic()
    if left <= 0:
        raise AssertionError("the test file ran past its %d s budget" % BUDGET_SECONDS)
    return min(30, left)


def batch_at(devhost, local_time, data_dir, requests):
    """Runs the requests in one dev host process whose clock starts at `local_time`;
    answers their values, failing on the first refused call."""
    faketime = shutil.which("faketime")
    if not faketime:
        raise RuntimeError("faketime is missing: run scripts/deps.sh")
    env = dict(os.environ, TZ=ZONE, DBUS_SESSION_BUS_ADDRESS=NO_BUS)
    # faketime preloads its library ahead of the address sanitizer's runtime,
    # an order the sanitizer's start-up check refuses; the check has nothing
    # to do with what these tests watch, and other builds ignore the option.
    sanitizer = os.environ.get("ASAN_OPTIONS")
    env["ASAN_OPTIONS"] = (sanitizer + ":" if sanitizer else "") + "verify_asan_link_order=0"
    lines = "".join(json.dumps(r) + "\n" for r in requests)
    done = subprocess.run([faketime, local_time, devhost, "--data-dir", data_dir, "--batch"], input=lines,
                          capture_output=True, text=True, timeout=_run_timeout(), env=env)
    if done.returncode != 0:
        raise RuntimeError(done.stderr)
    answers = [json.loads(line) for line in done.stdout.splitlines()]
    for request, answer in zip(requests, answers):
        if "err" in answer:
            raise AssertionError(f"{request}: {answer['err']}")
    return [a["ok"] for a in answers]


def cmd(name, **args):
    return {"cmd": name, "args": args}


class DataFolderTest(unittest.TestCase):
    """Each test gets a fresh data folder, in memory where the machine has
    /dev/shm: a new database on a disk waits for a sync at every statement."""

    def setUp(self):
        shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
        self.tmp = tempfile.TemporaryDirectory(dir=shm)
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()
