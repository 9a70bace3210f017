// The Secret Service store against a real gnome-keyring on a private bus
// (run through tests/sync/keyring_session.py), unlocked and then locked, and,
// apart, without a default keyring and against a bus where nobody answers.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>

#include "core/error_codes.h"
#include "core/sentences.h"
#include "credentials/store.h"

using namespace nuvel;
using namespace nuvel::credentials;

namespace {

class KeyringStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run through keyring_session.py";
    ASSERT_TRUE(store->remove(credential_target(kWebdavPasswordEntry)).ok());
  }
  std::shared_ptr<CredentialStore> store = platform_credential_store();
  const std::string target = credential_target(kWebdavPasswordEntry);
};

// Items under our target, whatever wrote them.
int items_under(const std::string& target) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("target"), const_cast<char*>(target.c_str()));
  GError* error = nullptr;
  GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return -1;
  }
  int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return count;
}

}  // namespace

TEST_F(KeyringStore, ValuesRoundTripAndOneItemPerEntry) {
  EXPECT_FALSE(store->read(target).value().has_value());

  using namespace std::string_literals;
  const std::vector<std::string> values = {"", "first", "ünïcödé 🔐 with a zero \0 inside"s, " trailing "};
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(store->write(target, kWebdavPasswordEntry, value).ok());
    auto read = store->read(target);
    ASSERT_TRUE(read.ok()) << read.error().text();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ(**read, value);
  }
  EXPECT_EQ(items_under(target), 1);
  // Another entry is another item.
  ASSERT_TRUE(store->write(credential_target(kBackupPasswordEntry), kBackupPasswordEntry, "other").ok());
  EXPECT_EQ(**store->read(target), values.back());
  ASSERT_TRUE(store->remove(credential_target(kBackupPasswordEntry)).ok());
}

TEST_F(KeyringStore, DeletingAbsentSucceedsAndDeletedReadsAbsent) {
  ASSERT_TRUE(store->write(target, kWebdavPasswordEntry, "x").ok());
  EXPECT_TRUE(store->remove(target).ok());
  EXPECT_TRUE(store->remove(target).ok());
  EXPECT_FALSE(store->read(target).value().has_value());
  EXPECT_EQ(items_under(target), 0);
}

TEST_F(KeyringStore, BytesThatAreNoTextAreAnErrorNotAValue) {
  // Left by another writer under our name.
  const std::string_view bytes("\xff\xfe", 2);
  SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
  static const SecretSchema schema = {
      "com.kestu.nuvel.Credential",
      SECRET_SCHEMA_NONE,
      {{"target", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "foreign", value, nullptr, &error,
                                                "target", target.c_str(), nullptr));
  secret_value_unref(value);
  auto read = store->read(target);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().text(), kStoredValueNotTextText);
}

// Run in a keyring session of its own: the test locks the login keyring,
// which no prompt here can unlock again.
TEST(KeyringLocked, EveryCallAnswersTheLockedCodeAndNothingIsLost) {
  ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run through keyring_session.py";
  auto store = platform_credential_store();
  const std::string target = credential_target(kBackupPasswordEntry);
  ASSERT_TRUE(store->write(target, kBackupPasswordEntry, "clave guardada").ok());

  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_TRUE(service) << (error ? error->message : "no Secret Service");
  SecretCollection* login =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_TRUE(login) << (error ? error->message : "no default collection");
  GList* collections = g_list_append(nullptr, login);
  ASSERT_EQ(secret_service_lock_sync(service, collections, nullptr, nullptr, &error), 1)
      << (error ? error->message : "");
  g_list_free(collections);
  g_object_unref(login);
  g_object_unref(service);

  // Not "no password": the one stored is there, out of reach until unlocked.
  auto read = store->read(target);
  auto write = store->write(target, kBackupPasswordEntry, "otra");
  auto remove = store->remove(target);
  ASSERT_FALSE(read.ok());
  ASSERT_FALSE(write.ok());
  ASSERT_FALSE(remove.ok());
  for (const auto* text : {&read.error().text(), &write.error().text(), &remove.error().text()})
    EXPECT_EQ(*text, kKeyringLockedText);
  // An entry that was never stored is still simply absent.
  auto other = store->read(credential_target(kWebdavPasswordEntry));
  ASSERT_TRUE(other.ok()) << other.error().text();
  EXPECT_FALSE(other->has_value());
}

// Run in a keyring session whose service never made its login keyring, with
// no display for a prompt to make one: nothing can be kept, and nothing is
// there to read or remove.
TEST(KeyringWithoutDefault, AStoreAnswersTheNoDefaultCodeAndNothingIsThere) {
  ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run through keyring_session.py --without-login";
  auto store = platform_credential_store();
  const std::string target = credential_target(kBackupPasswordEntry);
  auto write = store->write(target, kBackupPasswordEntry, "x");
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error().text(), kKeyringNoDefaultText);
  auto read = store->read(target);
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_FALSE(read->has_value());
  auto remove = store->remove(target);
  EXPECT_TRUE(remove.ok()) << remove.error().text();
}

// Run where no keyring service can be reached: a bus address naming a socket
// that does not exist, and a bus of its own on which nothing provides or can
// start the Secret Service.
TEST(KeyringAbsent, EveryCallAnswersTheNoKeyringCode) {
  auto store = platform_credential_store();
  const std::string target = credential_target(kBackupPasswordEntry);
  auto read = store->read(target);
  auto write = store->write(target, kBackupPasswordEntry, "x");
  auto remove = store->remove(target);
  ASSERT_FALSE(read.ok());
  ASSERT_FALSE(write.ok());
  ASSERT_FALSE(remove.ok());
  for (const auto* text : {&read.error().text(), &write.error().text(), &remove.error().text()})
    EXPECT_EQ(*text, kNoKeyringText);
}
