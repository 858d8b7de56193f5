#pragma once

#include <memory>

#include "pipeline/EmbeddedOnDeviceModel.h"
#include "platform/systemmodel/SystemLanguageModel.h"

namespace quellmar {

// The process's one on-device model, shared by every corrector and the
// permissions model: an EmbeddedOnDeviceModel working on the shared work
// pool. Made on first use, from any thread.
const std::shared_ptr<EmbeddedOnDeviceModel>& sharedOnDeviceModel();

// The shared model for open-ended text tasks, as the permissions model
// reads its availability.
platform::SystemLanguageModel defaultSystemLanguageModel();

}  // namespace quellmar
