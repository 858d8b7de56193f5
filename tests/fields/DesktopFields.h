#pragma once

// The real desktop a field read or write goes through: the AT-SPI
// accessibility layer, the X11 workspace, pasteboard and synthetic keys,
// with field host programs in other processes.
#include "FieldHost.h"
#include "QtAwait.h"
#include "desktop/FieldAccess.h"
#include "desktop/TextTarget.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/input/linux/X11Input.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/pasteboard/linux/X11Pasteboard.h"
#include "platform/workspace/linux/X11Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace quellmar::desktop::testing {

using namespace std::chrono_literals;
using quellmar::testing::FieldHost;
using quellmar::testing::FieldHostLaunch;
using quellmar::testing::FieldKind;
using quellmar::testing::Toolkit;

class DesktopFields : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
    loop_ = std::make_unique<platform::QtEventLoop>();
    auto workspace = platform::makeX11Workspace();
    ASSERT_TRUE(workspace) << workspace.error();
    workspace_ = std::move(*workspace);
    ASSERT_NO_FATAL_FAILURE(forgetWhatWasHeard());
    // As the application does at its start: from then on it hears the focus.
    ASSERT_TRUE(await(accessibility_->isProcessTrusted()));
  }

  // The accessibility layer made anew, as by an application started after
  // the focus came where it is: it heard nothing of what came before, and
  // hears the focus only from its first trust check (a resolve's) on.
  void forgetWhatWasHeard() {
    auto accessibility = platform::AtspiAccessibility::create(*workspace_);
    ASSERT_TRUE(accessibility) << accessibility.error();
    accessibility_ = std::move(*accessibility);
    access_ = std::make_unique<FieldAccess>(
        FieldAccess{*accessibility_, *workspace_, pasteboard_, keys_, rawInput_, clock_, getpid()});
  }

  std::unique_ptr<FieldHost> startHost(const FieldHostLaunch& launch) {
    auto host = FieldHost::start(launch);
    EXPECT_TRUE(host) << host.error();
    return host ? std::move(*host) : nullptr;
  }

  template <class T>
  T await(asio::awaitable<T> body) {
    auto result = quellmar::testing::awaitOnQt(*loop_, std::move(body));
    if (!result) throw std::runtime_error("the call did not end within 20 s");
    return std::move(*result);
  }

  // Processes Qt events until `condition` holds (at most 10 s).
  template <class Condition>
  bool waitUntil(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  }

  std::expected<TextTarget, TextTargetError> resolve() { return await(TextTarget::resolve(*access_, {}, {})); }

  // Pastes go through the X clipboard and keys typed into the session
  // instead of the fakes.
  void useTheSessionsClipboardAndKeys() {
    auto input = platform::X11Input::create();
    ASSERT_TRUE(input) << input.error().description();
    input_ = std::move(*input);
    auto pasteboard = platform::X11Pasteboard::create();
    ASSERT_TRUE(pasteboard) << pasteboard.error();
    x11Pasteboard_ = std::move(*pasteboard);
    access_ = std::make_unique<FieldAccess>(
        FieldAccess{*accessibility_, *workspace_, *x11Pasteboard_, input_->syntheticKeys(), input_->rawMonitor(), clock_, getpid()});
  }

  // The text of the field `target` was read from, as it reads now.
  std::u16string currentText(const TextTarget& target) {
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    return await(TextTarget::currentText(*session, target.element, target.text != target.rawValue))
        .value_or(u"(unreadable)");
  }

  // Waits until the field reads `text`, which it then returns, or what it
  // read last.
  std::u16string settledText(const TextTarget& target, const std::u16string& text) {
    std::u16string now;
    waitUntil([&] { return (now = currentText(target)) == text; });
    return now;
  }

  // The whole screen as the user sees it now, as <name>.png in the
  // session's log folder.
  static void saveScreen(const std::string& name) {
    const auto path = std::string(std::getenv("DESKTOP_SESSION_LOG_DIR")) + "/" + name + ".png";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path))) << path;
  }

  std::unique_ptr<platform::QtEventLoop> loop_;
  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::AtspiAccessibility> accessibility_;
  platform::FakePasteboard pasteboard_;
  std::unique_ptr<platform::X11Input> input_;
  std::unique_ptr<platform::X11Pasteboard> x11Pasteboard_;
  platform::FakeSyntheticKeys keys_;
  platform::FakeRawInputMonitor rawInput_;
  platform::SystemClock clock_;
  std::unique_ptr<FieldAccess> access_;
  platform::LogCapture logs_;

  bool logged(std::string_view message) const {
    const auto messages = logs_.messages();
    return std::ranges::find(messages, message) != messages.end();
  }
};

}  // namespace quellmar::desktop::testing
