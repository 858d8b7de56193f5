#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The fields of one generated reply, read back through its schema.
class GeneratedContent {
 public:
  explicit GeneratedContent(std::map<std::string, std::u16string, std::less<>> strings) : strings_(std::move(strings)) {}

  // The value of a property of the schema it was decoded with.
  const std::u16string& string(std::string_view property) const;

 private:
  std::map<std::string, std::u16string, std::less<>> strings_;
};

// What a guided generation must produce: an object whose properties are all
// strings without guides, each with a description the model is shown.
struct GenerationSchema {
  struct Property {
    std::string name;
    std::string description;
    bool operator==(const Property&) const = default;
  };

  std::optional<std::string> description;  // of the type as a whole
  std::vector<Property> properties;

  // The schema as JSON Schema, the form a model is shown it in.
  nlohmann::json json() const;

  // Reads a model's output as an object of exactly these properties; throws
  // GenerationError (decodingFailure) when it is not.
  GeneratedContent decode(std::string_view output) const;

  bool operator==(const GenerationSchema&) const = default;
};

}  // namespace quellmar::platform
