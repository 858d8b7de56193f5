#include "app/root/WaylandParts.h"

#include "desktop/UnservedOverlayDesktop.h"
#include "desktop/ui/PictureOverlayPanel.h"
#include "platform/display/linux/LayerShellPicture.h"
#include "platform/gnomeshell/linux/GnomeShellPicture.h"
#include "platform/gnomeshell/linux/GnomeShellWindowPositions.h"
#include "platform/input/UnservedInput.h"
#include "platform/input/linux/WaylandSyntheticKeys.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/log/Logger.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "platform/pasteboard/UnservedPasteboard.h"
#include "platform/pasteboard/linux/DataControlPasteboard.h"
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

// The overlay's pictures on layer surfaces: the first, made at start to
// learn whether the compositor takes one, then a new one per panel.
PictureOverlayDesktop::PictureMaker layerShellPictures(std::unique_ptr<platform::LayerShellPicture> first) {
  auto kept = std::make_shared<std::unique_ptr<platform::LayerShellPicture>>(std::move(first));
  return [kept]() -> std::unique_ptr<platform::ScreenPicture> {
    if (*kept) return std::move(*kept);
    auto made = platform::LayerShellPicture::create();
    if (!made) {
      platform::Logger::overlay().error("No layer surface for the overlay: {}", made.error());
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
  if (*adapter == CapabilityAdapter::gnomeShellExtension) {
    parts.windowPositions = std::make_unique<platform::GnomeShellWindowPositions>();
    parts.overlay = std::make_unique<PictureOverlayDesktop>([] { return std::make_unique<platform::GnomeShellPicture>(); });
    return;
  }
  std::unique_ptr<platform::WindowPositions> positions;
  if (*adapter == CapabilityAdapter::swayLayerShell) {
    auto ipc = platform::SwayIpc::connect(std::string(platform::environmentVariable("SWAYSOCK")));
    if (!ipc) return session.fail(Capability::overlay, overlayFailure(ipc.error()));
    parts.swayIpc = std::move(*ipc);
    positions = std::make_unique<platform::SwayWindowPositions>(*parts.swayIpc);
  } else if (*adapter == CapabilityAdapter::kwinLayerShell) {
    auto kwin = platform::KWinWindowPositions::create();
    if (!kwin) return session.fail(Capability::overlay, overlayFailure(kwin.error()));
    positions = std::move(*kwin);
  } else {
    return;
  }
  auto picture = platform::LayerShellPicture::create();
  if (!picture) return session.fail(Capability::overlay, overlayFailure(picture.error()));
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
  if (session.desktop() != platform::SessionDesktop::gnome &&
      session.facts().waylandGlobals.contains(std::string(platform::wayland_globals::layerShell))) {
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
    session.fail(Capability::backgroundClipboard,
                 text::fromUtf8(made.error()) + u", so Quellmar never pastes a correction here.");
  }
  return std::make_unique<platform::UnservedPasteboard>();
}

std::unique_ptr<platform::SyntheticKeys> makeSyntheticKeys(platform::SessionCapabilities& session) {
  const auto adapter = session.adapter(Capability::syntheticPaste);
  if (adapter == CapabilityAdapter::virtualKeyboard || adapter == CapabilityAdapter::kdeFakeInput) {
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

const platform::BuiltAdapters& waylandAdapters() {
  static const platform::BuiltAdapters built{CapabilityAdapter::atspi,          CapabilityAdapter::swayLayerShell,
                                             CapabilityAdapter::kwinLayerShell, CapabilityAdapter::gnomeShellExtension,
                                             CapabilityAdapter::virtualKeyboard, CapabilityAdapter::kdeFakeInput,
                                             CapabilityAdapter::dataControl};
  return built;
}

WaylandParts makeWaylandParts(const asio::any_io_executor& main, platform::SessionCapabilities& session) {
  WaylandParts parts;
  parts.workspace = platform::makeAtspiWorkspace(main);
  parts.pasteboard = makePasteboard(session);
  parts.hotKeys = std::make_unique<platform::UnservedHotKeys>();
  parts.rawInput = std::make_unique<platform::UnservedRawInput>();
  parts.syntheticKeys = makeSyntheticKeys(session);
  makeOverlay(parts, session);
  parts.messages = makeMessageStages(session);
  if (!parts.overlay) parts.overlay = std::make_unique<UnservedOverlayDesktop>();
  return parts;
}

}  // namespace quellmar
