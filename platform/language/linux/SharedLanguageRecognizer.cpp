// Which recogniser makeLanguageRecognizer() makes.
#include <atomic>

#include "platform/language/LanguageRecognizer.h"
#include "platform/language/linux/Cld2LanguageRecognizer.h"

namespace quellmar::platform {

namespace {
// Null means no override is alive; otherwise the pointer is borrowed from the override that set
// it.
std::atomic<const LanguageRecognizerFactory*> installed{nullptr};
}  // namespace

std::unique_ptr<LanguageRecognizer> makeSystemLanguageRecognizer() { return std::make_unique<Cld2LanguageRecognizer>(); }

std::unique_ptr<LanguageRecognizer> makeLanguageRecognizer() {
  // The acquire pairs with the release in the override's exchange, so another thread that sees the
  // pointer also sees the finished factory behind it.
  if (const LanguageRecognizerFactory* factory = installed.load(std::memory_order_acquire)) return (*factory)();
  return makeSystemLanguageRecognizer();
}

LanguageRecognizerOverride::LanguageRecognizerOverride(LanguageRecognizerFactory factory)
    : factory_(std::move(factory)), previous_(installed.exchange(&factory_, std::memory_order_acq_rel)) {}

// Restores the displaced factory, or null for the outermost override, which brings CLD2 back.
LanguageRecognizerOverride::~LanguageRecognizerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
