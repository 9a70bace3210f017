// The backup password commands through the real command table, over the
// in-memory store: absent and empty told apart, values kept byte for byte,
// deletion of an absent entry, and the store's failures answered unchanged.
#include <gtest/gtest.h>

#include "credentials/memory_store.h"
#include "testkit/testkit.h"

using namespace nuvel;
using namespace nuvel::credentials;

namespace {

class BackupPassword : public ::testing::Test {
 protected:
  void SetUp() override { use_credential_store(store); }
  void TearDown() override { use_credential_store(nullptr); }

  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  testkit::Backend app;
};

}  // namespace

TEST_F(BackupPassword, AbsentEmptyAndValuesRoundTrip) {
  EXPECT_EQ(app.ok("leer_password_backup"), Json(nullptr));

  const std::vector<std::string> values = {"", " ", "clave 🔑 con espacios ", std::string("a\0b", 3)};
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(app.ok("guardar_password_backup", {{"password", value}}), Json(nullptr));
    EXPECT_EQ(app.ok("leer_password_backup"), Json(value));
  }
  // Kept under the entry's target, never in the settings table.
  EXPECT_EQ(*store->read("backup_password.com.kestu.nuvel").value(), values.back());
  EXPECT_EQ(testkit::query_value(app.db(), "SELECT count(*) FROM settings WHERE value LIKE '%clave%'"), Json(0));
}

TEST_F(BackupPassword, DeletingTwiceAnswersNullBothTimes) {
  app.ok("guardar_password_backup", {{"password", "x"}});
  EXPECT_EQ(app.ok("borrar_password_backup"), Json(nullptr));
  EXPECT_EQ(app.ok("borrar_password_backup"), Json(nullptr));
  EXPECT_EQ(app.ok("leer_password_backup"), Json(nullptr));
}

TEST_F(BackupPassword, StoreFailuresAnswerTheirText) {
  store->fail_with("Could not connect: No such file or directory");
  EXPECT_EQ(app.err("leer_password_backup"), "Could not connect: No such file or directory");
  EXPECT_EQ(app.err("guardar_password_backup", {{"password", "x"}}), "Could not connect: No such file or directory");
  EXPECT_EQ(app.err("borrar_password_backup"), "Could not connect: No such file or directory");
  EXPECT_NE(app.err("guardar_password_backup", Json::object()).find("`password`"), std::string::npos);
}
