#pragma once

// The application core on the real desktop of the test session: the Qt main
// executor, the X11 keyboard, workspace and overlay, the AT-SPI layer, a
// GTK field in another process, typed into and triggered with xdotool.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FieldHost.h"
#include "fields/DesktopFields.h"
#include "app/AppModel.h"
#include "desktop/ui/OverlayPanel.h"
#include "pipeline/SharedOnDeviceModel.h"
#include "platform/hub/linux/CurlHubClient.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/hub/FakeHub.h"
#include "platform/input/linux/X11Input.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/systemmodel/OnDeviceModel.h"
#include "platform/text/Utf.h"
#include "platform/workspace/Workspace.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::testing {

using namespace std::chrono_literals;

// Lets the first calls through and holds every later one until released;
// shared by the on-device model and the local runtime's replies.
class ReplyGate {
 public:
  void holdAfter(int calls) {
    std::scoped_lock lock(mutex_);
    open_ = calls;
  }
  void release() {
    std::scoped_lock lock(mutex_);
    open_ = 1 << 30;
    changed_.notify_all();
  }
  int calls() const { return calls_; }
  // Blocks the calling thread while the call is held.
  void pass() {
    std::unique_lock lock(mutex_);
    const int call = calls_++;
    changed_.wait(lock, [&] { return call < open_; });
  }
  // A held call that may go on now; for callers that must not block.
  int take() { return calls_++; }
  bool isOpenFor(int call) const {
    std::scoped_lock lock(mutex_);
    return call < open_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> calls_ = 0;
  int open_ = 1 << 30;
};

// The embedded on-device model behind a gate.
class GatedOnDeviceModel final : public platform::OnDeviceModel {
 public:
  GatedOnDeviceModel(std::shared_ptr<platform::OnDeviceModel> inner, ReplyGate& gate, platform::Clock& clock)
      : inner_(std::move(inner)), gate_(gate), clock_(clock) {}

  platform::SystemLanguageModel::Availability availability() const override { return inner_->availability(); }

  asio::awaitable<std::string> generate(platform::GenerationRequest request) override {
    const int call = gate_.take();
    while (!gate_.isOpenFor(call)) co_await clock_.sleepFor(10ms);
    co_return co_await inner_->generate(std::move(request));
  }

 private:
  std::shared_ptr<platform::OnDeviceModel> inner_;
  ReplyGate& gate_;
  platform::Clock& clock_;
};

class CorrectionDesktop : public desktop::testing::DesktopFields {
 protected:
  void SetUp() override {
    DesktopFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto input = platform::X11Input::create();
    ASSERT_TRUE(input) << input.error().description();
    input_ = std::move(*input);
  }

  void TearDown() override {
    if (HasFailure())
      for (const auto& line : logs_.messages()) std::fprintf(stderr, "log: %s\n", line.c_str());
    gate.release();
    if (model) {
      for (const auto localModel : allCases<LocalModel>()) model->cancelDownload(localModel);
      auto router = std::dynamic_pointer_cast<RoutingCorrector>(model->engine().corrector().get());
      runs_ = {};
      downloads_ = {};
      model.reset();
      if (router) awaitOnLoop(router->stopLocalLoading());
    }
  }

  // Builds the app model on the session's adapters (the fake pasteboard,
  // unless the test took the session's clipboard), and waits until both
  // triggers are armed.
  void launch() {
    model = AppModel::create({main(),
                              clock_,
                              defaults,
                              loginItems,
                              *accessibility_,
                              *workspace_,
                              x11Pasteboard_ ? static_cast<platform::Pasteboard&>(*x11Pasteboard_) : pasteboard_,
                              input_->hotKeys(),
                              input_->rawMonitor(),
                              input_->syntheticKeys(),
                              &input_->keyboard(),
                              overlayDesktop,
                              onDevice,
                              platform::WorkPool::shared(),
                              {platform::WorkPool::shared().executor(), clock_, platform::WorkPool::shared().blocking(),
                               loader, tokenizers,
                               [] { return platform::makeHubClient(platform::HubSettings::fromEnvironment()); }},
                              consent,
                              {std::nullopt, std::nullopt, {}},
                              [](const std::filesystem::path&) { return std::expected<void, std::string>{}; },
                              getpid(),
                              nullptr,
                              {}});
    runs_ = model->engine().isRunning().observe([this](const bool& running) {
      if (!running) ++runsEnded;
    });
    downloads_ = model->downloads().observe([this](const AppModel::Downloads& now) { downloadsSeen.push_back(now); });
    ASSERT_TRUE(waitUntil([&] { return model->armedTriggers().rawValue() == 3; })) << "the triggers never armed";
  }

  std::unique_ptr<FieldHost> startField(FieldKind kind = FieldKind::entry) {
    auto host = FieldHost::start({Toolkit::gtk3, kind, u""});
    EXPECT_TRUE(host) << host.error();
    return host ? std::move(*host) : nullptr;
  }

  // Runs xdotool with `arguments`, Qt events going on meanwhile.
  static void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      process.waitForFinished(10);
    }
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  static void type(const std::u16string& text) {
    xdotool({"type", "--delay", "1", QString::fromStdU16String(text)});
  }
  static void pressShortcut() { xdotool({"key", "ctrl+alt+super+space"}); }
  static void doubleTapControl() { xdotool({"key", "--delay", "120", "ctrl", "ctrl"}); }
  static void pressEscape() { xdotool({"key", "Escape"}); }

  // Processes Qt events until `condition` holds, at most `limit`.
  template <class Condition>
  static bool waitUntil(Condition condition, std::chrono::milliseconds limit = 20s) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < limit.count())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
  }

  // The field's text as the host shows it, once it equals `expected` (or
  // whatever it holds after 10 s).
  static std::u16string settledText(FieldHost& host, const std::u16string& expected) {
    std::u16string text;
    waitUntil(
        [&] {
          const auto state = host.state();
          text = state ? state->text : u"";
          return text == expected;
        },
        10s);
    return text;
  }

  // Triggers with `fire` and waits for the run it starts to end.
  template <class Fire>
  void correctWith(Fire fire) {
    const int before = runsEnded;
    fire();
    ASSERT_TRUE(waitUntil([&] { return runsEnded > before; }, 30s)) << "no run ended";
  }

  void revert() { awaitOnLoop(model->engine().revert()); }

  template <class T>
  void awaitOnLoop(asio::awaitable<T> body) {
    auto task = platform::spawn(main(), std::move(body));
    ASSERT_TRUE(waitUntil([&] { return task.isFinished(); }, 20s)) << "the call never ended";
  }

  std::size_t countLogged(std::string_view line) const {
    const auto lines = logs_.messages();
    return static_cast<std::size_t>(std::ranges::count(lines, line));
  }

  asio::any_io_executor main() const { return platform::EventLoopExecutor(*loop_); }

  // Local models come from the loopback hub into a cache of the test.
  TemporaryFolder cache;
  platform::FakeHub hub;
  ScopedEnvironment endpoint{"HF_ENDPOINT", hub.endpoint()};
  ScopedEnvironment cacheRoot{"HF_HUB_CACHE", cache.path().string()};
  ScopedEnvironment noToken{"HF_TOKEN", std::nullopt};

  std::unique_ptr<platform::X11Input> input_;
  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  QtOverlayDesktop overlayDesktop;
  ReplyGate gate;
  std::shared_ptr<platform::OnDeviceModel> onDevice =
      std::make_shared<GatedOnDeviceModel>(sharedOnDeviceModel(), gate, clock_);
  // The local runtime's replies: the corrections of `replies`, held by the gate.
  std::vector<std::pair<std::u16string, std::u16string>> replies;
  platform::FakeModelLoader loader{[this](const std::vector<platform::ChatMessage>& conversation,
                                          const platform::GenerateParameters&) { return reply(conversation); }};
  platform::FakeTokenizerLoader tokenizers;
  struct NeverAsked final : AccessibilityConsent {
    void present(std::function<void()>) override {}
  } consent;
  std::shared_ptr<AppModel> model;
  int runsEnded = 0;
  // Every value `downloads` took since the launch.
  std::vector<AppModel::Downloads> downloadsSeen;

 private:
  std::string reply(const std::vector<platform::ChatMessage>& conversation) {
    gate.pass();
    const auto asked = text::fromUtf8(conversation.back().content);
    for (const auto& [typed, corrected] : replies)
      if (asked.find(typed) != std::u16string::npos) return text::toUtf8(corrected);
    return "";
  }

  platform::Subscription runs_;
  platform::Subscription downloads_;
};

}  // namespace quellmar::testing
