"""Rules that follow the local date (deferral, today's sessions, attending
events, the chronicle's times and history protection), with the clock moved
by faketime and a fixed time zone thirteen hours ahead of UTC, so the local
and UTC dates differ for half of each day."""
import os
import sys
import unittest

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testkit"))
import devhost_clock  # noqa: E402
from devhost_clock import DataFolderTest, cmd  # noqa: E402


def batch_at(local_time, data_dir, requests):
    return devhost_clock.batch_at(DEVHOST, local_time, data_dir, requests)


def deferred(answer):
    return {t["text"]: t["pospuesta"] for t in answer}


class LocalDate(DataFolderTest):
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


def event(nombre, fecha, cada_dias=0, cada_meses=0, solo_habiles=False):
    return cmd("add_routine", nombre=nombre, hora="09:00", dias="1111111", avisoMinAntes=10, fecha=fecha,
               cadaMeses=cada_meses, cadaDias=cada_dias, soloHabiles=solo_habiles)


def dates(routines):
    return {r["nombre"]: (r["fecha"], r["last_done"]) for r in routines}


class Attending(DataFolderTest):
    def test_days_and_working_days_count_from_the_local_today(self):
        # Friday 00:30 local is still Thursday in UTC.
        out = batch_at("2025-01-10 00:30:00", self.data, [
            event("tres", "2024-12-01", cada_dias=3), event("habil", "2024-12-01", cada_dias=1, solo_habiles=True),
            cmd("attend_routine", id=1), cmd("attend_routine", id=2), cmd("attend_routine", id=1),
            cmd("list_routines"), cmd("list_activity")])
        self.assertEqual(dates(out[5]), {"tres": ("2025-01-13", "2025-01-10"), "habil": ("2025-01-13", "2025-01-10")})
        self.assertEqual(sorted((e["text"], e["ts"][:10]) for e in out[6]),
                         [("habil", "2025-01-10"), ("tres", "2025-01-10")])  # once a day

        out = batch_at("2025-01-11 23:30:00", self.data, [cmd("attend_routine", id=2), cmd("list_routines")])
        self.assertEqual(dates(out[1])["habil"], ("2025-01-13", "2025-01-11"))
        out = batch_at("2025-01-13 08:00:00", self.data, [
            cmd("update_routine", id=2, nombre="habil", hora="09:00", dias="1111111", avisoMinAntes=10,
                fecha="2025-01-13", cadaMeses=0, cadaDias=5, soloHabiles=True),
            cmd("attend_routine", id=2), cmd("list_routines"), cmd("list_activity")])
        self.assertEqual(dates(out[2])["habil"], ("2025-01-20", "2025-01-13"))
        self.assertEqual(len(out[3]), 4)

    def test_months_keep_the_day_of_the_event_clamped_to_the_month(self):
        out = batch_at("2025-01-31 10:00:00", self.data, [
            event("mensual", "2025-01-31", cada_meses=1), cmd("attend_routine", id=1), cmd("list_routines")])
        self.assertEqual(dates(out[2])["mensual"], ("2025-02-28", "2025-01-31"))
        out = batch_at("2025-02-28 10:00:00", self.data, [cmd("attend_routine", id=1), cmd("list_routines")])
        self.assertEqual(dates(out[1])["mensual"], ("2025-03-28", "2025-02-28"))
        # Attended late: the cycle restarts at this month.
        out = batch_at("2025-05-02 10:00:00", self.data, [cmd("attend_routine", id=1), cmd("list_routines")])
        self.assertEqual(dates(out[1])["mensual"], ("2025-06-28", "2025-05-02"))

        out = batch_at("2024-02-29 00:10:00", self.data, [
            event("anual", "2024-02-29", cada_meses=12), cmd("attend_routine", id=2), cmd("list_routines")])
        self.assertEqual(dates(out[2])["anual"], ("2025-02-28", "2024-02-29"))


class Chronicle(DataFolderTest):
    def test_utc_and_local_times_are_listed_together_in_local_time(self):
        # 00:30 local is 11:30 of the day before in UTC.
        batch_at("2026-03-10 00:30:00", self.data, [
            cmd("add_task", text="primera"), cmd("set_done", id=1, done=True),
            cmd("record_session", taskId=1, minutes=25), cmd("add_note", text="nota temprana")])
        batch_at("2026-03-09 22:00:00", self.data, [
            cmd("add_task", text="anterior"), cmd("set_done", id=2, done=True),
            cmd("record_tramo_trabajo", taskId=2, minutes=5)])
        out = batch_at("2026-03-10 08:00:00", self.data, [cmd("add_mood", nivel="bien"), cmd("list_activity")])
        got = [(e["kind"], e["ts"][:16]) for e in out[1]]
        self.assertEqual(got[0], ("animo", "2026-03-10 08:00"))
        self.assertEqual(sorted(got[1:4]), [("note", "2026-03-10 00:30"), ("session", "2026-03-10 00:30"),
                                            ("task", "2026-03-10 00:30")])
        self.assertEqual(sorted(got[4:]), [("task", "2026-03-09 22:00"), ("trabajo", "2026-03-09 22:00")])
        self.assertEqual([e["ts"] for e in out[1]], sorted((e["ts"] for e in out[1]), reverse=True))

    def test_history_protection_window_follows_the_clock(self):
        batch_at("2026-01-10 12:00:00", self.data, [
            cmd("add_task", text="a"), cmd("add_task", text="b"), cmd("add_task", text="abierta"),
            cmd("set_done", id=1, done=True), cmd("set_done", id=2, done=True),
            cmd("set_setting", key="history_protection", value="1")])
        self.assertEqual(batch_at("2026-02-10 11:59:00", self.data, [cmd("delete_old_done")]), [0])
        out = batch_at("2026-02-10 12:01:00", self.data, [cmd("delete_old_done"), cmd("list_tasks")])
        self.assertEqual(out[0], 2)
        self.assertEqual([t["text"] for t in out[1]], ["abierta"])

        batch_at("2026-02-10 12:02:00", self.data, [
            cmd("set_done", id=3, done=True), cmd("set_setting", key="history_protection", value="always")])
        self.assertEqual(batch_at("2036-01-01 00:00:00", self.data, [cmd("delete_old_done")]), [0])


if __name__ == "__main__":
    unittest.main()
