/*
 * Keeps credentials in a map behind one mutex; each operation checks the failure text under that
 * lock before it touches the map.
 */
#include "credentials/memory_store.h"

namespace nuvel::credentials {

Result<std::optional<std::string>> MemoryCredentialStore::read(const std::string& target) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  auto found = values_.find(target);
  if (found == values_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

// A second write to the same target replaces its value; the entry name is not kept.
Result<void> MemoryCredentialStore::write(const std::string& target, std::string_view, std::string_view value) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  values_[target] = std::string(value);
  return success();
}

Result<void> MemoryCredentialStore::remove(const std::string& target) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  values_.erase(target);
  return success();
}

// Passing nullopt ends the failure, and values written before it can be read again.
void MemoryCredentialStore::fail_with(std::optional<std::string> text) {
  std::lock_guard<std::mutex> hold(mutex_);
  failure_ = std::move(text);
}

}  // namespace nuvel::credentials
