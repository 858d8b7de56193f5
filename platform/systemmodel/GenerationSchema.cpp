/*
 * Describes a reply's string properties to the model and reads its output back against the same
 * list. json() requires each listed property and forbids others; decode() checks the output for
 * the same and hands the converted strings to GeneratedContent, which looks them up by name.
 */
#include "platform/systemmodel/GenerationSchema.h"

#include "platform/systemmodel/GenerationError.h"
#include "platform/text/Utf.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quellmar::platform {

const std::u16string& GeneratedContent::string(std::string_view property) const {
  const auto found = strings_.find(property);
  if (found == strings_.end()) throw std::out_of_range("no generated property " + std::string(property));
  return found->second;
}

nlohmann::json GenerationSchema::json() const {
  auto properties = nlohmann::json::object();
  auto required = nlohmann::json::array();
  // nlohmann::json sorts object keys by name, so the declared order survives only in `required`.
  for (const auto& property : this->properties) {
    properties[property.name] = {{"type", "string"}, {"description", property.description}};
    required.push_back(property.name);
  }
  nlohmann::json schema = {{"type", "object"},
                           {"properties", properties},
                           {"required", required},
                           {"additionalProperties", false}};
  if (description) schema["description"] = *description;
  return schema;
}

GeneratedContent GenerationSchema::decode(std::string_view output) const {
  // Malformed text yields a discarded value instead of an exception, and the object check below
  // rejects it.
  const auto parsed = nlohmann::json::parse(output, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) throw GenerationError(GenerationErrorKind::decodingFailure, "the output is not a JSON object");
  // Equal counts, with every name found below, leave no room for extras: for a and b, output {a,
  // b, c} fails here and {a, c} fails at b. Property names must be distinct, as repeats collapse
  // in JSON.
  if (parsed.size() != properties.size()) {
    throw GenerationError(GenerationErrorKind::decodingFailure, "the output has other properties than the schema");
  }
  std::map<std::string, std::u16string, std::less<>> strings;
  for (const auto& property : properties) {
    const auto value = parsed.find(property.name);
    if (value == parsed.end() || !value->is_string()) {
      throw GenerationError(GenerationErrorKind::decodingFailure, "no string property " + property.name);
    }
    strings.emplace(property.name, text::fromUtf8(value->get_ref<const std::string&>()));
  }
  return GeneratedContent(std::move(strings));
}

}  // namespace quellmar::platform
