#pragma once
// A credential store in memory, for tests: nothing leaves the process.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "credentials/store.h"

namespace nuvel::credentials {

// `fail_with` makes every later call answer that text, as a store that
// stopped answering.
class MemoryCredentialStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& target) override;
  Result<void> write(const std::string& target, std::string_view entry, std::string_view value) override;
  Result<void> remove(const std::string& target) override;
  void fail_with(std::optional<std::string> text);

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::optional<std::string> failure_;
};

}  // namespace nuvel::credentials
