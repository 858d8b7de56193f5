#pragma once

#include <mutex>

#include "pipeline/CorrectionLanguage.h"
#include "platform/concurrency/BlockingPool.h"
#include "platform/systemmodel/OnDeviceModel.h"

namespace quellmar {

// The on-device model this system carries: a small deterministic corrector
// on the system spell checker. It understands only the correction requests
// of this system's own instructions and prompts. It fixes only the
// misspellings whose fix the evidence makes certain (fixingSpelling) and
// the grammar and apostrophe slips its curated rules are sure of
// (fixingGrammar), collapses runs of spaces, takes out blanks before a comma or a full stop
// that ends a sentence (closingUpCommasAndFullStops), and capitalises the first letter when the
// instructions ask for it and the text is written in sentences; everything
// else stays as the user wrote it. It loads the dictionaries of the
// languages it corrects (the user's enabled ones) only; the words of the
// others it tells from their lighter word lists.
// Safe to call from any thread.
class EmbeddedOnDeviceModel final : public platform::OnDeviceModel {
 public:
  // The work of every request runs on `blocking`, which outlives the model,
  // so the caller's executor stays free while it runs.
  // It corrects every language until it is told otherwise.
  explicit EmbeddedOnDeviceModel(platform::BlockingPool& blocking);

  // The languages it corrects from the next request on. The dictionaries of
  // languages it no longer corrects are let go; a language's dictionary
  // loads when a request first needs it.
  void setLanguages(LanguageSet languages);

  // Available while the dictionary of at least one corrected language is
  // installed; without any, unavailable for a reason of this platform's own
  // (`other`): there is nothing to wait for, a package is missing.
  platform::SystemLanguageModel::Availability availability() const override;

  // A JSON object with the schema's one property. Throws
  // platform::GenerationError for a request it does not understand, and
  // platform::Cancelled when its task is cancelled while it works (it stops
  // between words).
  asio::awaitable<std::string> generate(platform::GenerationRequest request) override;

 private:
  LanguageSet languages() const;

  platform::BlockingPool& blocking_;
  mutable std::mutex mutex_;
  LanguageSet languages_;
};

}  // namespace quellmar
