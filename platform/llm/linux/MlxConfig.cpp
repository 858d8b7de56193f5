/*
 * Looks settings up in a checkpoint's config.json and turns a missing or unfit one into an
 * invalidModel error. textSettings first merges the text model's settings into one object; the
 * readers then find a dotted path in it through findSetting and check the value's kind and range
 * before converting it. A required reader throws when the setting is absent, an optional one
 * returns none, and both throw when a value is there but of the wrong kind.
 */
#include "platform/llm/linux/MlxConfig.h"

#include <cstdint>
#include <limits>
#include <string>

namespace quellmar::platform {

using nlohmann::json;

json textSettings(const json& config) {
  // A config that is not an object becomes an empty one, so the first required setting is reported
  // as missing instead of json throwing a type error.
  json settings = config.is_object() ? config : json::object();
  if (auto text = settings.find("text_config"); text != settings.end() && text->is_object())
    for (const auto& [key, value] : text->items()) settings[key] = value;
  return settings;
}

const json* findSetting(const json& settings, std::string_view path) {
  const json* value = &settings;
  while (true) {
    // "a.b" takes two passes: the first looks up "a", the second finds no dot, looks up "b" and
    // returns it.
    const auto dot = path.find('.');
    if (!value->is_object()) return nullptr;
    const auto found = value->find(std::string(path.substr(0, dot)));
    // An explicit null counts as absent, so optional settings fall back to their defaults.
    if (found == value->end() || found->is_null()) return nullptr;
    value = &*found;
    if (dot == std::string_view::npos) return value;
    path.remove_prefix(dot + 1);
  }
}

ModelRuntimeError missingSetting(std::string_view path) {
  return ModelRuntimeError(ModelRuntimeErrorKind::invalidModel,
                           "config.json has no setting \"" + std::string(path) + "\"");
}

ModelRuntimeError invalidSetting(std::string_view path, std::string_view problem) {
  return ModelRuntimeError(ModelRuntimeErrorKind::invalidModel,
                           "config.json setting \"" + std::string(path) + "\" " + std::string(problem));
}

const json& requiredSetting(const json& settings, std::string_view path) {
  const auto* value = findSetting(settings, path);
  if (!value) throw missingSetting(path);
  return *value;
}

namespace {

// A negative number read as int64 stays negative; one beyond int64 wraps to negative.
std::uint32_t countFrom(const json& value, std::string_view path, std::int64_t least, std::string_view problem) {
  // The kind is tested first because get would convert a float silently; 4.0 is refused. The upper
  // bound keeps the final conversion lossless.
  if (!value.is_number_integer() || value.get<std::int64_t>() < least ||
      value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
    throw invalidSetting(path, problem);
  return value.get<std::uint32_t>();
}

std::uint32_t positiveCount(const json& value, std::string_view path) {
  return countFrom(value, path, 1, "is not a positive whole number");
}

float number(const json& value, std::string_view path) {
  if (!value.is_number()) throw invalidSetting(path, "is not a number");
  // Whole numbers pass too: 10000 reads as 10000.0f.
  return value.get<float>();
}

}  // namespace

std::uint32_t settingCount(const json& value, std::string_view path) {
  return countFrom(value, path, 0, "is not a whole number");
}

std::uint32_t requiredCount(const json& settings, std::string_view path) {
  return settingCount(requiredSetting(settings, path), path);
}

std::optional<std::uint32_t> optionalCount(const json& settings, std::string_view path) {
  const auto* value = findSetting(settings, path);
  return value ? std::optional(settingCount(*value, path)) : std::nullopt;
}

std::uint32_t requiredPositiveCount(const json& settings, std::string_view path) {
  return positiveCount(requiredSetting(settings, path), path);
}

std::optional<std::uint32_t> optionalPositiveCount(const json& settings, std::string_view path) {
  const auto* value = findSetting(settings, path);
  return value ? std::optional(positiveCount(*value, path)) : std::nullopt;
}

float requiredNumber(const json& settings, std::string_view path) {
  return number(requiredSetting(settings, path), path);
}

std::optional<float> optionalNumber(const json& settings, std::string_view path) {
  const auto* value = findSetting(settings, path);
  return value ? std::optional(number(*value, path)) : std::nullopt;
}

}  // namespace quellmar::platform
