#pragma once

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// What the application needs from the desktop, each served by one adapter
// of the session or by none.
enum class Capability {
  // Reading and writing the focused field.
  fieldAccess,
  // Which application is in front, and when that changes.
  frontmostApplication,
  // The correction shortcut, whichever window has the keyboard.
  globalShortcut,
  // The cancel key, held only while a correction runs.
  cancelKey,
  // The double tap of a lone modifier.
  doubleTap,
  // Typing the paste keys into the field's window.
  syntheticPaste,
  // Saving, setting and putting back the clipboard from the background.
  backgroundClipboard,
  // Where windows lie on the screen, and the click-through overlay there.
  overlay,
};

// The ways a capability is served.
enum class CapabilityAdapter {
  // The X server: grabs, XInput 2, XTEST, the CLIPBOARD selection, the
  // active window and an override-redirect overlay.
  x11,
  // The accessibility bus: the fields, and the frame it marks active.
  atspi,
  // A GNOME custom keyboard shortcut that runs `quellmar --correct`.
  gnomeCustomShortcut,
  // KDE's global shortcuts service (org.kde.kglobalaccel).
  kdeGlobalAccel,
  // sway's key bindings: a configuration line for the shortcut, bindings
  // made over sway's IPC for the rest.
  swayBindings,
  // The desktop portal's GlobalShortcuts.
  globalShortcutsPortal,
  // Quellmar's own GNOME Shell extension: window positions, the overlay and
  // the cancel key.
  gnomeShellExtension,
  // zwp_virtual_keyboard_v1.
  virtualKeyboard,
  // KWin's org_kde_kwin_fake_input, granted by the desktop entry.
  kdeFakeInput,
  // zwlr_data_control_manager_v1.
  dataControl,
  // A zwlr_layer_shell_v1 surface placed from sway's window tree.
  swayLayerShell,
  // A zwlr_layer_shell_v1 surface placed from KWin's window geometry.
  kwinLayerShell,
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::Capability> {
  using C = platform::Capability;
  static constexpr CaseNames<C, 8> names{{{
      {C::fieldAccess, "fieldAccess"},
      {C::frontmostApplication, "frontmostApplication"},
      {C::globalShortcut, "globalShortcut"},
      {C::cancelKey, "cancelKey"},
      {C::doubleTap, "doubleTap"},
      {C::syntheticPaste, "syntheticPaste"},
      {C::backgroundClipboard, "backgroundClipboard"},
      {C::overlay, "overlay"},
  }}};
};

template <>
struct CaseNameTable<platform::CapabilityAdapter> {
  using A = platform::CapabilityAdapter;
  static constexpr CaseNames<A, 12> names{{{
      {A::x11, "x11"},
      {A::atspi, "atspi"},
      {A::gnomeCustomShortcut, "gnomeCustomShortcut"},
      {A::kdeGlobalAccel, "kdeGlobalAccel"},
      {A::swayBindings, "swayBindings"},
      {A::globalShortcutsPortal, "globalShortcutsPortal"},
      {A::gnomeShellExtension, "gnomeShellExtension"},
      {A::virtualKeyboard, "virtualKeyboard"},
      {A::kdeFakeInput, "kdeFakeInput"},
      {A::dataControl, "dataControl"},
      {A::swayLayerShell, "swayLayerShell"},
      {A::kwinLayerShell, "kwinLayerShell"},
  }}};
};

}  // namespace quellmar
