#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"

namespace quellmar::platform {

// The largest settings file that is read; a larger one counts as unreadable.
inline constexpr std::size_t maximumSettingsFileSize = 1024 * 1024;
// The deepest nesting of arrays and objects read, the file's own object
// included; a deeper file counts as unreadable.
inline constexpr int maximumSettingsDepth = 64;

// A settings file: one JSON object, key to object. Integers and
// floating-point numbers keep their JSON forms (2 and 2.0); a date is the
// object {"$date": "2025-01-02T03:04:05.000006Z"} (UTC, microseconds).
struct SettingsFile {
  DefaultsValue::Dictionary values;
  // The keys whose value is no defaults object (it holds a null somewhere),
  // each with its JSON text exactly as the file holds it, so that a rewrite
  // keeps them.
  std::map<std::string, std::string, std::less<>> otherKeys;
  friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
};

// Fails, saying why, for bytes over the size limit, that are not UTF-8
// JSON, whose top level is no object or that nest deeper than the limit.
std::expected<SettingsFile, std::string> decodeSettings(std::string_view bytes);

// The JSON text of `settings`, indented. Fails, saying why, for a number
// that is not finite or a text over the size limit.
std::expected<std::string, std::string> encodeSettings(const SettingsFile& settings);

}  // namespace quellmar::platform
