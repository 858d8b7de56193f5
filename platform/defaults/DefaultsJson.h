#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"

namespace quellmar::platform {

// The largest settings file that is read; a larger one counts as unreadable.
inline constexpr std::size_t maximumSettingsFileSize = 1024 * 1024;

// The objects of a settings file: one JSON object, key to object. Integers
// and floating-point numbers keep their JSON forms (2 and 2.0); a date is
// the object {"$date": "2025-01-02T03:04:05.000006Z"} (UTC, microseconds).
// Fails, saying why, for bytes over the size limit, that are not UTF-8 JSON
// or whose top level is no object. A key whose value holds a JSON null is
// skipped.
std::expected<DefaultsValue::Dictionary, std::string> decodeSettings(std::string_view bytes);

// The JSON text of `values`, indented. Fails, saying why, for a number that
// is not finite or a text over the size limit.
std::expected<std::string, std::string> encodeSettings(const DefaultsValue::Dictionary& values);

}  // namespace quellmar::platform
