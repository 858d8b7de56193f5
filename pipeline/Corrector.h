#pragma once

#include <asio/awaitable.hpp>

#include <string>
#include <vector>

#include "pipeline/CorrectionOutcome.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/TextEdit.h"

namespace quellmar {

// A correction back end. Each serialises its own state: its operations run
// one at a time on its own executor, and another call may enter while one
// awaits a model.
class Corrector {
 public:
  Corrector() = default;
  Corrector(const Corrector&) = delete;
  Corrector& operator=(const Corrector&) = delete;
  virtual ~Corrector() = default;

  // The edits that correct `text`, their ranges in `text`. Throws
  // CorrectorError, platform::Cancelled, or an error of the model call.
  virtual asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) = 0;

  // The display names of the models asked during the last correction, in the
  // order first asked; none unless a back end keeps track of them.
  virtual asio::awaitable<std::vector<std::string>> answeringModels();

  // The outcome of the last correction that returned normally.
  virtual asio::awaitable<CorrectionOutcome> outcome() = 0;
};

}  // namespace quellmar
