#pragma once
// Errors travel as values: a command body answers either its result or one
// error text, which the dispatcher hands to the page unchanged.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace nuvel {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  static Error poisoned() { return Error(kPoisonedLockText); }
  // One of the native side's fixed sentences (core/sentences.h) with a lower
  // layer's own words after it: "<sentence>: <detail>", which the interface
  // shows as its text of the sentence, the detail after it as it came.
  static Error with_detail(const char* sentence, const std::string& detail) {
    return Error(std::string(sentence) + ": " + detail);
  }

 private:
  std::string text_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& value() const& { return std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

inline Result<void> success() { return {}; }

}  // namespace nuvel

// Propagates the error of an expression yielding a Result.
#define NUVEL_TRY(expr)                             \
  do {                                              \
    auto&& nuvel_try_r_ = (expr);                   \
    if (!nuvel_try_r_) return nuvel_try_r_.error(); \
  } while (0)
