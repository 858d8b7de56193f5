// The system's spell checker and language recogniser as the process's, as
// the application installs them: for test programs that check real text.
#include "platform/language/linux/Cld2LanguageRecognizer.h"
#include "platform/spell/linux/SystemSpellChecker.h"

namespace {

const bool installed = [] {
  using namespace quellmar::platform;
  installSharedSpellChecker(systemSpellChecker);
  installLanguageRecognizers([]() -> std::unique_ptr<LanguageRecognizer> {
    return std::make_unique<Cld2LanguageRecognizer>();
  });
  return true;
}();

}  // namespace
