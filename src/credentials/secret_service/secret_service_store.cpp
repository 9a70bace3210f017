// The credential store on Linux: the desktop's Secret Service through
// libsecret, one item per entry in the default (login) collection, found by
// its target attribute. Values travel as bytes, so an empty secret stays
// empty and a zero character survives.
#include <libsecret/secret.h>

#include "core/error_codes.h"
#include "core/sentences.h"
#include "core/utf8.h"
#include "credentials/store.h"

namespace nuvel::credentials {
namespace {

constexpr const char* kTargetAttribute = "target";
constexpr const char* kEntryAttribute = "entry";

const SecretSchema* credential_schema() {
  static const SecretSchema schema = {"com.kestu.nuvel.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {kTargetAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kEntryAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";

bool bus_answers_true(GDBusConnection* bus, const char* method, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!reply) return false;
  gboolean answer = FALSE;
  g_variant_get(reply, "(b)", &answer);
  g_variant_unref(reply);
  return answer;
}

bool name_is_activatable(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!reply) return false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  bool found = false;
  const gchar* each = nullptr;
  while (!found && g_variant_iter_loop(names, "&s", &each)) found = g_strcmp0(each, name) == 0;
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return found;
}

// Asked only after a call failed: whether the failure is the desktop having
// no keyring service at all (no session bus, or nobody on it that owns or can
// be started for the Secret Service name), which the user mends by starting
// or installing one, rather than a keyring that answered with a fault.
bool no_keyring_service(const GError* error) {
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    return true;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return true;
  bool provided =
      bus_answers_true(bus, "NameHasOwner", kSecretServiceName) || name_is_activatable(bus, kSecretServiceName);
  g_object_unref(bus);
  return !provided;
}

// Asked only after a call failed: whether the keyring service answered that
// the object it was sent to is not there, and the default alias names no
// collection. Then no default keyring was ever made (and no prompt could
// make one), which the user mends in the desktop's passwords app. A lookup
// or a removal finds nothing there and succeeds; only a store fails so.
bool no_default_collection(const GError* error) {
  // The daemon's bus library answers a path with no object as an unknown
  // method (an unknown object in newer versions); a service may also say so
  // in the Secret Service's own words.
  if (!g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) &&
      !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) &&
      !g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT))
    return false;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (!service) return false;
  GError* alias_error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &alias_error);
  const bool missing = !collection && !alias_error;
  if (collection) g_object_unref(collection);
  if (alias_error) g_error_free(alias_error);
  g_object_unref(service);
  return missing;
}

// A missing keyring service, a locked keyring (its unlock prompt dismissed or
// not shown) and a service without a default keyring answer their codes,
// which the page words in the user's language with what to do; any other
// failure answers the library's own message, which tells which part of the
// desktop did not respond.
Error take_error(GError* error) {
  const bool locked = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
                      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  Error answer(locked                         ? kKeyringLockedText
               : no_keyring_service(error)    ? kNoKeyringText
               : no_default_collection(error) ? kKeyringNoDefaultText
                                              : (error->message ? error->message : "Secret Service error"));
  g_error_free(error);
  return answer;
}

// Asked only when a lookup or a removal found nothing: whether an item under
// our target is there all the same, in a collection that stayed locked. Then
// the value is not absent, only out of reach until the keyring is unlocked.
bool locked_item_under(const std::string& target) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>(kTargetAttribute), const_cast<char*>(target.c_str()));
  GList* items =
      secret_service_search_sync(nullptr, credential_schema(), attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
  g_hash_table_unref(attributes);
  bool locked = false;
  for (GList* item = items; item && !locked; item = item->next)
    locked = secret_item_get_locked(SECRET_ITEM(item->data));
  g_list_free_full(items, g_object_unref);
  return locked;
}

class SecretServiceStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& target) override {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(credential_schema(), nullptr, &error, kTargetAttribute,
                                                            target.c_str(), nullptr);
    if (error) {
      if (value) secret_value_unref(value);
      return take_error(error);
    }
    if (!value) {
      if (locked_item_under(target)) return Error(kKeyringLockedText);
      return std::optional<std::string>();
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    // Another program may have left bytes under our name that are no text.
    if (find_utf8_fault(text)) return Error(kStoredValueNotTextText);
    return std::optional<std::string>(std::move(text));
  }

  Result<void> write(const std::string& target, std::string_view entry, std::string_view value) override {
    // libsecret copies the bytes into memory it wipes when the value is freed.
    SecretValue* secret =
        secret_value_new(value.empty() ? "" : value.data(), static_cast<gssize>(value.size()), "text/plain");
    const std::string label = "Nuvel: " + std::string(entry);
    const std::string entry_text(entry);
    GError* error = nullptr;
    secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr,
                                      &error, kTargetAttribute, target.c_str(), kEntryAttribute, entry_text.c_str(),
                                      nullptr);
    secret_value_unref(secret);
    if (error) return take_error(error);
    return success();
  }

  Result<void> remove(const std::string& target) override {
    GError* error = nullptr;
    // FALSE without an error means there was nothing to remove, or nothing
    // that the keyring let us reach.
    gboolean removed =
        secret_password_clear_sync(credential_schema(), nullptr, &error, kTargetAttribute, target.c_str(), nullptr);
    if (error) return take_error(error);
    if (!removed && locked_item_under(target)) return Error(kKeyringLockedText);
    return success();
  }
};

}  // namespace

std::shared_ptr<CredentialStore> platform_credential_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace nuvel::credentials
