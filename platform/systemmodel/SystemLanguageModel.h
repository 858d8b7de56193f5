#pragma once

#include "platform/util/CaseNames.h"

#include <memory>
#include <optional>
#include <string>

namespace quellmar::platform {

class OnDeviceModel;

// The on-device language model, set up for one use case and one level of
// guardrails; on Linux the embedded model behind OnDeviceModel, Quellmar's
// own spelling and spacing corrector. A handle: copies share the model
// behind it.
class SystemLanguageModel {
 public:
  enum class UseCase {
    general,  // open-ended text tasks
  };

  enum class Guardrails {
    permissiveContentTransformations,  // the user's own text may be rewritten whatever it says
  };

  // Whether the model can answer now, and why not.
  struct Availability {
    enum class UnavailableReason {
      deviceNotEligible,            // this machine cannot run the model
      appleIntelligenceNotEnabled,  // the user has not turned the model on
      modelNotReady,                // the model's assets are missing or still being prepared
      other,                        // a reason this system does not know
    };

    static Availability available() { return {}; }
    static Availability unavailable(UnavailableReason reason) { return {reason}; }

    bool isAvailable() const { return !unavailableReason; }

    std::optional<UnavailableReason> unavailableReason;  // none when available
    bool operator==(const Availability&) const = default;

    // "available", or "unavailable(modelNotReady)", as log lines name it.
    std::string description() const;
  };

  SystemLanguageModel(std::shared_ptr<OnDeviceModel> model, UseCase useCase, Guardrails guardrails);

  Availability availability() const;
  bool isAvailable() const { return availability().isAvailable(); }

  UseCase useCase() const { return useCase_; }
  Guardrails guardrails() const { return guardrails_; }
  const std::shared_ptr<OnDeviceModel>& model() const { return model_; }

 private:
  std::shared_ptr<OnDeviceModel> model_;
  UseCase useCase_;
  Guardrails guardrails_;
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::SystemLanguageModel::Availability::UnavailableReason> {
  using Reason = platform::SystemLanguageModel::Availability::UnavailableReason;
  static constexpr CaseNames<Reason, 4> names{{{
      {Reason::deviceNotEligible, "deviceNotEligible"},
      {Reason::appleIntelligenceNotEnabled, "appleIntelligenceNotEnabled"},
      {Reason::modelNotReady, "modelNotReady"},
      {Reason::other, "other"},
  }}};
};

template <>
struct CaseNameTable<platform::SystemLanguageModel::UseCase> {
  static constexpr CaseNames<platform::SystemLanguageModel::UseCase, 1> names{{{
      {platform::SystemLanguageModel::UseCase::general, "general"},
  }}};
};

template <>
struct CaseNameTable<platform::SystemLanguageModel::Guardrails> {
  static constexpr CaseNames<platform::SystemLanguageModel::Guardrails, 1> names{{{
      {platform::SystemLanguageModel::Guardrails::permissiveContentTransformations, "permissiveContentTransformations"},
  }}};
};

}  // namespace quellmar
