#pragma once
// Small helpers of the planning tests.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace planning_test {

// Runs SQL straight on the connection, to set up states no command makes.
inline void sql(nuvel::testkit::Backend& app, const std::string& text) {
  auto r = app.db().execute_batch(text);
  ASSERT_TRUE(r.ok()) << text << ": " << r.error().text();
}

// Leaves the database mutex poisoned, as a command that failed abnormally
// while holding it would.
inline void poison(nuvel::testkit::Backend& app) { app.poison_database(); }

}  // namespace planning_test
