#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "desktop/OverlayPanel.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/UnavailableInput.h"
#include "platform/input/linux/X11Input.h"
#include "platform/pasteboard/linux/X11Pasteboard.h"
#include "platform/workspace/Workspace.h"

namespace quellmar {

// The X11 session the application corrects in: its windows, the
// accessibility bus, the clipboard, the keyboard and mouse, and the screens
// the overlay draws on. Made once at launch, on the main thread once Qt's
// event loop runs, and kept for the run.
class LinuxDesktop {
 public:
  // Fails, described, when the session has no X11 windows, accessibility
  // bus or clipboard to reach fields through. Without usable keyboard input
  // it is made all the same: the triggers then cannot be armed (see
  // inputProblem()).
  static std::expected<std::unique_ptr<LinuxDesktop>, std::string> create();

  platform::Workspace& workspace() { return *workspace_; }
  platform::Accessibility& accessibility() { return *accessibility_; }
  platform::Pasteboard& pasteboard() { return *pasteboard_; }
  platform::GlobalHotKeys& hotKeys() { return input_ ? input_->hotKeys() : noInput_; }
  platform::RawInputMonitor& rawInput() { return input_ ? input_->rawMonitor() : noInput_; }
  platform::SyntheticKeys& syntheticKeys() { return input_ ? input_->syntheticKeys() : noInput_; }
  const platform::KeyboardMap* keyboard() { return input_ ? &input_->keyboard() : nullptr; }
  OverlayDesktop& overlay() { return overlay_; }
  // Why there is no keyboard input, for the user; none when there is.
  const std::optional<std::u16string>& inputProblem() const { return inputProblem_; }

 private:
  LinuxDesktop() = default;

  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::AtspiAccessibility> accessibility_;
  std::unique_ptr<platform::X11Pasteboard> pasteboard_;
  std::unique_ptr<platform::X11Input> input_;
  platform::UnavailableInput noInput_;
  std::optional<std::u16string> inputProblem_;
  QtOverlayDesktop overlay_;
};

}  // namespace quellmar
