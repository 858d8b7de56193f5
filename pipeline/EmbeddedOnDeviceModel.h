#pragma once

#include "platform/systemmodel/OnDeviceModel.h"

namespace quellmar {

// The on-device model this system carries: a small deterministic corrector
// on the system spell checker. It understands only the correction requests
// of this system's own instructions and prompts. Within the chunk's
// language it replaces an unknown word by the checker's best suggestion
// when that is a close, confident fix (at most two edits, the word's letter
// case kept, itself a known word), writes German ae, oe, ue and ss as
// umlauts where only that form is known, collapses runs of spaces, and
// capitalises the first letter when the instructions ask for it. Nothing
// else changes. Safe to call from any thread.
class EmbeddedOnDeviceModel final : public platform::OnDeviceModel {
 public:
  // Available while the dictionary of at least one corrected language is
  // installed.
  platform::SystemLanguageModel::Availability availability() const override;

  // A JSON object with the schema's one property. Throws
  // platform::GenerationError for a request it does not understand.
  asio::awaitable<std::string> generate(platform::GenerationRequest request) override;
};

}  // namespace quellmar
