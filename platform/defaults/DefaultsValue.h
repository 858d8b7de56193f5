#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quellmar::platform {

// One object stored in the user defaults: a Bool, an integer, a floating-point
// number, a string, a date, or an array or dictionary of such objects.
// Integers and floating-point numbers are different types: 2 and 2.0 are
// not equal.
class DefaultsValue {
 public:
  using Date = std::chrono::sys_time<std::chrono::microseconds>;
  using Array = std::vector<DefaultsValue>;
  using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;
  using Storage = std::variant<bool, std::int64_t, double, std::string, Date, Array, Dictionary>;

  // No implicit conversions: a literal 1 must not turn into a Bool.
  static DefaultsValue boolean(bool value) { return DefaultsValue(std::in_place_type<bool>, value); }
  static DefaultsValue integer(std::int64_t value) { return DefaultsValue(std::in_place_type<std::int64_t>, value); }
  static DefaultsValue floating(double value) { return DefaultsValue(std::in_place_type<double>, value); }
  static DefaultsValue string(std::string value) {
    return DefaultsValue(std::in_place_type<std::string>, std::move(value));
  }
  static DefaultsValue date(Date value) { return DefaultsValue(std::in_place_type<Date>, value); }
  static DefaultsValue array(Array value) { return DefaultsValue(std::in_place_type<Array>, std::move(value)); }
  static DefaultsValue dictionary(Dictionary value) {
    return DefaultsValue(std::in_place_type<Dictionary>, std::move(value));
  }

  // The value when it has type T, else null.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&storage_);
  }

  const Storage& storage() const { return storage_; }

  friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

 private:
  template <class T, class Value>
  DefaultsValue(std::in_place_type_t<T> type, Value&& value) : storage_(type, std::forward<Value>(value)) {}

  Storage storage_;
};

}  // namespace quellmar::platform
