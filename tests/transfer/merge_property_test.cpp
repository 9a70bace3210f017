// Properties of the merge engine over generated multi-device histories. Each
// test runs a fixed seed and one fresh random seed; a failure prints the seed,
// and NUVEL_MERGE_SEED=<seed> replays it alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/answer.h"
#include "gamification/counter_maps.h"
#include "merge_test_util.h"
#include "testkit/testkit.h"
#include "transfer/merge.h"

using namespace nuvel;
using namespace nuvel::transfer;
using namespace nuvel::transfer::testing;

namespace {

// A set NUVEL_MERGE_SEED gives a list of one seed, read as a decimal number, so the fixed seed is
// left out of a replay as well. Otherwise the list is the fixed seed and one from the system's
// random source. The test bodies call this anew, so tests draw different fresh seeds and the
// printed line nearest above a failure is the one to replay.
std::vector<std::uint64_t> seeds() {
  if (const char* fixed = std::getenv("NUVEL_MERGE_SEED")) return {std::strtoull(fixed, nullptr, 10)};
  const std::uint64_t fresh = std::random_device{}();
  std::printf("merge properties: seeds 20261215 and %llu (replay with NUVEL_MERGE_SEED)\n",
              static_cast<unsigned long long>(fresh));
  return {20261215ULL, fresh};
}

// Collects the first column of the result in the order the query gives. A statement that does not
// prepare is recorded as a test failure and yields an empty list, so the caller goes on as if
// there were no rows.
std::vector<std::string> column_texts(Database& db, const std::string& sql) {
  std::vector<std::string> out;
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.ok());
  if (!stmt) return out;
  while (*stmt->step()) out.push_back(*stmt->text(0));
  return out;
}

// One shared clock. By default every change of every device happens at its
// own second; with `shared_seconds` most changes share their second with
// others, as edits on two devices within one second do.
class Clock {
 public:
  // Holds a reference to the caller's generator, not a copy: the draws made for time come out of
  // the same random sequence as the draws for the changes.
  Clock(std::mt19937_64& rng, bool shared_seconds) : rng_(rng), shared_seconds_(shared_seconds) {}
  std::string next() {
    // The first call moves to tick 1 in either mode. With shared seconds a later call moves on
    // about once in 32 times, so long runs of changes carry one time. The test order matters for
    // replay: without shared seconds the generator is not drawn from at all.
    if (!shared_seconds_ || tick_ == 0 || rng_() % 32 == 0) ++tick_;
    const int t = tick_;
    char buf[32];
    // Turns a count of seconds into a date in January 2024. Tick 90061 is one day, one hour, one
    // minute and one second, so it gives "2024-01-02 01:01:01". The fixed width makes text order
    // equal time order, which holds while the day stays at 31 or below.
    std::snprintf(buf, sizeof buf, "2024-01-%02d %02d:%02d:%02d", 1 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60);
    return buf;
  }
  std::string now() const { return at(tick_); }
  static std::string at(int t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2024-01-%02d %02d:%02d:%02d", 1 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60);
    return buf;
  }

 private:
  std::mt19937_64& rng_;
  bool shared_seconds_;
  int tick_ = 0;
};

// One simulated installation: its id goes into the identities and texts it writes, and it has a
// database of its own from the start.
struct Device {
  std::string id;
  std::unique_ptr<Database> db = fresh_db();
  // Number for the next uuid. Tasks, sessions and journal notes draw on the same counter, so a
  // number is not used twice on one device.
  int made = 0;
};

// What happened to a row, for the "a newer deletion is never undone" check.
struct Event {
  std::string time;
  bool deletion;
};

// Drives several devices from one generator and one clock, so a seed and the same sequence of
// calls give the same changes again. Tasks, journal notes and the pref_ settings are also logged
// in history_ as they change; sessions and gamification values are not, as no check here asks for
// their last change.
class World {
 public:
  // The clock is given the member rng_, which therefore has to be constructed before it; the order
  // of the member declarations sees to that.
  World(std::uint64_t seed, int devices, bool shared_seconds = false) : rng_(seed), clock_(rng_, shared_seconds) {
    for (int i = 0; i < devices; ++i) {
      devices_.push_back(std::make_unique<Device>());
      devices_.back()->id = "dev" + std::to_string(i);
      Database& db = *devices_.back()->db;
      // The schema seeds this row at the moment the database is made; pinned,
      // so two devices made a second apart do not differ by it.
      EXPECT_TRUE(db.execute_batch("UPDATE settings SET updated_at = '2024-01-01 00:00:00' WHERE key = "
                                   "'history_protection'")
                      .ok());
      // The folder differs per device, so a merge that carried this setting across would show as a
      // changed value.
      EXPECT_TRUE(db.execute("INSERT INTO settings (key, value, updated_at) VALUES ('sync_carpeta', ?1, ?2)",
                             "/folder/" + devices_.back()->id, clock_.next())
                      .ok());
    }
  }

  Device& device(std::size_t i) { return *devices_[i]; }
  std::size_t size() const { return devices_.size(); }
  std::mt19937_64& rng() { return rng_; }
  // Keyed by table and identity, such as "tasks/t-dev0-3", with the events in the order they were
  // made on the shared clock.
  const std::map<std::string, std::vector<Event>>& history() const { return history_; }

  // Uniform over 0 to n - 1. It needs n of at least 1, so callers return early on an empty list or
  // add one to a size.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // One random local change on device d, made as the commands make them,
  // with the shared clock's time.
  void act(Device& d) { act(d, pick(12)); }
  // A change of what is there already: an edit or a deletion of a task or
  // a setting.
  void edit(Device& d) {
    // The choices that touch existing things: 3 edits a task, 5 deletes one, 8 writes a setting
    // and 9 deletes one. No new task comes from here, so devices with a common start keep hitting
    // the same rows.
    constexpr int kEdits[] = {3, 5, 8, 9};
    act(d, kEdits[pick(4)]);
  }

  // The number picks the change. Of the twelve values 0 to 11, three create a task and two edit
  // one, so tasks build up faster than 5 alone removes them.
  void act(Device& d, int what) {
    Database& db = *d.db;
    // Taken before the branch, so the clock may move on even when the change turns out to have
    // nothing to act on and returns.
    const std::string t = clock_.next();
    // The ordering by uuid makes a random pick depend on which rows exist and not on how the
    // database happens to store them, which a replay relies on.
    auto existing = [&](const char* table) {
      return column_texts(db, std::string("SELECT uuid FROM ") + table + " ORDER BY uuid");
    };
    auto note = [&](const std::string& table, const std::string& identity, bool deletion) {
      history_[table + "/" + identity].push_back({t, deletion});
    };
    if (what <= 2) {
      // The device id is part of the uuid, so two devices cannot create the same task
      // independently; they share one only through a merge.
      const std::string uuid = "t-" + d.id + "-" + std::to_string(d.made++);
      EXPECT_TRUE(
          db.execute("INSERT INTO tasks (text, uuid, updated_at) VALUES (?1, ?2, ?3)", "task " + uuid, uuid, t).ok());
      note("tasks", uuid, false);
    } else if (what <= 4) {
      const auto uuids = existing("tasks");
      if (uuids.empty()) return;
      const std::string& uuid = uuids[static_cast<std::size_t>(pick(static_cast<int>(uuids.size())))];
      // Device and time go into the text, so edits by two devices in the same second differ in
      // content and leave a real tie to break.
      EXPECT_TRUE(db.execute("UPDATE tasks SET text = ?1, done = ?2, updated_at = ?3 WHERE uuid = ?4",
                             "edited by " + d.id + " at " + t, pick(2), t, uuid)
                      .ok());
      note("tasks", uuid, false);
    } else if (what == 5) {
      const auto uuids = existing("tasks");
      if (uuids.empty()) return;
      const std::string& uuid = uuids[static_cast<std::size_t>(pick(static_cast<int>(uuids.size())))];
      EXPECT_TRUE(db.execute("DELETE FROM tasks WHERE uuid = ?1", uuid).ok());
      // Deleting the task has already left a tombstone, but not with the shared clock's time.
      // Without this update the deletion could not be ordered against the other changes of the
      // world.
      EXPECT_TRUE(
          db.execute("UPDATE tombstones SET borrado_at = ?1 WHERE tabla = 'tasks' AND uuid = ?2", t, uuid).ok());
      note("tasks", uuid, true);
    } else if (what == 6) {
      const auto uuids = existing("tasks");
      // With no task at hand the session gets an id that belongs to none, so sessions without a
      // task occur in the histories too.
      const std::int64_t task_id =
          uuids.empty() ? 12345
                        : *testkit::query_value(
                               db, "SELECT id FROM tasks WHERE uuid = '" +
                                       uuids[static_cast<std::size_t>(pick(static_cast<int>(uuids.size())))] + "'")
                               .get_ptr<const std::int64_t*>();
      // Both session tables take the same columns here, so one statement serves either.
      const char* table = pick(2) ? "focus_sessions" : "tramos_trabajo";
      EXPECT_TRUE(db.execute(std::string("INSERT INTO ") + table + " (task_id, minutes, uuid) VALUES (?1, ?2, ?3)",
                             task_id, 1 + pick(60), "s-" + d.id + "-" + std::to_string(d.made++))
                      .ok());
    } else if (what == 7) {
      const std::string uuid = "j-" + d.id + "-" + std::to_string(d.made++);
      EXPECT_TRUE(db.execute("INSERT INTO journal (kind, text, uuid, updated_at) VALUES ('nota', ?1, ?2, ?3)",
                             "note " + uuid, uuid, t)
                      .ok());
      note("journal", uuid, false);
    } else if (what == 8) {
      // Just three keys, pref_a to pref_c, so that devices often write the same setting and the
      // merge has conflicts to decide.
      const std::string key = std::string("pref_") + static_cast<char>('a' + pick(3));
      EXPECT_TRUE(db.execute("INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO "
                             "UPDATE SET value = ?2, updated_at = ?3",
                             key, d.id + "@" + t, t)
                      .ok());
      note("settings", key, false);
    } else if (what == 9) {
      const std::string key = std::string("pref_") + static_cast<char>('a' + pick(3));
      EXPECT_TRUE(db.execute("DELETE FROM settings WHERE key = ?1", key).ok());
      // The key may not exist here. Then nothing was deleted, and noting a deletion would make the
      // final check expect a row to be gone that another device still rightly holds.
      if (db.changes() == 0) return;
      EXPECT_TRUE(
          db.execute("UPDATE tombstones SET borrado_at = ?1 WHERE tabla = 'settings' AND uuid = ?2", t, key).ok());
      note("settings", key, true);
    } else if (what == 10) {
      // A device adds to the entry under its own id and to no other, which is why its own database
      // can later serve as the measure for its points.
      gamification::add_to_counter_map(db, d.id, "gam_xp", 1 + pick(20));
      gamification::add_to_counter_map(db, d.id, "gam_c_task", 1);
    } else {
      // The pick does not look at the list, so it may hold a name twice, such as
      // "logro_3,logro_3", and merges have to cope with that.
      const auto held = read_text(db, "gam_logros");
      EXPECT_TRUE(db.execute("INSERT INTO settings (key, value) VALUES ('gam_logros', ?1) ON CONFLICT(key) DO UPDATE "
                             "SET value = ?1",
                             (held.empty() ? "" : held + ",") + "logro_" + std::to_string(pick(8)))
                      .ok());
      // Set to any number from 0 to 29, so the local value can also drop between merges.
      EXPECT_TRUE(db.execute("INSERT INTO settings (key, value) VALUES ('gam_streak', ?1) ON CONFLICT(key) DO UPDATE "
                             "SET value = ?1",
                             std::to_string(pick(30)))
                      .ok());
    }
  }

  // An absent setting and one whose value is not text both read as an empty string. The key is
  // pasted into the SQL, so it must not contain a quote.
  static std::string read_text(Database& db, const std::string& key) {
    const Json v = testkit::query_value(db, "SELECT value FROM settings WHERE key = '" + key + "'");
    return v.is_string() ? v.get<std::string>() : "";
  }

 private:
  // Must stay declared before clock_, which keeps a reference to it.
  std::mt19937_64 rng_;
  Clock clock_;
  // Held by pointer so that a Device& handed out stays valid whatever the vector does.
  std::vector<std::unique_ptr<Device>> devices_;
  std::map<std::string, std::vector<Event>> history_;
};

// Merges, as opposed to replacing. After an error the failure is recorded and a zeroed summary
// returned, so a caller that expects a total of 0 still sees the test fail.
ResumenFusion merge_into(Device& to, const Json& doc) {
  auto r = merge_json(*to.db, doc, true);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? *r : ResumenFusion{};
}

// Has an entry for each counter key even when the setting is absent, so callers can use at() with
// those keys.
std::map<std::string, gamification::CounterMap> counter_maps(Database& db) {
  std::map<std::string, gamification::CounterMap> out;
  for (auto key : gamification::kCounterMapKeys)
    out[std::string(key)] = gamification::parse_counter_map(World::read_text(db, std::string(key)));
  return out;
}

// Checks that a merge lost no counter entry and lowered none. Entries that are new afterwards are
// allowed, since they come from other devices.
void expect_not_lower(const std::map<std::string, gamification::CounterMap>& before,
                      const std::map<std::string, gamification::CounterMap>& after) {
  for (const auto& [key, map] : before)
    for (const auto& [entry, value] : map) {
      const auto& now = after.at(key);
      // Leaves this function when the entry is missing, before at() below would throw.
      ASSERT_TRUE(now.count(entry)) << key << " lost " << entry;
      EXPECT_GE(now.at(entry), value) << key << " " << entry;
    }
}

// Every device exchanges with random others, checking the per-merge
// properties on the way; then a few full rounds bring all of them together.
void exchange(World& w, int random_merges) {
  for (int i = 0; i < random_merges; ++i) {
    Device& from = w.device(static_cast<std::size_t>(w.pick(static_cast<int>(w.size()))));
    // May be the same device as the sender; the merge is then a self-merge and has to keep the
    // same promises.
    Device& to = w.device(static_cast<std::size_t>(w.pick(static_cast<int>(w.size()))));
    // Fresh changes before the export, so the document is likely to bring something the receiver
    // has not seen.
    for (int k = 0; k < 3; ++k) w.act(from);
    const Json doc = export_document(*from.db);
    const auto maps_before = counter_maps(*to.db);
    const std::string folder_before = World::read_text(*to.db, "sync_carpeta");
    merge_into(to, doc);
    expect_not_lower(maps_before, counter_maps(*to.db));
    EXPECT_EQ(World::read_text(*to.db, "sync_carpeta"), folder_before);
  }
}

// Merges along each ordered pair, three times over: with 4 devices that is 12 merges a round and
// 36 in all. The document is exported anew for each pair, so what a device received earlier in the
// round travels on with it.
void converge(World& w) {
  for (int round = 0; round < 3; ++round)
    for (std::size_t a = 0; a < w.size(); ++a)
      for (std::size_t b = 0; b < w.size(); ++b)
        if (a != b) merge_into(w.device(b), export_document(*w.device(a).db));
}

}  // namespace

TEST(MergeProperties, IdempotentAndSelfMergeIsANoOp) {
  for (auto seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    World w(seed, 3);
    // Changes are spread at random over the three devices, and the exchange after them mixes rows
    // and deletions of several origins into each database.
    for (int i = 0; i < 30; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(3))));
    exchange(w, 6);
    for (std::size_t a = 0; a < w.size(); ++a) {
      Device& d = w.device(a);
      // A self-merge writes no row; it may only lift deletions older than
      // the live row they name.
      const std::string before_self = canonical(*d.db).dump(1);
      EXPECT_EQ(merge_into(d, export_document(*d.db)).total, 0u);
      EXPECT_EQ(canonical(*d.db).dump(1), before_self) << "self-merge changed " << d.id;

      // The neighbour, wrapping round: 0 sends to 1, 1 to 2 and 2 to 0.
      Device& other = w.device((a + 1) % w.size());
      const Json doc = export_document(*d.db);
      merge_into(other, doc);
      // Taken after the first merge, which may well write. The full dump is used here because the
      // same document a second time has nothing left to do, not even a deletion to lift.
      const std::string once = dump_database(*other.db);
      EXPECT_EQ(merge_into(other, doc).total, 0u);
      EXPECT_EQ(dump_database(*other.db), once) << "a second merge changed " << other.id;
    }
  }
}

TEST(MergeProperties, AFailedMergeLeavesTheDatabaseByteIdentical) {
  // Each row carries a key that is no declared column of its table, or the hidden row id. Unlike a
  // value that does not fit, such a key fails the whole document.
  const std::vector<std::pair<const char*, Json>> poison = {
      {"tasks", {{"uuid", "poison"}, {"text", "x"}, {"no_such_column", 1}, {"updated_at", "2099-01-01 00:00:00"}}},
      {"settings", {{"key", "poison"}, {"value", "x"}, {"rowid", 1}, {"updated_at", "2099-01-01 00:00:00"}}},
      {"tombstones", {{"tabla", "tasks"}, {"uuid", "p"}, {"borrado_at", "x"}, {"rowid", 1}}},
  };
  for (auto seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    World w(seed, 2);
    for (int i = 0; i < 40; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(2))));
    for (bool merge : {true, false}) {
      for (const auto& [table, row] : poison) {
        // A merge reads only three fields of a tombstone; a replace inserts it whole.
        if (merge && std::string(table) == "tombstones") continue;
        // Exported again for each case, so the document holds one bad row and not those of earlier
        // cases as well.
        Json doc = export_document(*w.device(0).db);
        auto& rows = doc[table];
        // Any place from the first to behind the last. Good rows can thus come before the bad one,
        // and their writes have to be undone.
        rows.insert(rows.begin() + w.pick(static_cast<int>(rows.size()) + 1), row);
        const std::string before = dump_database(*w.device(1).db);
        auto r = merge_json(*w.device(1).db, doc, merge);
        EXPECT_FALSE(r.ok()) << table;
        EXPECT_EQ(dump_database(*w.device(1).db), before) << table << (merge ? " merge" : " replace");
      }
    }
  }
}

// A row that its columns cannot hold is left out and counted, and has no
// effect at all: the rest of the document applies as if it were not there.
TEST(MergeProperties, ARowItsColumnsCannotHoldIsLeftOutAndHasNoEffect) {
  const Json later = "2024-06-01 00:00:00";  // after every change of the world, not ahead of the clock
  // The rows fail for different reasons: a missing or null required value, text or a fraction in a
  // whole-number column, an array for a number, and 1e30, which is beyond a 64-bit integer. Their
  // identity is new to both devices, so no existing row can hide the misfit.
  const std::vector<std::pair<const char*, Json>> misfits = {
      {"tasks", {{"uuid", "poison"}, {"text", "x"}, {"done", "yes"}, {"updated_at", later}}},
      {"tasks", {{"uuid", "poison"}, {"text", "x"}, {"prioridad", 0.5}, {"updated_at", later}}},
      {"tasks", {{"uuid", "poison"}, {"text", nullptr}, {"updated_at", later}}},
      {"journal", {{"uuid", "poison"}, {"kind", "nota"}, {"updated_at", later}}},
      {"settings", {{"key", "poison"}, {"value", nullptr}, {"updated_at", later}}},
      {"focus_sessions", {{"uuid", "poison"}, {"minutes", 3}}},
      {"tramos_trabajo", {{"uuid", "poison"}, {"task_id", 1}, {"minutes", Json::array()}}},
      {"routines", {{"uuid", "poison"}, {"nombre", "r"}, {"hora", "07:00"}, {"activa", 1e30}, {"updated_at", later}}},
  };
  for (auto seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    World w(seed, 2);
    for (int i = 0; i < 40; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(2))));
    const Json doc = export_document(*w.device(0).db);
    for (bool merge : {true, false}) {
      for (const auto& [table, row] : misfits) {
        SCOPED_TRACE(std::string(table) + (merge ? " merge " : " replace ") + row.dump());
        // A copy, so the document without the misfit stays at hand for the comparison.
        Json with = doc;
        auto& rows = with[table];
        rows.insert(rows.begin() + w.pick(static_cast<int>(rows.size()) + 1), row);
        // Two copies of one starting state, one for each document. The device itself is not
        // touched and serves the next case.
        auto a = clone(*w.device(1).db);
        auto b = clone(*w.device(1).db);
        auto left_out = merge_json(*a, with, merge);
        auto without = merge_json(*b, doc, merge);
        ASSERT_TRUE(left_out.ok()) << left_out.error().text();
        ASSERT_TRUE(without.ok());
        EXPECT_EQ(left_out->filas_invalidas, 1u);
        // The count is the one difference allowed between the two summaries; with it cleared the
        // rest must agree word for word.
        left_out->filas_invalidas = 0;
        EXPECT_EQ(answer_json(*left_out), answer_json(*without));
        // The two merges run one after the other, so a time taken from the real clock during a
        // merge may differ by a second between the copies.
        EXPECT_EQ(dump_database_at_any_time(*a), dump_database_at_any_time(*b));
      }
    }
  }
}

TEST(MergeProperties, OrderDoesNotMatterWhenTimesDiffer) {
  for (auto seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    World w(seed, 4);
    // A shared past, then each of the first two devices goes its own way.
    for (int i = 0; i < 15; ++i) w.act(w.device(0));
    merge_into(w.device(1), export_document(*w.device(0).db));
    for (int i = 0; i < 40; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(2))));
    // Both documents are taken before any merge below, so devices 2 and 3 receive exactly the same
    // two and differ in nothing but the order.
    const Json a = export_document(*w.device(0).db);
    const Json b = export_document(*w.device(1).db);
    merge_into(w.device(2), a);
    merge_into(w.device(2), b);
    merge_into(w.device(3), b);
    merge_into(w.device(3), a);
    // The canonical form is compared because local ids depend on which document came first.
    Json c2 = canonical(*w.device(2).db);
    Json c3 = canonical(*w.device(3).db);
    // Each keeps its own folder setting.
    c2["settings"].erase("sync_carpeta");
    c3["settings"].erase("sync_carpeta");
    EXPECT_EQ(c2.dump(1), c3.dump(1));
  }
}

TEST(MergeProperties, DeletionWinsATie) {
  auto a = fresh_db();
  auto b = fresh_db();
  const std::string t = "2024-03-03 03:03:03";
  ASSERT_TRUE(a->execute("INSERT INTO tasks (text, uuid, updated_at) VALUES ('edited', 'x', ?1)", t).ok());
  ASSERT_TRUE(b->execute("INSERT INTO tombstones (tabla, uuid, borrado_at) VALUES ('tasks', 'x', ?1)", t).ok());
  // Both exports come before the loop: the first merge changes a, and its document would no longer
  // hold the edit.
  const Json doc_a = export_document(*a);
  const Json doc_b = export_document(*b);
  for (Database* db : {a.get(), b.get()}) {
    ASSERT_TRUE(merge_json(*db, db == a.get() ? doc_b : doc_a, true).ok());
    EXPECT_EQ(testkit::query_value(*db, "SELECT count(*) FROM tasks"), 0);
    // The tombstone has to remain with its time on both sides, or the edit could return with the
    // next merge.
    EXPECT_EQ(testkit::query_value(*db, "SELECT borrado_at FROM tombstones WHERE uuid = 'x'"), t);
  }
}

// Two or three devices that change the same rows within one second: every
// order of merging brings them to the same data, as a tie between equal
// change times is broken the same way on every device.
TEST(MergeProperties, EditsWithinOneSecondConverge) {
  for (auto seed : seeds()) {
    for (int devices : {2, 3}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(devices) + " devices");
      World w(seed, devices, /*shared_seconds=*/true);
      for (int i = 0; i < 20; ++i) w.act(w.device(0));
      // Gives all devices the same tasks, without which edits on different devices would not meet
      // on one row.
      for (std::size_t d = 1; d < w.size(); ++d) merge_into(w.device(d), export_document(*w.device(0).db));
      for (int i = 0; i < 60; ++i) w.edit(w.device(static_cast<std::size_t>(w.pick(devices))));
      // The exchange makes three more changes per merge, of any kind, so new rows join the
      // conflicts too.
      exchange(w, 6);
      converge(w);
      Json first = canonical(*w.device(0).db);
      first["settings"].erase("sync_carpeta");
      for (std::size_t i = 1; i < w.size(); ++i) {
        Json mine = canonical(*w.device(i).db);
        mine["settings"].erase("sync_carpeta");
        EXPECT_EQ(mine.dump(1), first.dump(1)) << w.device(i).id << " differs from " << w.device(0).id;
      }
    }
  }
}

TEST(MergeProperties, DevicesConvergeAndKeepTheirPromises) {
  for (auto seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    World w(seed, 4);
    for (int i = 0; i < 40; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(4))));
    exchange(w, 12);
    for (int i = 0; i < 20; ++i) w.act(w.device(static_cast<std::size_t>(w.pick(4))));
    exchange(w, 8);
    // Has to follow the last change; one made after it would be known to a single device.
    converge(w);

    Json first = canonical(*w.device(0).db);
    first["settings"].erase("sync_carpeta");
    // Starts at device 0 although that one is compared with itself, because the checks further
    // down apply to it as well.
    for (std::size_t i = 0; i < w.size(); ++i) {
      Database& db = *w.device(i).db;
      Json mine = canonical(db);
      // Read before the erase below: the folder is this device's own and the one value that may
      // differ in the comparison.
      EXPECT_EQ(mine["settings"]["sync_carpeta"]["value"], "/folder/" + w.device(i).id);
      mine["settings"].erase("sync_carpeta");
      EXPECT_EQ(mine.dump(1), first.dump(1)) << w.device(i).id << " differs from " << w.device(0).id;

      // A row whose last change is a deletion stays deleted everywhere.
      for (const auto& [row, events] : w.history()) {
        // Table names contain no slash, so the first one ends the table: "tasks/t-dev0-3" gives
        // "tasks" and "t-dev0-3".
        const auto slash = row.find('/');
        const std::string table = row.substr(0, slash);
        const std::string identity = row.substr(slash + 1);
        const Json present =
            testkit::query_value(db, "SELECT count(*) FROM " + table + " WHERE " +
                                         (table == "settings" ? "key" : "uuid") + " = '" + identity + "'");
        // The events were appended in clock order, so the last one is the newest change made on
        // any device.
        if (events.back().deletion) {
          EXPECT_EQ(present, 0) << row << " came back on " << w.device(i).id;
        }
      }

      // Every session points at its task, or at no task when that is not here.
      EXPECT_EQ(testkit::query_value(db,
                                     "SELECT count(*) FROM (SELECT task_id, task_uuid FROM focus_sessions UNION ALL "
                                     "SELECT task_id, task_uuid FROM tramos_trabajo) s WHERE task_uuid IS NOT NULL AND "
                                     "task_id IS NOT COALESCE((SELECT id FROM tasks WHERE tasks.uuid = s.task_uuid), "
                                     "-987654321) AND EXISTS (SELECT 1 FROM tasks WHERE tasks.id = s.task_id)"),
                0);

      // Every device's earned points are there, whole, on every device.
      const auto maps = counter_maps(db);
      for (std::size_t j = 0; j < w.size(); ++j) {
        const auto own = counter_maps(*w.device(j).db);
        const auto& id = w.device(j).id;
        // A device that never earned a point has no entry, and at() would throw.
        if (own.at("gam_xp").count(id)) {
          EXPECT_EQ(maps.at("gam_xp").at(id), own.at("gam_xp").at(id));
        }
      }
    }
  }
}
