#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <expected>
#include <memory>

#include "app/LaunchProblem.h"
#include "app/root/WaylandParts.h"
#include "desktop/OverlayDesktop.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/X11Input.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/session/SessionCapabilities.h"
#include "platform/workspace/Workspace.h"

namespace quellmar {

// The session the application corrects in: its windows, the accessibility
// bus, the clipboard, the keyboard and mouse, and the screens the overlay
// draws on, each from the adapter the session chose (X11's in an X11
// session). Made once at launch, on the main thread once Qt's event loop
// runs, and kept for the run.
class LinuxDesktop {
 public:
  // What this process sees of its session, decided for the adapters this
  // build makes. Blocks briefly (each question bounded).
  static platform::SessionCapabilities probe();

  // Fails, with the reason logged, in an X11 session without an X11
  // display that has XKEYBOARD, XInput 2.1 and XTEST, or without a session
  // bus.
  static std::expected<std::unique_ptr<LinuxDesktop>, LaunchProblem> create(const asio::any_io_executor& main,
                                                                             platform::SessionCapabilities session);

  // Whether the session bus runs or can start the accessibility bus; asked
  // once the event loop runs.
  static asio::awaitable<bool> hasAccessibilityBus();

  // Which adapter serves each capability, with any that failed to start.
  const platform::SessionCapabilities& session() const { return session_; }
  platform::Workspace& workspace() { return *workspace_; }
  platform::Accessibility& accessibility() { return *accessibility_; }
  platform::Pasteboard& pasteboard() { return *pasteboard_; }
  platform::GlobalHotKeys& hotKeys() { return *hotKeys_; }
  platform::RawInputMonitor& rawInput() { return *rawInput_; }
  platform::SyntheticKeys& syntheticKeys() { return *syntheticKeys_; }
  const platform::KeyboardMap* keyboard() { return keyboard_; }
  OverlayDesktop& overlay() { return *overlay_; }
  // Where the message panel appears; handed over once.
  MessageStages takeMessageStages() { return std::move(wayland_.messages); }
  // The shortcut kept in the desktop's keyboard settings; none where the
  // desktop has none.
  platform::DesktopShortcutSetting* desktopShortcut() { return wayland_.desktopShortcut; }
  // A later start asked for a correction (what a desktop's shortcut runs).
  void noteCorrectionAsked() {
    if (wayland_.correctionAsked) wayland_.correctionAsked();
  }

 private:
  explicit LinuxDesktop(platform::SessionCapabilities session) : session_(std::move(session)) {}
  std::expected<void, LaunchProblem> makeX11Parts();
  std::expected<void, LaunchProblem> makeAccessibility();
  void takeWaylandParts(const asio::any_io_executor& main);

  platform::SessionCapabilities session_;
  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::AtspiAccessibility> accessibility_;
  std::unique_ptr<platform::Pasteboard> pasteboard_;
  std::unique_ptr<platform::X11Input> x11Input_;
  WaylandParts wayland_;
  platform::GlobalHotKeys* hotKeys_ = nullptr;
  platform::RawInputMonitor* rawInput_ = nullptr;
  platform::SyntheticKeys* syntheticKeys_ = nullptr;
  const platform::KeyboardMap* keyboard_ = nullptr;
  std::unique_ptr<OverlayDesktop> overlay_;
};

}  // namespace quellmar
