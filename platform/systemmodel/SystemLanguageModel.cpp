/*
 * Forwards availability questions to the shared model and spells the answer for logs; the use case
 * and guardrails are only stored here.
 */
#include "platform/systemmodel/SystemLanguageModel.h"

#include "platform/systemmodel/OnDeviceModel.h"

namespace quellmar::platform {

SystemLanguageModel::SystemLanguageModel(std::shared_ptr<OnDeviceModel> model, UseCase useCase, Guardrails guardrails)
    : model_(std::move(model)), useCase_(useCase), guardrails_(guardrails) {}

std::string SystemLanguageModel::Availability::description() const {
  if (!unavailableReason) return "available";
  return "unavailable(" + std::string(rawValue(*unavailableReason)) + ")";
}

// Asked afresh on each call, so two calls may answer differently; model_ must not be null.
SystemLanguageModel::Availability SystemLanguageModel::availability() const { return model_->availability(); }

}  // namespace quellmar::platform
