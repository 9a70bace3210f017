"""The daily local backup at start-up: one per local date, in a time zone
where the local and UTC dates differ for half of each day, and the five
newest kept."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testkit"))
import devhost_clock  # noqa: E402
from devhost_clock import DataFolderTest, cmd  # noqa: E402

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
LIST = cmd("listar_respaldos_locales")
LAST_DAY = cmd("get_setting", key="respaldo_local_ultimo_dia")


def start_at(local_time, data_dir, requests):
    return devhost_clock.batch_at(DEVHOST, local_time, data_dir, requests)


class DailyBackup(DataFolderTest):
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
