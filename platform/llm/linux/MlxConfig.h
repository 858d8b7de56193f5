#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

// The text model's settings in config.json: a multimodal checkpoint nests
// them under "text_config", which overrides the top level.
nlohmann::json textSettings(const nlohmann::json& config);

// The setting at `path`, a key or a dotted path such as
// "rope_parameters.full_attention.rope_theta"; null when a part of it is
// missing or null.
const nlohmann::json* findSetting(const nlohmann::json& settings, std::string_view path);

// The invalidModel errors naming a setting: config.json lacks it, or it
// `problem` (such as "is not a number").
ModelRuntimeError missingSetting(std::string_view path);
ModelRuntimeError invalidSetting(std::string_view path, std::string_view problem);

// The readers below throw missingSetting for a required setting that is
// absent and invalidSetting for one of the wrong kind. A count is a whole
// number up to 2^31 - 1, which every GGUF count can hold; a positive count
// is at least 1.
const nlohmann::json& requiredSetting(const nlohmann::json& settings, std::string_view path);
// `value`, the setting found at `path`, as a count.
std::uint32_t settingCount(const nlohmann::json& value, std::string_view path);
std::uint32_t requiredCount(const nlohmann::json& settings, std::string_view path);
std::optional<std::uint32_t> optionalCount(const nlohmann::json& settings, std::string_view path);
std::uint32_t requiredPositiveCount(const nlohmann::json& settings, std::string_view path);
std::optional<std::uint32_t> optionalPositiveCount(const nlohmann::json& settings, std::string_view path);
float requiredNumber(const nlohmann::json& settings, std::string_view path);
std::optional<float> optionalNumber(const nlohmann::json& settings, std::string_view path);

}  // namespace quellmar::platform
