#include "app/root/LinuxDesktop.h"

#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/log/Logger.h"
#include "platform/util/Environment.h"
#include "platform/util/linux/X11Display.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// The bus daemon answers at once; this only bounds a stuck one.
constexpr auto busAnswerLimit = 3s;

std::unexpected<LaunchProblem> refused(LaunchProblem problem, const std::string& detail) {
  platform::Logger::app().error("Cannot correct in this session: {}: {}", rawValue(problem), detail);
  return std::unexpected(problem);
}

}  // namespace

std::expected<std::unique_ptr<LinuxDesktop>, LaunchProblem> LinuxDesktop::create() {
  if (platform::isWaylandSession()) return refused(LaunchProblem::wayland, "a Wayland session");
  if (platform::environmentVariable("DISPLAY").empty()) return refused(LaunchProblem::noDisplay, "DISPLAY is not set");
  std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop());
  auto workspace = platform::makeX11Workspace();
  if (!workspace) return refused(LaunchProblem::displayUnreachable, workspace.error());
  desktop->workspace_ = std::move(*workspace);
  auto accessibility = platform::AtspiAccessibility::create(*desktop->workspace_);
  if (!accessibility) return refused(LaunchProblem::noSessionBus, accessibility.error());
  desktop->accessibility_ = std::move(*accessibility);
  auto pasteboard = platform::X11Pasteboard::create();
  if (!pasteboard) return refused(LaunchProblem::displayUnreachable, pasteboard.error());
  desktop->pasteboard_ = std::move(*pasteboard);
  auto input = platform::X11Input::create();
  if (!input) return refused(launchProblem(input.error().kind()), input.error().description());
  desktop->input_ = std::move(*input);
  return desktop;
}

asio::awaitable<bool> LinuxDesktop::hasAccessibilityBus() {
  co_return co_await platform::AccessibilityBusStatus::isInstalled(busAnswerLimit);
}

}  // namespace quellmar
