// The permissions model over the session's real accessibility bus
// (at-spi-bus-launcher), switched off at the start of each test.
#include "app/PermissionsModel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "app/AccessibilityConsent.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/workspace/fake/FakeWorkspace.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// Keeps the callback instead of calling it, so a test can look at the model while consent is
// pending and give it when it chooses.
struct RecordingConsent final : AccessibilityConsent {
  void present(std::function<void()> onAllow) override { allow = std::move(onAllow); }
  std::function<void()> allow;
};

class PermissionsOnTheBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
    // With --print-reply the command waits for the bus to answer, so accessibility is off before
    // the adapter is created and the model first reads it.
    ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                          "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                          "variant:boolean:false >/dev/null"),
              0);
    auto adapter = platform::AtspiAccessibility::create(workspace);
    ASSERT_TRUE(adapter) << adapter.error();
    accessibility = std::move(*adapter);
    model = std::make_unique<PermissionsModel>(PermissionsModel::Services{
        platform::EventLoopExecutor(loop), clock, *accessibility,
        platform::SystemLanguageModel(std::make_shared<platform::ScriptedOnDeviceModel>(clock),
                                      platform::SystemLanguageModel::UseCase::general,
                                      platform::SystemLanguageModel::Guardrails::permissiveContentTransformations),
        defaults, consent, {std::nullopt, std::nullopt, {}}});
    // The first read is finished before a test body starts, so tests begin with a known trust
    // value and with the launch line in the log.
    ASSERT_TRUE(awaitTask(platform::spawn(executor(), model->firstRead())));
  }

  asio::any_io_executor executor() { return platform::EventLoopExecutor(loop); }

  // Runs Qt's loop until `done` holds or 5 s have passed.
  template <class Done>
  bool runUntil(Done done) {
    // The loop is run from here because the test has no exec() call; without it, tasks and bus
    // signals waiting on Qt's loop would make no progress. Each round handles events for at most
    // about 10 ms before the condition is looked at again.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  }
  bool awaitTask(const platform::Task<void>& task) {
    return runUntil([&] { return task.isFinished(); });
  }

  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // members declared ahead of it.
  int argc = 1;
  char name[5] = "test";
  char* argv[2] = {name, nullptr};
  QCoreApplication application{argc, argv};
  platform::QtEventLoop loop;
  platform::SystemClock clock;
  platform::FakeWorkspace workspace;  // trust needs no frontmost application
  std::unique_ptr<platform::AtspiAccessibility> accessibility;
  platform::InMemoryDefaults defaults;
  RecordingConsent consent;
  platform::LogCapture logs;
  // Declared last so that it is destroyed first, while the loop, clock, adapter and consent it was
  // built with still exist.
  std::unique_ptr<PermissionsModel> model;
};

TEST_F(PermissionsOnTheBusTest, ConsentSwitchesTheBusOnAndItsSignalBringsTheTrust) {
  EXPECT_FALSE(model->isAccessibilityTrusted().get());
  EXPECT_EQ(logs.messages().front(), "Launched with accessibility trusted: false, model: available");
  ASSERT_TRUE(awaitTask(model->requestAccessibility()));
  // Stops the test when no consent was asked for, as calling an empty std::function would throw.
  ASSERT_TRUE(consent.allow);
  EXPECT_TRUE(model->isAwaitingAccessibility().get());

  consent.allow();
  // No poll runs: only the bus's PropertiesChanged can start the refresh.
  EXPECT_TRUE(runUntil([&] { return model->isAccessibilityTrusted().get(); }));
  EXPECT_FALSE(model->isAwaitingAccessibility().get());
  EXPECT_EQ(logs.messages().back(), "Accessibility trust changed to true");
  QElapsedTimer late;  // signals that come late may not log the change again
  late.start();
  while (late.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  int trustLines = 0;
  // Each comparison adds 1 for a matching line and 0 for any other.
  for (const auto& line : logs.messages()) trustLines += line == "Accessibility trust changed to true";
  EXPECT_EQ(trustLines, 1);
}

// The bus launcher stopped: its calls get no answer.
TEST_F(PermissionsOnTheBusTest, ABusThatNeverAnswersCostsOnlyTheTimeout) {
  char command[64];
  // The kernel keeps only 15 characters of a process name, so the exact match uses the shortened
  // "at-spi-bus-laun". The -g option limits the search to the test's own process group, leaving
  // launchers of other sessions alone.
  std::snprintf(command, sizeof command, "pgrep -g %d -x at-spi-bus-laun", static_cast<int>(getpgrp()));
  FILE* found = popen(command, "r");
  int launcher = 0;
  // The test has to stop here if no id was read: `launcher` would still be 0, and kill with 0
  // signals the caller's whole process group, the test included.
  ASSERT_EQ(std::fscanf(found, "%d", &launcher), 1);
  pclose(found);
  ASSERT_EQ(kill(launcher, SIGSTOP), 0);
  QElapsedTimer took;
  took.start();
  const bool ended = awaitTask(model->refresh());
  const auto elapsed = took.elapsed();
  // The launcher is resumed before the checks, so that it runs again for later tests whatever
  // their outcome. The elapsed time was taken before this, while no answer could come.
  kill(launcher, SIGCONT);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(model->isAccessibilityTrusted().get());
  EXPECT_LT(elapsed, 1500) << "the 250 ms bound, with room for a loaded machine";
}

}  // namespace
}  // namespace quellmar
