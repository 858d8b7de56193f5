#pragma once

#include <string>

#include "pipeline/LocalModel.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

// Why a local model's last download or load came to nothing: its weights
// did not all arrive (and why, where a person can mend it), or they are on
// disk and would not load.
enum class ModelLoadFailure { download, hubUnreachable, noSpace, load };

template <>
struct CaseNameTable<ModelLoadFailure> {
  static constexpr CaseNames<ModelLoadFailure, 4> names{{{
      {ModelLoadFailure::download, "download"},
      {ModelLoadFailure::hubUnreachable, "hubUnreachable"},
      {ModelLoadFailure::noSpace, "noSpace"},
      {ModelLoadFailure::load, "load"},
  }}};
};

// What a correction that needed `model` says: "Qwen3.5 2B is not
// downloaded: the model hub could not be reached."
std::string modelUnavailableMessage(LocalModel model, ModelLoadFailure failure);

// What the application says when the model it was told to use failed to
// arrive: "Could not download Qwen3.5 2B: the model hub could not be reached."
std::string modelFailedMessage(LocalModel model, ModelLoadFailure failure);

}  // namespace quellmar
