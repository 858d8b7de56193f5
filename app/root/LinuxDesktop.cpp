/*
 * Builds the parts the application corrects with, for an X11 or a Wayland session, or refuses with
 * a logged reason. probe() decides the adapters from what the session offers; create() then makes
 * the parts in order of dependency, the workspace before the accessibility that is built on it.
 * X11 needs workspace, accessibility, pasteboard and input all to succeed; in a Wayland session
 * only a failed accessibility connection stops create().
 */
#include "app/root/LinuxDesktop.h"

#include "desktop/ui/OverlayPanel.h"
#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/WindowSpace.h"
#include "platform/log/Logger.h"
#include "platform/pasteboard/linux/X11Pasteboard.h"
#include "platform/session/linux/SessionProbe.h"
#include "platform/text/Utf.h"
#include "platform/util/Environment.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// The bus daemon answers at once; this only bounds a stuck one.
constexpr auto busAnswerLimit = 3s;
// The compositor and the bus daemon answer at once; this bounds a stuck one.
constexpr auto probeLimit = 1s;

// Only the kind of problem reaches the caller; the detail goes to the log alone, so pass here all
// that is worth knowing.
std::unexpected<LaunchProblem> refused(LaunchProblem problem, const std::string& detail) {
  platform::Logger::app().error("Cannot correct in this session: {}: {}", rawValue(problem), detail);
  return std::unexpected(problem);
}

const platform::BuiltAdapters x11Adapters{platform::CapabilityAdapter::x11, platform::CapabilityAdapter::atspi};

}  // namespace

// A session of type none also gets the X11 adapters here; create() is what turns it away.
platform::SessionCapabilities LinuxDesktop::probe() {
  const auto facts = platform::probeSession(probeLimit);
  return platform::SessionCapabilities::decide(facts, facts.type == platform::SessionType::wayland ? waylandAdapters()
                                                                                                   : x11Adapters);
}

std::expected<std::unique_ptr<LinuxDesktop>, LaunchProblem> LinuxDesktop::create(
    const asio::any_io_executor& main, platform::SessionCapabilities session) {
  std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop(std::move(session)));
  switch (desktop->session_.type()) {
    case platform::SessionType::x11:
      if (auto made = desktop->makeX11Parts(); !made) return std::unexpected(made.error());
      break;
    case platform::SessionType::wayland:
      // This comes before makeAccessibility(), which reads the workspace and the window positions
      // set here.
      desktop->takeWaylandParts(main);
      if (auto made = desktop->makeAccessibility(); !made) return std::unexpected(made.error());
      break;
    case platform::SessionType::none: return refused(LaunchProblem::noDisplay, "DISPLAY is not set");
  }
  // Logged after the parts are made, because makeWaylandParts() may have failed some of the
  // capabilities chosen in probe().
  auto& logger = platform::Logger::app();
  logger.info("Session: {} on {}", rawValue(desktop->session_.desktop()), rawValue(desktop->session_.type()));
  for (const auto& choice : desktop->session_.choices())
    logger.info("Capability {}: {} ({})", rawValue(choice.capability),
                choice.adapter ? rawValue(*choice.adapter) : std::string_view("none"),
                text::toUtf8(choice.description));
  return desktop;
}

std::expected<void, LaunchProblem> LinuxDesktop::makeX11Parts() {
  if (platform::environmentVariable("DISPLAY").empty()) return refused(LaunchProblem::noDisplay, "DISPLAY is not set");
  auto workspace = platform::makeX11Workspace();
  if (!workspace) return refused(LaunchProblem::displayUnreachable, workspace.error());
  workspace_ = std::move(*workspace);
  // The accessibility is created from *workspace_, so the workspace has to be stored first.
  if (auto made = makeAccessibility(); !made) return made;
  auto pasteboard = platform::X11Pasteboard::create();
  if (!pasteboard) return refused(LaunchProblem::displayUnreachable, pasteboard.error());
  pasteboard_ = std::move(*pasteboard);
  auto input = platform::X11Input::create();
  if (!input) return refused(launchProblem(input.error().kind()), input.error().description());
  x11Input_ = std::move(*input);
  // These four point into x11Input_, which owns them and must not be replaced while they are in
  // use.
  hotKeys_ = &x11Input_->hotKeys();
  rawInput_ = &x11Input_->rawMonitor();
  syntheticKeys_ = &x11Input_->syntheticKeys();
  keyboard_ = &x11Input_->keyboard();
  overlay_ = std::make_unique<QtOverlayDesktop>();
  return {};
}

// Window positions exist only when makeOverlay() made an overlay; otherwise a null pointer is
// passed for them.
std::expected<void, LaunchProblem> LinuxDesktop::makeAccessibility() {
  auto accessibility = session_.type() == platform::SessionType::wayland
                           ? platform::AtspiAccessibility::create(
                                 platform::waylandWindowSpace(*workspace_, wayland_.windowPositions.get()))
                           : platform::AtspiAccessibility::create(*workspace_);
  if (!accessibility) return refused(LaunchProblem::noSessionBus, accessibility.error());
  accessibility_ = std::move(*accessibility);
  return {};
}

// The workspace, pasteboard and overlay move into this object; the input parts stay owned by
// wayland_, and only plain pointers to them are kept. keyboard_ is null when no keymap could be
// had.
void LinuxDesktop::takeWaylandParts(const asio::any_io_executor& main) {
  wayland_ = makeWaylandParts(main, session_);
  workspace_ = std::move(wayland_.workspace);
  pasteboard_ = std::move(wayland_.pasteboard);
  hotKeys_ = wayland_.hotKeys.get();
  rawInput_ = wayland_.rawInput.get();
  syntheticKeys_ = wayland_.syntheticKeys.get();
  keyboard_ = wayland_.keyboard.get();
  overlay_ = std::move(wayland_.overlay);
}

asio::awaitable<bool> LinuxDesktop::hasAccessibilityBus() {
  co_return co_await platform::AccessibilityBusStatus::isInstalled(busAnswerLimit);
}

}  // namespace quellmar
