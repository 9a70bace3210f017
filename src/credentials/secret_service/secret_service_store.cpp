// The credential store on Linux: the desktop's Secret Service through
// libsecret, one item per entry in the default (login) collection, found by
// its target attribute. Values travel as bytes, so an empty secret stays
// empty and a zero character survives.
#include <libsecret/secret.h>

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

// The library's own message is the answer: it tells the user which part of
// the desktop did not respond.
Error take_error(GError* error) {
  Error answer(error->message ? error->message : "Secret Service error");
  g_error_free(error);
  return answer;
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
    if (!value) return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    // Another program may have left bytes under our name that are no text.
    if (find_utf8_fault(text)) return Error("Secret Service: valor guardado no es UTF-8 válido.");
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
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(credential_schema(), nullptr, &error, kTargetAttribute, target.c_str(), nullptr);
    if (error) return take_error(error);
    return success();
  }
};

}  // namespace

std::shared_ptr<CredentialStore> platform_credential_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace nuvel::credentials
