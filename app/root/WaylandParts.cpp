/*
 * Makes the parts that serve a Wayland session, from the keyboard map and the workspace to the
 * overlay and the message stages. makeWaylandParts() runs one maker after another; those for hot
 * keys, pasteboard, synthetic keys and overlay ask the session which adapter was chosen and try
 * that one. When it cannot be made, the capability is failed with a readable reason and an
 * unserved part takes its place, so the launch goes on with less. The makers share the parts under
 * construction: the keyboard map must be there before the hot keys, and sway's connection is
 * opened by whichever maker needs it first.
 */
#include "app/root/WaylandParts.h"

#include <QDBusConnection>

#include "desktop/UnservedOverlayDesktop.h"
#include "desktop/ui/PictureOverlayPanel.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/display/linux/LayerShellPicture.h"
#include "platform/gnomeshell/linux/GnomeShellPicture.h"
#include "platform/gnomeshell/linux/GnomeShellWindowPositions.h"
#include "platform/gnomeshell/linux/QuellmarShellHotKeys.h"
#include "platform/input/SplitHotKeys.h"
#include "platform/input/UnservedInput.h"
#include "platform/input/linux/GnomeCustomShortcut.h"
#include "platform/input/linux/KGlobalAccelHotKeys.h"
#include "platform/input/linux/SeatKeyboardMap.h"
#include "platform/input/linux/SwayHotKeys.h"
#include "platform/input/linux/SwayLoneTaps.h"
#include "platform/input/linux/WaylandSyntheticKeys.h"
#include "platform/log/Logger.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "platform/pasteboard/UnservedPasteboard.h"
#include "platform/pasteboard/linux/DataControlPasteboard.h"
#include "platform/process/CorrectionCommand.h"
#include "platform/text/Utf.h"
#include "platform/util/Environment.h"
#include "platform/util/linux/SwayIpc.h"
#include "platform/windowposition/linux/KWinWindowPositions.h"
#include "platform/windowposition/linux/SwayWindowPositions.h"
#include "platform/workspace/linux/AtspiWorkspace.h"

namespace quellmar {

using platform::Capability;
using platform::CapabilityAdapter;

namespace {

using namespace std::chrono_literals;

// The compositor answers at once; this bounds a stuck one.
constexpr auto keymapLimit = 1s;

// Each capability `adapter` was chosen for now has nothing, for `why`.
void failEvery(platform::SessionCapabilities& session, CapabilityAdapter adapter, const std::u16string& why) {
  // A choice without an adapter does not equal `adapter`, so a capability that already has none
  // keeps the reason it was given before.
  for (const auto& choice : session.choices())
    if (choice.adapter == adapter) session.fail(choice.capability, why);
}

// For the service "sway’s IPC" and the detail "no keymap" this begins "Quellmar could not reach
// sway’s IPC (no keymap): bind a key to", so the detail has to read well in brackets.
std::u16string couldNotReach(std::u16string_view service, const std::string& detail) {
  return u"Quellmar could not reach " + std::u16string(service) + u" (" + text::fromUtf8(detail) +
         u"): bind a key to \u201cquellmar --correct\u201d in the desktop\u2019s keyboard settings.";
}

// sway's IPC, connected once for all the parts that use it.
std::expected<platform::SwayIpc*, std::string> swayIpcOf(WaylandParts& parts) {
  // A failed connection stores nothing, so the next maker that asks tries again. The pointer
  // returned is owned by `parts` and aims at the connection itself, so it stays good when `parts`
  // is moved but not once parts.swayIpc is reset.
  if (!parts.swayIpc) {
    auto ipc = platform::SwayIpc::connect(std::string(platform::environmentVariable("SWAYSOCK")));
    if (!ipc) return std::unexpected(ipc.error());
    parts.swayIpc = std::move(*ipc);
  }
  return parts.swayIpc.get();
}

void makeSwayParts(WaylandParts& parts, platform::SessionCapabilities& session) {
  // The connection is opened here only when sway's bindings were chosen for one of these three;
  // makeOverlay() may still open it later for the window positions.
  const bool needed = session.serves(Capability::globalShortcut, CapabilityAdapter::swayBindings) ||
                      session.serves(Capability::cancelKey, CapabilityAdapter::swayBindings) ||
                      session.serves(Capability::doubleTap, CapabilityAdapter::swayBindings);
  if (!needed) return;
  // Without a keymap the connection is not even tried, and "no keymap" takes the same way out as a
  // failed connection: every capability that swayBindings was chosen for fails together.
  const auto ipc = parts.keyboard ? swayIpcOf(parts) : std::unexpected(std::string("no keymap"));
  if (!ipc) {
    platform::Logger::app().error("sway's key bindings are not served: {}", ipc.error());
    failEvery(session, CapabilityAdapter::swayBindings, couldNotReach(u"sway\u2019s IPC", ipc.error()));
    return;
  }
  if (session.serves(Capability::globalShortcut, CapabilityAdapter::swayBindings))
    parts.hotKeys = std::make_unique<platform::SwayHotKeys>(**ipc, *parts.keyboard);
  if (session.serves(Capability::doubleTap, CapabilityAdapter::swayBindings))
    parts.rawInput = std::make_unique<platform::SwayLoneTaps>(**ipc, *parts.keyboard);
}

void makeKdeHotKeys(WaylandParts& parts, platform::SessionCapabilities& session) {
  if (!session.serves(Capability::globalShortcut, CapabilityAdapter::kdeGlobalAccel)) return;
  auto made = parts.keyboard ? platform::KGlobalAccelHotKeys::create(*parts.keyboard, QDBusConnection::sessionBus(),
                                                                     platform::build_info::appID)
                             : std::unexpected(std::string("no keymap"));
  // parts.hotKeys stays empty on this path, and makeWaylandParts() then fills it with an unserved
  // one.
  if (!made) {
    platform::Logger::app().error("KDE's global shortcuts are not served: {}", made.error());
    failEvery(session, CapabilityAdapter::kdeGlobalAccel, couldNotReach(u"KDE\u2019s global shortcuts", made.error()));
    return;
  }
  parts.hotKeys = std::move(*made);
}

// GNOME's custom shortcut for the correction, Quellmar for GNOME Shell for
// the cancel key; either may be there without the other.
void makeGnomeHotKeys(WaylandParts& parts, platform::SessionCapabilities& session) {
  const bool shortcutServed = session.serves(Capability::globalShortcut, CapabilityAdapter::gnomeCustomShortcut);
  const bool cancelServed = session.serves(Capability::cancelKey, CapabilityAdapter::gnomeShellExtension);
  if (!shortcutServed && !cancelServed) return;
  // Both halves start as unserved ones, so SplitHotKeys gets two real objects even when only the
  // shortcut or only the cancel key can be served.
  std::unique_ptr<platform::GlobalHotKeys> shortcutPart = std::make_unique<platform::UnservedHotKeys>();
  if (auto shortcut = shortcutServed && parts.keyboard
                          ? platform::GnomeCustomShortcut::create(*parts.keyboard, platform::correctionCommand())
                          : nullptr) {
    // The plain pointer is taken before the move empties `shortcut`. It aims into the object that
    // parts.hotKeys ends up owning, so it must not be used after parts.hotKeys is replaced.
    parts.desktopShortcut = shortcut.get();
    shortcutPart = std::move(shortcut);
  } else if (shortcutServed) {
    // Reached when create() gave nothing or there is no keymap. Only the shortcut is failed here;
    // the cancel key is still tried below.
    platform::Logger::app().error("GNOME's custom shortcuts are not served: no schema or no keymap");
    session.fail(Capability::globalShortcut,
                 u"GNOME\u2019s keyboard settings are not installed: bind a key to \u201cquellmar --correct\u201d in "
                 u"the desktop\u2019s keyboard settings.");
  }
  std::unique_ptr<platform::GlobalHotKeys> cancelPart = std::make_unique<platform::UnservedHotKeys>();
  // The two reasons are kept apart: a cancel key that was not chosen stays unserved in silence,
  // while one that was chosen but has no keymap is failed with a text for the user.
  if (cancelServed && parts.keyboard)
    cancelPart = std::make_unique<platform::QuellmarShellHotKeys>(*parts.keyboard, QDBusConnection::sessionBus());
  else if (cancelServed)
    session.fail(Capability::cancelKey, u"Quellmar cannot name the keys of this keyboard, so a correction runs to its "
                                        u"end once started.");
  parts.hotKeys = std::make_unique<platform::SplitHotKeys>(std::move(shortcutPart), std::move(cancelPart));
}

// The overlay's pictures on layer surfaces: the first, made at start to
// learn whether the compositor takes one, then a new one per panel.
PictureOverlayDesktop::PictureMaker layerShellPictures(std::unique_ptr<platform::LayerShellPicture> first) {
  // A lambda that captured the unique_ptr directly could not be copied. Holding it through a
  // shared_ptr makes the maker copyable, and its copies share the one first picture, so it is
  // handed out once among them all.
  auto kept = std::make_shared<std::unique_ptr<platform::LayerShellPicture>>(std::move(first));
  return [kept]() -> std::unique_ptr<platform::ScreenPicture> {
    // Moving the picture out leaves *kept null, so the first call returns the picture made at
    // start and the second and later calls create their own.
    if (*kept) return std::move(*kept);
    auto made = platform::LayerShellPicture::create();
    if (!made) {
      platform::Logger::overlay().error("No layer surface for the overlay: {}", made.error());
      // A later panel may fail though the first picture worked; the caller then gets null and has
      // to do without a picture.
      return nullptr;
    }
    return std::move(*made);
  };
}

std::u16string overlayFailure(std::string_view why) {
  return u"Quellmar could not draw its overlay here (" + text::fromUtf8(why) + u"); corrections run without it.";
}

// The overlay and the window positions it is placed from, as the session
// chose; the overlay fails in `session`, with the reason, when either cannot
// be made.
void makeOverlay(WaylandParts& parts, platform::SessionCapabilities& session) {
  const auto adapter = session.adapter(Capability::overlay);
  if (!adapter) return;
  // Nothing is tested on this path: positions and pictures are made without a result to check, so
  // the overlay capability is not failed here.
  if (*adapter == CapabilityAdapter::gnomeShellExtension) {
    parts.windowPositions = std::make_unique<platform::GnomeShellWindowPositions>();
    parts.overlay = std::make_unique<PictureOverlayDesktop>([] { return std::make_unique<platform::GnomeShellPicture>(); });
    return;
  }
  // Positions and picture are held in locals until both exist. A failure in between leaves
  // parts.windowPositions and parts.overlay empty together, so positions are not kept for an
  // overlay that is missing.
  std::unique_ptr<platform::WindowPositions> positions;
  if (*adapter == CapabilityAdapter::swayLayerShell) {
    const auto ipc = swayIpcOf(parts);
    if (!ipc) return session.fail(Capability::overlay, overlayFailure(ipc.error()));
    positions = std::make_unique<platform::SwayWindowPositions>(**ipc);
  } else if (*adapter == CapabilityAdapter::kwinLayerShell) {
    auto kwin = platform::KWinWindowPositions::create();
    if (!kwin) return session.fail(Capability::overlay, overlayFailure(kwin.error()));
    positions = std::move(*kwin);
  } else {
    // An adapter without a branch here leaves the overlay unserved and records no reason, so a new
    // overlay adapter needs a branch of its own.
    return;
  }
  auto picture = platform::LayerShellPicture::create();
  if (!picture) return session.fail(Capability::overlay, overlayFailure(picture.error()));
  // `first` is the picture just created as the test, so the first panel uses it instead of making
  // a second surface.
  parts.windowPositions = std::move(positions);
  parts.overlay = std::make_unique<PictureOverlayDesktop>(layerShellPictures(std::move(*picture)));
}

std::unique_ptr<MessageStage> notices() {
  return noticeMessageStage(std::make_unique<platform::FreedesktopNotifications>(
      QString::fromUtf8(platform::build_info::displayName), QString::fromUtf8(platform::build_info::appID)));
}

// Messages on a layer surface where the compositor offers one, a Cancel
// button on a notice (a layer surface of ours takes no clicks); notices
// alone elsewhere (GNOME).
MessageStages makeMessageStages(const platform::SessionCapabilities& session) {
  // This looks at what the compositor offers and not at the overlay capability, so messages can
  // still use a layer surface after makeOverlay() has failed. GNOME gets notices whatever its
  // globals say.
  if (session.desktop() != platform::SessionDesktop::gnome &&
      session.facts().waylandGlobals.contains(std::string(platform::wayland_globals::layerShell))) {
    // The message stage gets a picture of its own, apart from the overlay's. If it cannot be made,
    // the error is logged and control falls through to the notices below, without failing a
    // capability.
    if (auto picture = platform::LayerShellPicture::create())
      return {.plain = pictureMessageStage(std::move(*picture)), .withCancel = notices()};
    else
      platform::Logger::app().error("Messages show as notices: {}", picture.error());
  }
  return {.plain = notices()};
}

std::unique_ptr<platform::Pasteboard> makePasteboard(platform::SessionCapabilities& session) {
  if (session.serves(Capability::backgroundClipboard, CapabilityAdapter::dataControl)) {
    auto made = platform::DataControlPasteboard::create();
    if (made) return std::move(*made);
    // The error text opens the sentence, so it must read as its first clause: "<error>, so
    // Quellmar never pastes a correction here."
    session.fail(Capability::backgroundClipboard,
                 text::fromUtf8(made.error()) + u", so Quellmar never pastes a correction here.");
  }
  return std::make_unique<platform::UnservedPasteboard>();
}

std::unique_ptr<platform::SyntheticKeys> makeSyntheticKeys(platform::SessionCapabilities& session) {
  // An empty adapter matches neither value, so a session without synthetic paste goes straight to
  // the unserved keys and records no new failure.
  const auto adapter = session.adapter(Capability::syntheticPaste);
  if (adapter == CapabilityAdapter::virtualKeyboard || adapter == CapabilityAdapter::kdeFakeInput) {
    // Both adapters use the same class and differ only in the device it is told to use.
    auto made = platform::WaylandSyntheticKeys::create(adapter == CapabilityAdapter::virtualKeyboard
                                                           ? platform::WaylandKeyDevice::virtualKeyboard
                                                           : platform::WaylandKeyDevice::kdeFakeInput);
    if (made) return std::move(*made);
    session.fail(Capability::syntheticPaste, text::fromUtf8(made.error()) +
                                                 u", so a field that takes no accessibility edits is left as it is.");
  }
  return std::make_unique<platform::UnservedSyntheticKeys>();
}

}  // namespace

// LinuxDesktop::probe() hands this set to SessionCapabilities::decide() as what can be built for
// Wayland. Apart from atspi, each entry is matched by a maker above; an entry added without one
// would end in an unserved part with no reason recorded.
const platform::BuiltAdapters& waylandAdapters() {
  static const platform::BuiltAdapters built{CapabilityAdapter::atspi,          CapabilityAdapter::swayLayerShell,
                                             CapabilityAdapter::kwinLayerShell, CapabilityAdapter::gnomeShellExtension,
                                             CapabilityAdapter::virtualKeyboard, CapabilityAdapter::kdeFakeInput,
                                             CapabilityAdapter::dataControl,     CapabilityAdapter::swayBindings,
                                             CapabilityAdapter::kdeGlobalAccel,  CapabilityAdapter::gnomeCustomShortcut};
  return built;
}

// `session` is changed in place: after the call its choices show what could really be made, and
// that is what LinuxDesktop::create() logs.
WaylandParts makeWaylandParts(const asio::any_io_executor& main, platform::SessionCapabilities& session) {
  WaylandParts parts;
  // The keyboard map comes first because the three hot key makers read it. It may be null, and
  // they then fail their capabilities instead of using it.
  parts.keyboard = platform::SeatKeyboardMap::create(keymapLimit);
  parts.workspace = platform::makeAtspiWorkspace(main);
  parts.pasteboard = makePasteboard(session);
  // These three fill the same parts.hotKeys, and a later one would replace what an earlier one put
  // there.
  makeSwayParts(parts, session);
  makeKdeHotKeys(parts, session);
  makeGnomeHotKeys(parts, session);
  // The unserved parts go in only after all three makers had their turn. LinuxDesktop hands out
  // references made from these pointers, so they must not stay null.
  if (!parts.hotKeys) parts.hotKeys = std::make_unique<platform::UnservedHotKeys>();
  if (!parts.rawInput) parts.rawInput = std::make_unique<platform::UnservedRawInput>();
  parts.syntheticKeys = makeSyntheticKeys(session);
  makeOverlay(parts, session);
  parts.messages = makeMessageStages(session);
  // An empty overlay means that none was chosen or that makeOverlay() failed; either way
  // LinuxDesktop::overlay() needs an object to refer to.
  if (!parts.overlay) parts.overlay = std::make_unique<UnservedOverlayDesktop>();
  return parts;
}

}  // namespace quellmar
