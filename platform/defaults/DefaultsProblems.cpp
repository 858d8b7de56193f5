/*
 * Collects one-off messages for the user: each kind of problem passes its own flag first, and
 * report then either calls the reporter or queues the text until setReporter delivers it.
 */
#include "platform/defaults/DefaultsProblems.h"

#include <utility>

#include "platform/text/Utf.h"

namespace quellmar::platform {

void DefaultsProblems::setReporter(UserDefaults::ProblemReporter reporter) {
  reporter_ = std::move(reporter);
  if (!reporter_) return;
  // The queue is emptied before the calls, so each message is delivered once and a reporter that
  // calls back in does not disturb the loop.
  auto pending = std::move(pending_);
  pending_.clear();
  for (const auto& message : pending) reporter_(message);
}

void DefaultsProblems::unreadableFile(const std::filesystem::path& keptAt) {
  if (std::exchange(reportedUnreadable_, true)) return;
  report(u"Quellmar could not read its settings and started with the defaults. The old file is kept at " +
         text::fromUtf8(keptAt.string()) + u".");
}

void DefaultsProblems::failedWrite(std::string_view reason) {
  if (std::exchange(reportedFailedWrite_, true)) return;
  report(u"Quellmar could not save its settings: " + text::fromUtf8(reason) + u".");
}

void DefaultsProblems::report(std::u16string message) {
  if (reporter_)
    reporter_(message);
  else
    pending_.push_back(std::move(message));
}

}  // namespace quellmar::platform
