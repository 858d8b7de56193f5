#include "app/AppDelegate.h"

#include <cstdio>

#include "platform/defaults/UserDefaults.h"
#include "platform/input/linux/X11Input.h"
#include "platform/log/Logger.h"
#include "platform/text/Utf.h"

namespace quellmar {

AppDelegate::AppDelegate(QuitSequence::Services quitServices) : quit_(std::move(quitServices)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
  if (std::exchange(launched_, true)) return;
  // Opening the settings finds an unreadable file at once; it is reported then.
  platform::UserDefaults::standard().setProblemReporter([this](const std::u16string& message) { report(message); });
  auto input = platform::X11Input::create();
  if (input) {
    input_ = std::move(*input);
  } else {
    platform::Logger::app().error("Triggers are unavailable: {}", input.error().description());
    report(text::fromUtf8(input.error().message()));
  }
}

void AppDelegate::report(const std::u16string& message) {
  std::fprintf(stderr, "%s\n", text::toUtf8(message).c_str());
}

}  // namespace quellmar
