#include "platform/llm/ModelLoader.h"

namespace quellmar::platform {

const std::vector<std::string>& modelFilePatterns() {
  static const std::vector<std::string> patterns{"*.safetensors", "*.json", "*.jinja"};
  return patterns;
}

}  // namespace quellmar::platform
