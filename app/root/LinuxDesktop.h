#pragma once

#include <asio/awaitable.hpp>

#include <expected>
#include <memory>

#include "app/LaunchProblem.h"
#include "desktop/ui/OverlayPanel.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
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
  // Fails, with the reason logged, under Wayland, without an X11 display
  // that has XKEYBOARD, XInput 2.1 and XTEST, or without a session bus.
  static std::expected<std::unique_ptr<LinuxDesktop>, LaunchProblem> create();

  // Whether the session bus runs or can start the accessibility bus; asked
  // once the event loop runs.
  static asio::awaitable<bool> hasAccessibilityBus();

  platform::Workspace& workspace() { return *workspace_; }
  platform::Accessibility& accessibility() { return *accessibility_; }
  platform::Pasteboard& pasteboard() { return *pasteboard_; }
  platform::GlobalHotKeys& hotKeys() { return input_->hotKeys(); }
  platform::RawInputMonitor& rawInput() { return input_->rawMonitor(); }
  platform::SyntheticKeys& syntheticKeys() { return input_->syntheticKeys(); }
  const platform::KeyboardMap* keyboard() { return &input_->keyboard(); }
  OverlayDesktop& overlay() { return overlay_; }

 private:
  LinuxDesktop() = default;

  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::AtspiAccessibility> accessibility_;
  std::unique_ptr<platform::X11Pasteboard> pasteboard_;
  std::unique_ptr<platform::X11Input> input_;
  QtOverlayDesktop overlay_;
};

}  // namespace quellmar
