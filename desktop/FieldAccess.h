#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/concurrency/Clock.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/input/SyntheticKeys.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/workspace/Workspace.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quellmar::desktop {

// What reading and writing another application's field go through. The
// application core makes one from its adapters; tests from the fakes.
struct FieldAccess {
  platform::Accessibility& accessibility;
  platform::Workspace& workspace;
  platform::Pasteboard& pasteboard;
  platform::SyntheticKeys& keys;
  // The session's key presses: whether the user types during a write.
  platform::RawInputMonitor& input;
  platform::Clock& clock;
  // This process, whose own fields are never refused.
  pid_t ownProcess;
  // The time a run's accessibility calls may take in all, when a run set one.
  std::shared_ptr<platform::CallBudget> budget = {};
  // Why this session cannot paste into a field that takes no accessibility
  // edits, in words for the user; none where it can.
  std::optional<std::u16string> pasteUnavailable = {};

  // A session with the messaging timeout, spending the run's budget.
  std::unique_ptr<platform::AccessibilitySession> session() const {
    return accessibility.session(platform::Accessibility::messagingTimeout, budget);
  }
  // The same access, its calls spending `runBudget`.
  FieldAccess within(std::shared_ptr<platform::CallBudget> runBudget) const {
    FieldAccess bounded = *this;
    bounded.budget = std::move(runBudget);
    return bounded;
  }
};

}  // namespace quellmar::desktop
