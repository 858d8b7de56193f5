/*
 * Turns a model choice into the string it is stored as and back again. Both directions share the
 * two constants below, so changing either spelling makes values already stored read as none.
 */
#include "pipeline/ModelChoice.h"

namespace quellmar {

namespace {
constexpr std::string_view kApple = "apple";
constexpr std::string_view kLocalPrefix = "local:";
}  // namespace

std::optional<ModelChoice> ModelChoice::fromStorageValue(std::string_view stored) {
  if (stored == kApple) return appleOnDevice();
  if (stored.starts_with(kLocalPrefix)) {
    // An unknown name after "local:" drops through to none, as does "local:" alone.
    if (auto model = fromRawValue<LocalModel>(stored.substr(kLocalPrefix.size()))) return local(*model);
  }
  return std::nullopt;
}

std::string ModelChoice::storageValue() const {
  if (!model_) return std::string(kApple);
  return std::string(kLocalPrefix) + std::string(rawValue(*model_));
}

std::string_view ModelChoice::displayName() const {
  return model_ ? quellmar::displayName(*model_) : std::string_view("On-device");
}

}  // namespace quellmar
