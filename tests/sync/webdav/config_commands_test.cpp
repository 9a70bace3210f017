// The WebDAV configuration commands through the real command table, over
// the in-memory credential store.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "credentials/memory_store.h"
#include "sync/webdav_config.h"
#include "testkit/testkit.h"

using namespace nuvel;
using namespace nuvel::sync;
using namespace nuvel::credentials;

namespace {

// Each test gets a new store and a new backend. The test keeps its own pointer to the store, so it
// can make it fail in the middle of a sequence while the commands go on using it.
class WebdavConfigCommands : public ::testing::Test {
 protected:
  void SetUp() override { use_credential_store(store); }
  // The choice of store outlives the fixture, so it is undone here; otherwise a later test would
  // find this one's passwords.
  void TearDown() override { use_credential_store(nullptr); }

  std::optional<std::string> setting(const char* key) { return read_setting(app.db(), key); }
  // An empty optional means there is no entry. A failing store makes `value()` fail, so ask only
  // while the store answers.
  std::optional<std::string> stored_password() { return read_credential(kWebdavPasswordEntry).value(); }
  // The exception leaves the block while `held` still has the lock, which marks the mutex as
  // poisoned. Commands that lock the database afterwards answer `kPoisonedLockText`. Nothing here
  // undoes it, so prepare the settings a test needs first.
  void poison_database() {
    try {
      auto held = app.state().database.lock();
      throw std::runtime_error("fails while holding the lock");
    } catch (const std::runtime_error&) {
    }
  }

  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  testkit::Backend app;
};

// What the view shows with nothing configured, and again after the configuration is deleted. A
// missing pin is null, while a missing address or user is an empty text.
const Json kEmptyView = {
    {"url", ""}, {"usuario", ""}, {"activo", false}, {"tiene_password", false}, {"huella", nullptr}};

}  // namespace

TEST_F(WebdavConfigCommands, SaveStoresTheNormalFormAndClearsThePin) {
  EXPECT_EQ(app.ok("leer_config_webdav"), kEmptyView);
  write_setting(app.db(), kWebdavHuellaSetting, "AB:CD");

  // The three fields are treated differently. The address is brought to its normal form: trimmed,
  // lower-case scheme and host, no default port, a final slash. The user is only trimmed, and the
  // password keeps its spaces.
  EXPECT_EQ(app.ok("guardar_config_webdav",
                   {{"url", "  HTTPS://Nube.Example:443/dav "}, {"usuario", " ana "}, {"password", " secreto "}}),
            Json(nullptr));
  EXPECT_EQ(
      app.call("leer_config_webdav").json,
      R"({"url":"https://nube.example/dav/","usuario":"ana","activo":false,"tiene_password":true,"huella":null})");
  EXPECT_EQ(stored_password(), " secreto ");
  // The pin is cleared by storing an empty text, which the view shows as null. It belonged to the
  // former address.
  EXPECT_EQ(setting(kWebdavHuellaSetting), "");
  // The password goes to the credential store only; the pattern would also find it trimmed or
  // inside a longer value.
  EXPECT_EQ(testkit::query_value(app.db(), "SELECT count(*) FROM settings WHERE value LIKE '%secreto%'"), Json(0));

  // No password, or an empty one, keeps the stored one.
  for (const Json& password : {Json(nullptr), Json("")}) {
    Json args = {{"url", "https://otra.example/"}, {"usuario", "bea"}};
    if (!password.is_null()) args["password"] = password;
    app.ok("guardar_config_webdav", args);
    EXPECT_EQ(stored_password(), " secreto ");
    EXPECT_EQ(app.ok("leer_config_webdav")["tiene_password"], true);
  }
}

TEST_F(WebdavConfigCommands, SaveRefusesBeforeChangingAnything) {
  struct Case {
    const char* url;
    const char* usuario;
    std::string answer;
  };
  // The first case breaks two rules, an http address and a blank user, and gets the address's
  // code: this command checks the address first, while `new_config_webdav` checks the credentials
  // first.
  const std::vector<Case> cases = {{"http://nube.example/", "   ", "URL_NO_HTTPS"},
                                   {"   ", "ana", "URL_VACIA"},
                                   {"https://nube.example/?x", "ana", "URL_CON_PARAMETROS"},
                                   {"https://nube.example/", " \t ", "WEBDAV_SIN_CREDENCIALES"}};
  for (const auto& c : cases) {
    EXPECT_EQ(app.err("guardar_config_webdav", {{"url", c.url}, {"usuario", c.usuario}, {"password", "pw"}}), c.answer)
        << c.url;
  }
  store->fail_with("The name org.freedesktop.secrets was not provided by any .service files");
  EXPECT_EQ(
      app.err("guardar_config_webdav", {{"url", "https://nube.example/"}, {"usuario", "ana"}, {"password", "pw"}}),
      "The name org.freedesktop.secrets was not provided by any .service files");
  store->fail_with(std::nullopt);
  // Neither the refused saves nor the one with the failing store left a trace, so the address must
  // not be written before the password is stored.
  EXPECT_FALSE(setting(kWebdavUrlSetting));
  EXPECT_FALSE(stored_password());
  // A store that fails to read counts as no password in the view.
  store->fail_with("no answer");
  EXPECT_EQ(app.ok("leer_config_webdav"), kEmptyView);
}

TEST_F(WebdavConfigCommands, ClearForgetsThePasswordFirst) {
  app.ok("guardar_config_webdav", {{"url", "https://nube.example/"}, {"usuario", "ana"}, {"password", "pw"}});
  app.ok("activar_webdav", {{"activo", true}});
  write_setting(app.db(), kWebdavHuellaSetting, "AB");

  // If the password cannot be deleted the command stops there and keeps the address. The user
  // still sees a configuration and can try again, instead of leaving a forgotten password behind.
  store->fail_with("locked");
  EXPECT_EQ(app.err("borrar_config_webdav"), "locked");
  EXPECT_EQ(setting(kWebdavUrlSetting), "https://nube.example/");
  store->fail_with(std::nullopt);

  EXPECT_EQ(app.ok("borrar_config_webdav"), Json(nullptr));
  EXPECT_EQ(app.ok("leer_config_webdav"), kEmptyView);
  EXPECT_EQ(setting(kWebdavActivoSetting), "0");
  EXPECT_EQ(app.ok("borrar_config_webdav"), Json(nullptr)) << "nothing left to forget";
}

TEST_F(WebdavConfigCommands, SwitchIsOnOnlyForExactlyOne) {
  EXPECT_EQ(app.ok("activar_webdav", {{"activo", true}}), Json(nullptr));
  EXPECT_EQ(app.ok("leer_config_webdav")["activo"], true);
  app.ok("activar_webdav", {{"activo", false}});
  EXPECT_EQ(setting(kWebdavActivoSetting), "0");
  // Only the exact text "1" means on. These values look true to a looser reader but count as off,
  // with no trimming or number parsing.
  for (const char* value : {"true", "01", " 1"}) {
    write_setting(app.db(), kWebdavActivoSetting, value);
    EXPECT_EQ(app.ok("leer_config_webdav")["activo"], false) << value;
  }
  // The argument must be a JSON boolean. Only the argument's name is looked for, so the rest of
  // the message may change.
  EXPECT_NE(app.err("activar_webdav", {{"activo", "1"}}).find("`activo`"), std::string::npos);
}

TEST_F(WebdavConfigCommands, LoadBuildsTheConnectionOrSaysWhatIsMissing) {
  // Joins the four fields with spaces, with "-" for no pin, or gives the error's text.
  const auto load = [&] {
    auto config = load_webdav_config(app.db());
    return config ? config->url + " " + config->usuario + " " + config->password + " " + config->huella.value_or("-")
                  : config.error().text();
  };
  EXPECT_EQ(load(), "WEBDAV_SIN_CREDENCIALES");
  app.ok("guardar_config_webdav", {{"url", "https://nube.example/dav"}, {"usuario", "ana"}});
  EXPECT_EQ(load(), "WEBDAV_SIN_CREDENCIALES") << "an address but no password";
  ASSERT_TRUE(write_credential(kWebdavPasswordEntry, " ").ok());
  // A password of one space counts as present. It stands between two separators, hence the three
  // spaces before "-".
  EXPECT_EQ(load(), "https://nube.example/dav/ ana   -");
  write_setting(app.db(), kWebdavHuellaSetting, "AB:CD");
  EXPECT_EQ(load(), "https://nube.example/dav/ ana   AB:CD");
  // Written directly, because the save command would refuse this address.
  write_setting(app.db(), kWebdavUrlSetting, "http://nube.example/");
  EXPECT_EQ(load(), "URL_NO_HTTPS") << "the stored address is checked again";
  store->fail_with("no answer");
  // The stored address is still the http one, yet the store's error is answered: the password is
  // read before the address is checked.
  EXPECT_EQ(load(), "no answer");
}

TEST_F(WebdavConfigCommands, PoisonedDatabaseAfterThePasswordIsStored) {
  poison_database();
  for (const char* command : {"leer_config_webdav", "borrar_config_webdav"})
    EXPECT_EQ(app.err(command), kPoisonedLockText) << command;
  EXPECT_EQ(app.err("activar_webdav", {{"activo", true}}), kPoisonedLockText);
  EXPECT_EQ(
      app.err("guardar_config_webdav", {{"url", "https://nube.example/"}, {"usuario", "ana"}, {"password", "pw"}}),
      kPoisonedLockText);
  // The password is stored before the mutex is taken, and stays.
  EXPECT_EQ(stored_password(), "pw");
}

TEST_F(WebdavConfigCommands, SyncAsksForTheBackupPasswordBeforeAnythingElse) {
  // Saved before the lock is poisoned, since saving needs the database.
  app.ok("guardar_config_webdav", {{"url", "https://127.0.0.1:9/"}, {"usuario", "ana"}, {"password", "pw"}});
  // Neither the database nor the network is touched: a poisoned lock is not met.
  poison_database();
  EXPECT_EQ(app.err("sincronizar_webdav", {{"automatico", false}}), "SE_REQUIERE_CONTRASEÑA");
  // An empty backup password can be saved but counts as none, so the next call gives the same
  // answer as before.
  app.ok("guardar_password_backup", {{"password", ""}});
  EXPECT_EQ(app.err("sincronizar_webdav", {{"automatico", true}}), "SE_REQUIERE_CONTRASEÑA");
  store->fail_with("no answer");
  EXPECT_EQ(app.err("sincronizar_webdav", {{"automatico", true}}), "no answer");
  store->fail_with(std::nullopt);
  app.ok("guardar_password_backup", {{"password", "clave"}});
  // With a backup password the command goes one step further and meets the poisoned lock. This
  // shows that the earlier calls had stopped before the database.
  EXPECT_EQ(app.err("sincronizar_webdav", {{"automatico", true}}), kPoisonedLockText);
}
