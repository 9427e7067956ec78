#pragma once
// A step's value or the reason it has none: what a function gives in place
// of a flag and a message filled in through a pointer. The reason is a text
// for the one who reads the program's message; a Result never throws.

#include <optional>
#include <string>
#include <utility>

namespace dos {

// The reason a step failed, as a function returns it: `return Failure{why};`
// turns into any Result.
struct Failure {
  std::string reason;
};

template <class T>
class [[nodiscard]] Result {
 public:
  // Made from a value (a success) or from a Failure, both on purpose
  // implicitly: a function returns either as it stands.
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  // Why there is no value; "" when ok().
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// A step that gives nothing but success or a reason.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // a success
  Outcome(Failure failure) : ok_(false), reason_(std::move(failure.reason)) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& reason() const { return reason_; }

 private:
  bool ok_ = true;
  std::string reason_;
};

}  // namespace dos
