#include "pipeline/SharedOnDeviceModel.h"

#include "pipeline/EmbeddedOnDeviceModel.h"
#include "platform/concurrency/WorkPool.h"

namespace quellmar {

const std::shared_ptr<platform::OnDeviceModel>& sharedOnDeviceModel() {
  static const std::shared_ptr<platform::OnDeviceModel> model =
      std::make_shared<EmbeddedOnDeviceModel>(platform::WorkPool::shared().blocking());
  return model;
}

platform::SystemLanguageModel defaultSystemLanguageModel() {
  return {sharedOnDeviceModel(), platform::SystemLanguageModel::UseCase::general,
          platform::SystemLanguageModel::Guardrails::permissiveContentTransformations};
}

}  // namespace quellmar
