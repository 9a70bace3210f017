"""Deferral and today's sessions across a local-date change, with the clock
moved by faketime and a fixed time zone thirteen hours ahead of UTC, so the
local and UTC dates differ for half of each day."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
ZONE = "NUV-13"  # POSIX form: needs no time-zone database


def batch_at(local_time, data_dir, requests):
    """Runs the requests in one dev host process whose clock starts at `local_time`."""
    faketime = shutil.which("faketime")
    if not faketime:
        raise RuntimeError("faketime is missing: run scripts/deps.sh")
    env = dict(os.environ, TZ=ZONE)
    lines = "".join(json.dumps(r) + "\n" for r in requests)
    done = subprocess.run([faketime, local_time, DEVHOST, "--data-dir", data_dir, "--batch"], input=lines,
                          capture_output=True, text=True, timeout=60, env=env)
    if done.returncode != 0:
        raise RuntimeError(done.stderr)
    answers = [json.loads(line) for line in done.stdout.splitlines()]
    for request, answer in zip(requests, answers):
        if "err" in answer:
            raise AssertionError(f"{request}: {answer['err']}")
    return [a["ok"] for a in answers]


def cmd(name, **args):
    return {"cmd": name, "args": args}


def deferred(answer):
    return {t["text"]: t["pospuesta"] for t in answer}


class LocalDate(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def test_deferral_holds_for_the_local_day_and_lapses_at_local_midnight(self):
        # 00:30 local is 11:30 UTC of the previous day.
        out = batch_at("2026-03-10 00:30:00", self.data, [
            cmd("add_task", text="temprana"), cmd("defer_task", id=1), cmd("list_tasks")])
        self.assertEqual(deferred(out[2]), {"temprana": True})

        out = batch_at("2026-03-10 23:30:00", self.data, [
            cmd("add_task", text="tardia"), cmd("defer_task", id=2), cmd("list_tasks")])
        self.assertEqual(deferred(out[2]), {"temprana": True, "tardia": True})

        out = batch_at("2026-03-11 00:00:05", self.data, [
            cmd("add_task", text="nueva"), cmd("list_tasks"),
            cmd("defer_task", id=3), cmd("defer_all_tasks"), cmd("list_tasks")])
        self.assertEqual(deferred(out[1]), {"temprana": False, "tardia": False, "nueva": False})
        self.assertEqual(deferred(out[4]), {"temprana": True, "tardia": True, "nueva": True})

    def test_defer_all_keeps_todays_time_and_a_mission(self):
        batch_at("2026-03-10 08:00:00", self.data, [
            cmd("add_task", text="a"), cmd("add_task", text="b"), cmd("set_vuro", id=2), cmd("defer_task", id=1)])
        out = batch_at("2026-03-10 20:00:00", self.data, [cmd("defer_all_tasks"), cmd("list_tasks")])
        self.assertEqual(deferred(out[1]), {"a": True, "b": False})
        out = batch_at("2026-03-11 07:00:00", self.data, [cmd("list_tasks"), cmd("defer_all_tasks"),
                                                          cmd("list_tasks")])
        self.assertEqual(deferred(out[0]), {"a": False, "b": False})
        self.assertEqual(deferred(out[2]), {"a": True, "b": False})

    def test_mission_sessions_count_the_local_day(self):
        out = batch_at("2026-03-10 23:00:00", self.data, [
            cmd("add_task", text="mision"), cmd("set_vuro", id=1),
            cmd("record_session", taskId=1, minutes=25), cmd("get_vuro")])
        self.assertEqual(out[3]["sessions"], 1)
        out = batch_at("2026-03-11 00:10:00", self.data, [cmd("get_vuro")])
        self.assertEqual(out[0]["id"], 1)  # an unfinished mission of yesterday is still the mission
        self.assertEqual(out[0]["sessions"], 0)

    def test_done_at_is_local_and_created_utc(self):
        out = batch_at("2026-03-10 00:30:00", self.data, [
            cmd("add_task", text="t"), cmd("set_done", id=1, done=True), cmd("list_tasks")])
        task = out[2][0]
        self.assertTrue(task["done_at"].startswith("2026-03-10 00:30"), task)
        self.assertTrue(task["created"].startswith("2026-03-09 11:30"), task)


if __name__ == "__main__":
    unittest.main()
