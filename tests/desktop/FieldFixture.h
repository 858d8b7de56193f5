/*
 * Sets up fakes for the field code and drives its coroutines on a test clock, so that waits cost
 * no real time and elapsed times can be compared exactly. The constructor puts the editor in front
 * with the field focused; makeField then gives the field's node its attributes, which a test can
 * override through the node's hooks. The run method alternates between polling the io context and
 * advancing the clock until the coroutine ends, then hands its value or exception to the caller. A
 * separate helper builds a tree of elements below a field.
 */
#pragma once

#include "desktop/FieldAccess.h"
#include "desktop/TextTarget.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "platform/workspace/fake/NoInstalledApplications.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace quellmar::desktop::testing {

using namespace std::chrono_literals;
using platform::AttributeResult;
using platform::AttributeValue;
using platform::FakeNode;

inline constexpr pid_t ownProcess = 100;
inline constexpr pid_t editorProcess = 42;

// The fakes a field read or write goes through, with a text field of the
// editor application focused in front, and a driver that runs a coroutine
// to its end on the test clock.
struct FieldFixture {
  asio::io_context io;
  platform::TestClock clock;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  platform::FakePasteboard pasteboard;
  platform::FakeSyntheticKeys keys;
  platform::FakeRawInputMonitor input;
  platform::LogCapture logs;
  // Must stay below the fakes it is built from: members are initialised in the order of their
  // declaration.
  FieldAccess access{accessibility, workspace, pasteboard, keys, input, clock, ownProcess};
  AccessibleElement field{":1.7", "/org/a11y/atspi/accessible/field"};

  FieldFixture() {
    platform::installSystemApplicationDirectory(platform::noInstalledApplications);
    workspace.setFrontmost(platform::RunningApplication{editorProcess, "org.example.Editor", 7});
    accessibility.setFocused(editorProcess, field);
  }

  // A single-line editable field holding `text`, the caret at its start,
  // 10 pixels per unit inside a frame at (100, 100).
  FakeNode& makeField(const std::u16string& text) {
    FakeNode& node = accessibility.node(field);
    // Three units give a frame 50 wide: 30 for the text and 10 on either side, which is why the
    // bounds below start at x = 110.
    node.attributes = {{"AXRole", u"AXTextField"},
                       {"AXValue", text},
                       {"AXSelectedTextRange", TextRange{0, 0}},
                       {"AXPosition", platform::Point{100, 100}},
                       {"AXSize", platform::Size{10.0 * static_cast<double>(text.size()) + 20, 30}}};
    node.settable = {"AXSelectedTextRange", "AXSelectedText", "AXValue"};
    node.parameterized["AXLineForIndex"] = [](const AttributeValue&) -> AttributeResult { return std::int64_t{0}; };
    // Captures the node by reference and reads the value at each call, so the line's range follows
    // a text that a test changes later. The value must still hold a u16string, or std::get throws.
    node.parameterized["AXRangeForLine"] = [&node](const AttributeValue&) -> AttributeResult {
      return TextRange{0, static_cast<std::int64_t>(std::get<std::u16string>(node.attributes["AXValue"]).size())};
    };
    // Location 3 with length 2 gives x = 140 and width 20.
    node.parameterized["AXBoundsForRange"] = [](const AttributeValue& parameter) -> AttributeResult {
      const auto range = std::get<TextRange>(parameter);
      return platform::Rect{{110.0 + 10.0 * static_cast<double>(range.location), 105},
                            {10.0 * static_cast<double>(range.length), 20}};
    };
    return node;
  }

  std::u16string value() { return std::get<std::u16string>(accessibility.node(field).attributes["AXValue"]); }

  // Compares whole messages; a part of a logged line does not match.
  bool logged(std::string_view message) const {
    const auto lines = logs.messages();
    return std::ranges::find(lines, message) != lines.end();
  }

  // A prefix also counts longer paths: "get AXRole /c1" would take in /c10 as well.
  std::size_t callsMatching(std::string_view prefix) const {
    return std::ranges::count_if(accessibility.calls(), [&](const std::string& call) { return call.starts_with(prefix); });
  }

  // Runs `body` to its end, moving the test clock on whenever only sleepers
  // are left; `cancelled` cancels its task before it starts.
  template <class T>
  T run(asio::awaitable<T> body, bool cancelled = false) {
    auto task = platform::spawn(io.get_executor(), std::move(body));
    if (cancelled) task.cancel();
    // The cap ends a coroutine that waits for something no sleeper will bring. Steps of 1 ms keep
    // measured times exact, and restart is needed because poll leaves the context stopped once it
    // runs out of work.
    for (int turn = 0; turn < 100000 && !task.isFinished(); ++turn) {
      io.restart();
      io.poll();
      if (!task.isFinished() && clock.sleeperCount() > 0) clock.advance(1ms);
    }
    EXPECT_TRUE(task.isFinished()) << "the coroutine made no progress";
    std::optional<T> result;
    std::exception_ptr error;
    // The task's value can only be awaited, so a second coroutine fetches it. It writes through
    // references to the locals above, which therefore have to outlive it; the exception is carried
    // out and rethrown in the caller's frame.
    auto reading = [](platform::Task<T> t, std::optional<T>& out, std::exception_ptr& e) -> asio::awaitable<void> {
      try {
        out = co_await t.value();
      } catch (...) {
        e = std::current_exception();
      }
    };
    auto reader = platform::spawn(io.get_executor(), reading(task, result, error));
    while (!reader.isFinished()) {
      io.restart();
      io.poll();
    }
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }

  std::expected<TextTarget, TextTargetError> resolve(const std::set<std::string>& denied = {},
                                                     const std::set<std::string>& allowed = {}) {
    // The coroutine may refer to both sets until it ends, which it does before this returns.
    return run(TextTarget::resolve(access, denied, allowed));
  }
};

// A rich field: its children as given, each child with a role and a value
// or description.
struct Child {
  std::u16string role;
  std::u16string content;
  std::vector<Child> children = {};
};

// Each child's path is its parent's plus its index, so the first child of the second child of /f
// is /f/1/0, and no two elements share a node.
inline void addChildren(FieldFixture& f, const AccessibleElement& parent, const std::vector<Child>& children) {
  std::vector<AccessibleElement> elements;
  for (std::size_t i = 0; i < children.size(); ++i) {
    AccessibleElement element{parent.application, parent.path + "/" + std::to_string(i)};
    auto& node = f.accessibility.node(element);
    node.attributes["AXRole"] = children[i].role;
    node.attributes[children[i].role == u"AXImage" ? "AXDescription" : "AXValue"] = children[i].content;
    addChildren(f, element, children[i].children);
    elements.push_back(element);
  }
  // A leaf gets no AXChildren attribute at all, rather than an empty list.
  if (!elements.empty()) f.accessibility.node(parent).attributes["AXChildren"] = elements;
}

}  // namespace quellmar::desktop::testing
