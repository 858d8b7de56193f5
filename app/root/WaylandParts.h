#pragma once

#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>

#include "app/ui/MessageStage.h"
#include "desktop/OverlayDesktop.h"
#include "platform/input/DesktopShortcutSetting.h"
#include "platform/input/GlobalHotKeys.h"
#include "platform/input/KeyboardMap.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/input/SyntheticKeys.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/session/SessionCapabilities.h"
#include "platform/util/linux/SwayIpc.h"
#include "platform/windowposition/WindowPositions.h"
#include "platform/workspace/Workspace.h"

namespace quellmar {

// The desktop of a Wayland session, part by part, each made by the adapter
// the session chose for its capability. A capability nothing serves gets a
// stand-in that serves nothing; the session's choice tells the user why.
struct WaylandParts {
  // Names keys for the user and for the desktop's bindings; none without one.
  // Made first, so that it outlives the parts that name keys.
  std::unique_ptr<platform::KeyboardMap> keyboard;
  // The connection to sway's IPC, for the parts that use it (before them, so
  // that it outlives them); none outside sway.
  std::unique_ptr<platform::SwayIpc> swayIpc;
  std::unique_ptr<platform::Workspace> workspace;
  std::unique_ptr<platform::Pasteboard> pasteboard;
  // The correction shortcut (hot key 1) and the cancel key (hot key 2).
  std::unique_ptr<platform::GlobalHotKeys> hotKeys;
  // The double tap's modifier keys.
  std::unique_ptr<platform::RawInputMonitor> rawInput;
  std::unique_ptr<platform::SyntheticKeys> syntheticKeys;
  // The shortcut kept in the desktop's keyboard settings, which the user
  // adds from the setup window (GNOME's custom shortcut); part of hotKeys,
  // none where the desktop has none.
  platform::DesktopShortcutSetting* desktopShortcut = nullptr;
  std::unique_ptr<OverlayDesktop> overlay;
  // Where the message panel appears: never as a window of ours, which the
  // compositor would give the keyboard.
  MessageStages messages;
  // Where the compositor shows the front window; none where it tells no
  // one (field rectangles then stay window-relative, with no overlay).
  std::unique_ptr<platform::WindowPositions> windowPositions;
  // Told of each correction a later start asks for (`quellmar --correct`,
  // what a desktop's shortcut runs), before it starts; may be empty.
  std::function<void()> correctionAsked = {};
};

// The adapters this build makes in a Wayland session.
const platform::BuiltAdapters& waylandAdapters();

// Makes every part for `session` (its facts() say where the services
// are); an adapter that cannot be made leaves its
// capability failed in `session`, with the reason. On the main thread once
// Qt's event loop runs.
WaylandParts makeWaylandParts(const asio::any_io_executor& main, platform::SessionCapabilities& session);

}  // namespace quellmar
