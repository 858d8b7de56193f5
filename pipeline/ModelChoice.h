#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pipeline/LocalModel.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

// Which model corrects: a local model, or the on-device model.
class ModelChoice {
 public:
  static ModelChoice local(LocalModel model) { return ModelChoice(model); }
  static ModelChoice appleOnDevice() { return ModelChoice(std::nullopt); }

  // "apple", or "local:" followed by the local model's case name; anything
  // else gives none.
  static std::optional<ModelChoice> fromStorageValue(std::string_view stored);

  bool isLocal() const { return model_.has_value(); }
  // The local model of a `local` choice; none for the on-device model.
  std::optional<LocalModel> localModel() const { return model_; }

  std::string storageValue() const;
  std::string_view displayName() const;

  friend bool operator==(const ModelChoice&, const ModelChoice&) = default;
  friend auto operator<=>(const ModelChoice&, const ModelChoice&) = default;

 private:
  explicit ModelChoice(std::optional<LocalModel> model) : model_(model) {}
  std::optional<LocalModel> model_;
};

// The application-wide back end.
enum class CorrectorBackend { appleOnDevice, local };

template <>
struct CaseNameTable<CorrectorBackend> {
  static constexpr CaseNames<CorrectorBackend, 2> names{{{
      {CorrectorBackend::appleOnDevice, "appleOnDevice"},
      {CorrectorBackend::local, "local"},
  }}};
};

}  // namespace quellmar
