#pragma once

#include <string>

#include "pipeline/CorrectorError.h"
#include "pipeline/LocalModel.h"
#include "pipeline/ModelLoadFailure.h"

namespace quellmar {

// A local model that a chunk needs could not be had, so the run ends and
// says which model and why.
class LocalModelUnavailable final : public CorrectorError {
 public:
  LocalModelUnavailable(LocalModel model, ModelLoadFailure failure)
      : CorrectorError(CorrectorErrorKind::localModelUnavailable,
                       std::string(rawValue(model)) + ", " + std::string(rawValue(failure))),
        model_(model),
        failure_(failure) {}

  LocalModel model() const { return model_; }
  ModelLoadFailure failure() const { return failure_; }
  // The sentence the user sees.
  std::string message() const { return modelUnavailableMessage(model_, failure_); }

 private:
  LocalModel model_;
  ModelLoadFailure failure_;
};

}  // namespace quellmar
