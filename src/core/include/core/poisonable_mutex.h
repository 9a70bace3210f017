#pragma once
// A mutex that remembers a failure. C++ mutexes do not poison, so the guard
// marks its mutex poisoned when it is released while an exception unwinds:
// the data it guards may be half-written, and from then on every lock attempt
// answers the poisoned-lock error instead of the value.
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "core/result.h"

namespace nuvel {

template <class T>
struct is_unique_ptr : std::false_type {};
template <class T, class D>
struct is_unique_ptr<std::unique_ptr<T, D>> : std::true_type {};

template <class T>
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() { release(); }

    // A guarded unique_ptr dereferences to what it owns (the database
    // connection); any other value to itself.
    decltype(auto) operator*() {
      if constexpr (is_unique_ptr<T>::value)
        return (*owner_->value_);
      else
        return (owner_->value_);
    }
    auto* operator->() { return &**this; }

    void release() {
      if (!owner_) return;
      if (std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
      owner_->mutex_.unlock();
      owner_ = nullptr;
    }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex* owner) : owner_(owner), exceptions_(std::uncaught_exceptions()) {}
    PoisonableMutex* owner_;
    int exceptions_;
  };

  template <class... A>
  explicit PoisonableMutex(A&&... args) : value_(std::forward<A>(args)...) {}

  // Locks and answers the guard, or the poisoned-lock error (unlocked again).
  Result<Guard> lock() {
    mutex_.lock();
    if (poisoned_) {
      mutex_.unlock();
      return Error::poisoned();
    }
    return Guard(this);
  }

  bool poisoned() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

}  // namespace nuvel
