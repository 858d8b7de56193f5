#pragma once

#include "platform/accessibility/AccessibilitySession.h"
#include "platform/accessibility/CallBudget.h"
#include "platform/accessibility/linux/AccessibilityBusLink.h"
#include "platform/accessibility/linux/WindowSpace.h"
#include "platform/accessibility/linux/AccessibleTree.h"
#include "platform/accessibility/linux/AtspiFocusEvents.h"
#include "platform/accessibility/linux/AtspiTree.h"
#include "platform/accessibility/linux/QtAccessibleTree.h"
#include "platform/accessibility/linux/ToolkitOffsets.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quellmar::platform {

// The original platform's attributes over AT-SPI: each attribute read or
// set becomes the calls of an AccessibleTree (one per application met in
// the session, this process's own through Qt), with offsets turned to
// UTF-16 and back. The focused element is searched for with the focus
// events heard so far (AtspiFocusSearch).
class AtspiSession final : public AccessibilitySession {
 public:
  // Without the bus other applications have no focused element and their
  // calls fail with `gone`. `windowSpace` tells how the active window's
  // coordinates lie on the screen. With a budget, each call is bounded by
  // what is left of it.
  AtspiSession(AccessibilityBusLink& link, const AtspiFocusEvents& events, std::chrono::milliseconds timeout,
               std::shared_ptr<CallBudget> budget,
               pid_t ownProcess, WindowSpaceSource windowSpace);
  ~AtspiSession() override;

  asio::awaitable<std::optional<AccessibleElement>> focusedElement(pid_t processID) override;
  // The processes an application embeds are those it started.
  asio::awaitable<bool> belongsTo(const AccessibleElement& element, pid_t processID) override;
  // Off the accessibility bus, nothing; windows without children, windows
  // only; after a call of this session timed out, not answering.
  asio::awaitable<Shown> shown(pid_t processID) override;
  asio::awaitable<bool> wake(pid_t processID) override;
  asio::awaitable<AttributeResult> attribute(const AccessibleElement& element, std::string_view name) override;
  asio::awaitable<AttributeResult> parameterizedAttribute(const AccessibleElement& element, std::string_view name,
                                                          AttributeValue parameter) override;
  asio::awaitable<bool> isSettable(const AccessibleElement& element, std::string_view name) override;
  asio::awaitable<bool> setAttribute(const AccessibleElement& element, std::string_view name,
                                     AttributeValue value) override;
  asio::awaitable<CallResult> replaceText(const AccessibleElement& element, TextRange range,
                                          const std::u16string& replacement) override;

 private:
  // The limit of the next call: the timeout, or what is left of the budget.
  std::chrono::milliseconds callTimeout() const;
  asio::awaitable<std::optional<QDBusConnection>> bus();
  // None when the application is another one and the bus is not there.
  asio::awaitable<AccessibleTree*> tree(const std::string& application);
  AtspiTree& atspiTree(const QDBusConnection& bus, const std::string& application);
  // The bus names of process `processID`'s application and of those it
  // embeds, its own first; none when it is not on the bus.
  asio::awaitable<std::optional<std::vector<std::string>>> applicationsOf(pid_t processID);
  // The process behind each bus name, asked of the bus daemon once per session.
  asio::awaitable<std::vector<std::optional<pid_t>>> processesOf(const QDBusConnection& bus,
                                                                 const std::vector<std::string>& names);
  // The text with its offsets: the one read last in this session, or read now.
  asio::awaitable<TreeResult<const ToolkitOffsets*>> offsets(const AccessibleElement& element, bool fresh);
  // The element's lines that hold some of `span`, in its own offsets and in
  // order: at most `most` of them, one more when there are more. Each line
  // is asked once per session.
  asio::awaitable<TreeResult<std::vector<TextSpan>>> linesOf(const AccessibleElement& element, TextSpan span,
                                                             std::size_t most);
  asio::awaitable<AttributeResult> selectedRange(const AccessibleElement& element);
  asio::awaitable<AttributeResult> parts(const AccessibleElement& element, const ObjectInfo& info);
  asio::awaitable<AttributeResult> boundsForRange(const AccessibleElement& element, TextRange range);
  asio::awaitable<AttributeResult> lineForIndex(const AccessibleElement& element, std::int64_t index);
  asio::awaitable<AttributeResult> rangeForLine(const AccessibleElement& element, std::int64_t line);
  void forgetText(const AccessibleElement& element);

  AccessibilityBusLink& link_;
  const AtspiFocusEvents& events_;
  std::optional<QDBusConnection> bus_;
  std::chrono::milliseconds timeout_;
  std::shared_ptr<CallBudget> budget_;
  pid_t ownProcess_;
  WindowSpaceSource windowSpace_;
  QtAccessibleTree ownTree_;
  std::map<std::string, std::unique_ptr<AtspiTree>, std::less<>> trees_;
  std::map<std::string, std::optional<pid_t>, std::less<>> processes_;
  std::map<std::string, ToolkitOffsets, std::less<>> texts_;
  // The lines asked so far, per element, by their start.
  std::map<std::string, std::map<std::int64_t, TextSpan>, std::less<>> lines_;
};

}  // namespace quellmar::platform
