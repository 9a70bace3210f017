"""Streaks and once-a-day rewards follow the local date, with the clock moved
by faketime in a zone thirteen hours ahead of UTC."""
import os
import sys
import unittest

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testkit"))
import devhost_clock  # noqa: E402
from devhost_clock import DataFolderTest, cmd  # noqa: E402


def batch_at(local_time, data_dir, requests):
    return devhost_clock.batch_at(DEVHOST, local_time, data_dir, requests)


def award(kind, detail=None):
    return cmd("award", kind=kind, detail=detail)


def streaks(answer):
    return answer["streak"], answer["best_streak"]


class StreakDays(DataFolderTest):
    def test_consecutive_local_days_raise_the_streak_and_a_gap_restarts_it(self):
        out = batch_at("2026-03-10 23:30:00", self.data, [award("task"), award("task")])
        self.assertEqual([streaks(a) for a in out], [(1, 1), (1, 1)])

        # 00:10 local is still 2026-03-10 in UTC: the local day decides.
        out = batch_at("2026-03-11 00:10:00", self.data, [award("task")])
        self.assertEqual(streaks(out[0]), (2, 2))

        out = batch_at("2026-03-12 21:00:00", self.data, [award("foo")])
        self.assertEqual(streaks(out[0]), (3, 3))
        self.assertEqual(out[0]["new_logros"], ["racha_3"])

        # A day without awards: the stored streak stands until the next award.
        out = batch_at("2026-03-14 08:00:00", self.data, [cmd("get_gamification"), award("session", "4"),
                                                          cmd("get_gamification")])
        self.assertEqual(streaks(out[0]), (3, 3))
        self.assertEqual(streaks(out[1]), (1, 3))
        self.assertEqual(out[1]["new_logros"], [])

        out = batch_at("2026-03-21 08:00:00", self.data, [cmd("get_gamification")])
        self.assertEqual(streaks(out[0]), (1, 3))

    def test_day_marks_pay_again_on_the_next_local_day(self):
        late = [award("mision"), award("mision"), award("note"), award("note"), award("animo"), award("animo")]
        out = batch_at("2026-03-10 23:30:00", self.data, late)
        self.assertEqual([a["delta"] for a in out], [5, 3, 1, 0, 1, 0])
        out = batch_at("2026-03-11 00:10:00", self.data, late)
        self.assertEqual([a["delta"] for a in out], [5, 3, 1, 0, 1, 0])

    def test_milestones_carry_local_time(self):
        out = batch_at("2026-03-10 23:30:00", self.data, [award("session", "50"), cmd("list_hitos")])
        self.assertTrue(out[0]["leveled_up"])
        self.assertEqual(len(out[1]), 1)
        self.assertTrue(out[1][0]["ts"].startswith("2026-03-10 23:30"), out[1])


if __name__ == "__main__":
    unittest.main()
