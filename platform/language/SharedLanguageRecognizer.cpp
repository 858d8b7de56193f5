// Which recogniser makeLanguageRecognizer() makes.
#include <atomic>

#include "platform/language/LanguageRecognizer.h"
#include "platform/util/InstalledAtStart.h"

namespace quellmar::platform {

namespace {
// Points at the factory inside the newest living override, which owns it; null while there is
// none.
std::atomic<const LanguageRecognizerFactory*> installed{nullptr};
constinit InstalledAtStart<std::unique_ptr<LanguageRecognizer>()> processFactory("language recogniser");
}  // namespace

std::unique_ptr<LanguageRecognizer> makeLanguageRecognizer() {
  if (const LanguageRecognizerFactory* factory = installed.load(std::memory_order_acquire)) return (*factory)();
  return processFactory.get()();
}

void installLanguageRecognizers(std::unique_ptr<LanguageRecognizer> (*factory)()) {
  processFactory.install(factory);
}

// Relies on factory_ being declared before previous_: the factory is in place before its address
// is published. Overrides nest, each remembering the one it displaced.
LanguageRecognizerOverride::LanguageRecognizerOverride(LanguageRecognizerFactory factory)
    : factory_(std::move(factory)), previous_(installed.exchange(&factory_, std::memory_order_acq_rel)) {}

// Nested overrides must end in reverse order, or a pointer to a destroyed factory would be put
// back.
LanguageRecognizerOverride::~LanguageRecognizerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
