#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"

namespace quellmar::platform {

// A user-defaults domain: objects stored by key, kept across runs; on Linux
// one JSON file under $XDG_CONFIG_HOME/quellmar/ (JsonFileDefaults).
// Confined to the main thread.
class UserDefaults {
 public:
  // Receives a sentence for the user about a problem of the domain (its
  // file could not be read, a change could not be saved).
  using ProblemReporter = std::function<void(const std::u16string& message)>;

  UserDefaults() = default;
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;
  virtual ~UserDefaults() = default;

  // The object stored under `key`; none when nothing is.
  virtual std::optional<DefaultsValue> object(std::string_view key) const = 0;

  // Stores `value` under `key`. A change that cannot be saved is logged,
  // kept for this run and reported.
  virtual void set(std::string_view key, DefaultsValue value) = 0;

  // Removes what is stored under `key`, if anything.
  virtual void remove(std::string_view key) = 0;

  // Where the domain's problems go from now on; problems that arose before
  // any reporter was set are handed to this one at once.
  virtual void setProblemReporter(ProblemReporter reporter) = 0;
};

}  // namespace quellmar::platform
