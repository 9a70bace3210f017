#pragma once
// A data folder as a year of use leaves it: tasks open and finished, journal
// notes, moods and attended events, focus sessions and work stretches,
// routines and dated events, a few schedules, the gamification settings and
// milestones; dates spread over the year before now, ids rising with time,
// Spanish texts of realistic lengths. The same seed always gives the same
// rows, so two runs measure the same data.
#include <filesystem>
#include <string>

#include "core/database.h"

namespace nuvel::bench {

struct DataProfile {
  int open_tasks = 0;
  int done_tasks = 0;
  int journal = 0;  // notes, moods and attended events
  int focus_sessions = 0;
  int work_stretches = 0;
  int routines = 0;

  int tasks() const { return open_tasks + done_tasks; }
  // The entries Crónica's diary lists: finished tasks, the journal, sessions and stretches.
  int chronicle() const { return done_tasks + journal + focus_sessions + work_stretches; }
  int rows() const { return tasks() + journal + focus_sessions + work_stretches + routines; }
  DataProfile scaled(int factor) const {
    return {open_tasks * factor,     done_tasks * factor,     journal * factor,
            focus_sessions * factor, work_stretches * factor, routines * factor};
  }
};

// A year of use for the native side: 20,000 tasks, 10,000 journal notes, 2,000 sessions.
inline constexpr DataProfile kYearProfile{10000, 10000, 10000, 1000, 1000, 0};
// What the screens show: 2,000 tasks, 500 routines, 10,000 diary entries;
// Crónica lists 12,000 entries.
inline constexpr DataProfile kScreensProfile{1500, 500, 10000, 1000, 500, 500};

// "year", "screens" or "empty"; false for any other name.
bool profile_named(const std::string& name, DataProfile& out);

// Adds the profile's rows to a database that has the full schema (and the
// device id its counter maps are keyed by), in one transaction. Throws on a
// failure: a benchmark has no use for half a data folder.
void fill_database(Database& db, const DataProfile& profile, const std::string& device_id);

// A data folder at `dir` made by the program's own start-up (schema, device
// id, the day's backup of the still empty data), then filled.
void make_data_folder(const std::filesystem::path& dir, const DataProfile& profile);

}  // namespace nuvel::bench
