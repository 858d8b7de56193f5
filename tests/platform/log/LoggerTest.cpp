/*
 * Checks the loggers through LogCapture, which collects records for as long as it lives and keeps
 * them from standard error. Captures can be nested, and a line then reaches each living one. The
 * tests also cover shared loggers used from several threads at once and the exact text printed
 * when nothing captures.
 */
#include "platform/log/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/log/fake/LogCapture.h"

namespace quellmar::platform {
namespace {

using testing::ElementsAre;

TEST(Logger, RendersLinesWithLevelCategoryAndArguments) {
  // The capture must exist before the first line is logged, since it does not see earlier ones.
  LogCapture capture;
  Logger::app().info("Correcting with {}, guardrail {}", "On-device", "on");
  Logger::app().info("Corrected {} characters with {} edits via {}", 42, 3, "paste");
  Logger::permissions().error("Accessibility {}", "revoked");
  Logger::overlay().info("Overlay hidden");
  // Passing the text as an argument to "{}" keeps any braces in it from being read as format
  // fields.
  makeLogger("history").error("{}", "Could not resolve a text target: noFocusedElement");

  const std::string subsystem = "dev.kestrov.quellmar";
  EXPECT_THAT(capture.records(),
              ElementsAre(LogRecord{LogLevel::info, subsystem, "app", "Correcting with On-device, guardrail on"},
                          LogRecord{LogLevel::info, subsystem, "app", "Corrected 42 characters with 3 edits via paste"},
                          LogRecord{LogLevel::error, subsystem, "permissions", "Accessibility revoked"},
                          LogRecord{LogLevel::info, subsystem, "overlay", "Overlay hidden"},
                          LogRecord{LogLevel::error, subsystem, "history",
                                    "Could not resolve a text target: noFocusedElement"}));
}

TEST(Logger, SharedLoggersAreMadeOnceAcrossThreads) {
  LogCapture capture;
  constexpr int threadCount = 8;
  // Sized in advance, so each thread writes to its own element and the vector needs no lock.
  std::vector<const Logger*> seen(threadCount);
  {
    // Leaving the block destroys the jthreads, which joins them; only after that may `seen` and
    // the records be read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < threadCount; ++i) {
      threads.emplace_back([&seen, i] {
        seen[i] = &Logger::app();
        for (int line = 0; line < 100; ++line) Logger::app().info("thread {} line {}", i, line);
      });
    }
  }
  for (const Logger* logger : seen) EXPECT_EQ(logger, &Logger::app());
  // Eight threads with 100 lines each must give 800 records; a line lost between threads would
  // show here.
  EXPECT_EQ(capture.records().size(), threadCount * 100u);
  EXPECT_EQ(&Logger::overlay(), &Logger::overlay());
  EXPECT_NE(&Logger::overlay(), &Logger::permissions());
}

TEST(Logger, CaptureSeesOnlyLinesWrittenWhileItLives) {
  Logger::app().info("before");  // system sink (standard error)
  LogCapture outer;
  {
    // While both captures live, "both" goes to each of them; once the inner one is gone, the outer
    // one goes on alone.
    LogCapture inner;
    Logger::app().info("both");
    EXPECT_THAT(inner.messages(), ElementsAre("both"));
  }
  Logger::app().info("outer only");
  EXPECT_THAT(outer.messages(), ElementsAre("both", "outer only"));
}

TEST(Logger, WithoutCaptureLinesGoToStandardError) {
  // Started before the first line, because it catches only what is written to standard error from
  // here on.
  testing::internal::CaptureStderr();
  Logger::app().error("Write failed: {}", "diverged");
  {
    // Lives just for this block. Its line must be missing from the text compared below.
    LogCapture capture;
    Logger::app().info("captured, not printed");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dev.kestrov.quellmar [app] error: Write failed: diverged\n");
}

}  // namespace
}  // namespace quellmar::platform
