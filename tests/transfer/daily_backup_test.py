"""The daily local backup at start-up: one per local date, with the clock
moved by faketime in a fixed time zone thirteen hours ahead of UTC (so the
local and UTC dates differ for half of each day), and the five newest kept."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
ZONE = "NUV-13"  # POSIX form: needs no time-zone database
# Start-up must never reach the keyring of the person running the tests.
NO_BUS = "unix:path=/nonexistent/nuvel-test-bus"


def start_at(local_time, data_dir, requests):
    """Starts the dev host once with its clock at `local_time` and runs the requests."""
    faketime = shutil.which("faketime")
    if not faketime:
        raise RuntimeError("faketime is missing: run scripts/deps.sh")
    env = dict(os.environ, TZ=ZONE, DBUS_SESSION_BUS_ADDRESS=NO_BUS)
    lines = "".join(json.dumps({"cmd": name, "args": args}) + "\n" for name, args in requests)
    done = subprocess.run([faketime, local_time, DEVHOST, "--data-dir", data_dir, "--batch"], input=lines,
                          capture_output=True, text=True, timeout=20, env=env)
    if done.returncode != 0:
        raise RuntimeError(done.stderr)
    answers = [json.loads(line) for line in done.stdout.splitlines()]
    for request, answer in zip(requests, answers):
        if "err" in answer:
            raise AssertionError(f"{request}: {answer['err']}")
    return [a["ok"] for a in answers]


LIST = ("listar_respaldos_locales", {})
LAST_DAY = ("get_setting", {"key": "respaldo_local_ultimo_dia"})


class DailyBackup(unittest.TestCase):
    def setUp(self):
        shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
        self.tmp = tempfile.TemporaryDirectory(dir=shm)
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def test_one_backup_per_local_day(self):
        # 00:30 local is 11:30 UTC of the day before: names carry UTC.
        listed, day = start_at("2026-03-10 00:30:00", self.data, [LIST, LAST_DAY])
        self.assertEqual(day, "2026-03-10")
        self.assertEqual([(b["fecha_iso"][:16], b["etiqueta"]) for b in listed], [("2026-03-09T11:30", "diario")])
        # The first start backs up the new database, schema and seed included.
        with open(os.path.join(self.data, "respaldos", listed[0]["archivo"]), encoding="utf-8") as f:
            first = json.load(f)
        self.assertIn("history_protection", [s["key"] for s in first["settings"]])

        # Same local day, another UTC date: no second backup.
        listed, = start_at("2026-03-10 23:30:00", self.data, [LIST])
        self.assertEqual(len(listed), 1)

        listed, day = start_at("2026-03-11 00:05:00", self.data, [LIST, LAST_DAY])
        self.assertEqual(day, "2026-03-11")
        self.assertEqual([b["fecha_iso"][:16] for b in listed], ["2026-03-10T11:05", "2026-03-09T11:30"])

    def test_the_five_newest_days_are_kept(self):
        for day in range(1, 8):
            start_at(f"2026-04-{day:02d} 09:00:00", self.data, [])
        listed, = start_at("2026-04-07 18:00:00", self.data, [LIST])
        self.assertEqual([b["fecha_iso"][:10] for b in listed],
                         ["2026-04-06", "2026-04-05", "2026-04-04", "2026-04-03", "2026-04-02"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.data, "respaldos"))),
                         sorted(b["archivo"] for b in listed))


if __name__ == "__main__":
    unittest.main()
