/*
 * Makes one EmbeddedOnDeviceModel on the first call, given the shared work pool's blocking()
 * executor, and wraps it for general use with guardrails that permit content transformations.
 */
#include "pipeline/SharedOnDeviceModel.h"

#include "platform/concurrency/WorkPool.h"

namespace quellmar {

const std::shared_ptr<EmbeddedOnDeviceModel>& sharedOnDeviceModel() {
  static const std::shared_ptr<EmbeddedOnDeviceModel> model =
      std::make_shared<EmbeddedOnDeviceModel>(platform::WorkPool::shared().blocking());
  return model;
}

platform::SystemLanguageModel defaultSystemLanguageModel() {
  return {sharedOnDeviceModel(), platform::SystemLanguageModel::UseCase::general,
          platform::SystemLanguageModel::Guardrails::permissiveContentTransformations};
}

}  // namespace quellmar
