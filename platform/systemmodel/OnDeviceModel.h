#pragma once

#include "platform/systemmodel/GenerationOptions.h"
#include "platform/systemmodel/GenerationSchema.h"
#include "platform/systemmodel/SystemLanguageModel.h"

#include <asio/awaitable.hpp>

#include <string>

namespace quellmar::platform {

enum class IncludeSchemaInPrompt { no, yes };

// One request to the model: a fresh exchange, nothing carried over from
// any earlier one.
struct GenerationRequest {
  SystemLanguageModel::UseCase useCase;
  SystemLanguageModel::Guardrails guardrails;
  std::u16string instructions;
  std::u16string prompt;
  GenerationSchema schema;
  IncludeSchemaInPrompt includeSchemaInPrompt;
  GenerationOptions options;
  bool operator==(const GenerationRequest&) const = default;
};

// The model that runs on this machine, behind SystemLanguageModel. This
// system carries an embedded one of its own; tests script a fake.
class OnDeviceModel {
 public:
  OnDeviceModel() = default;
  OnDeviceModel(const OnDeviceModel&) = delete;
  OnDeviceModel& operator=(const OnDeviceModel&) = delete;
  virtual ~OnDeviceModel() = default;

  virtual SystemLanguageModel::Availability availability() const = 0;

  // The model's output for `request`: JSON text meant to follow its schema.
  // Throws GenerationError when the model cannot answer, Cancelled when its
  // task is cancelled while it works.
  virtual asio::awaitable<std::string> generate(GenerationRequest request) = 0;
};

}  // namespace quellmar::platform
