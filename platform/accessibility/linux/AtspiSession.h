#pragma once

#include "platform/accessibility/AccessibilitySession.h"
#include "platform/accessibility/linux/AccessibilityBusLink.h"
#include "platform/accessibility/linux/WindowSpace.h"
#include "platform/accessibility/linux/AccessibleTree.h"
#include "platform/accessibility/linux/ToolkitOffsets.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quellmar::platform {

// The original platform's attributes over AT-SPI: each attribute read or
// set becomes the calls of an AccessibleTree (one per application met in
// the session, this process's own through Qt), with offsets turned to
// UTF-16 and back.
class AtspiSession final : public AccessibilitySession {
 public:
  // Without the bus other applications have no focused element and their
  // calls fail with `gone`. `windowSpace` tells how the active window's
  // coordinates lie on the screen.
  AtspiSession(AccessibilityBusLink& link, std::chrono::milliseconds timeout, pid_t ownProcess,
               WindowSpaceSource windowSpace);
  ~AtspiSession() override;

  asio::awaitable<std::optional<AccessibleElement>> focusedElement(pid_t processID) override;
  // Off the accessibility bus, nothing; windows without children, windows only.
  asio::awaitable<Shown> shown(pid_t processID) override;
  asio::awaitable<bool> wake(pid_t processID) override;
  asio::awaitable<AttributeResult> attribute(const AccessibleElement& element, std::string_view name) override;
  asio::awaitable<AttributeResult> parameterizedAttribute(const AccessibleElement& element, std::string_view name,
                                                          AttributeValue parameter) override;
  asio::awaitable<bool> isSettable(const AccessibleElement& element, std::string_view name) override;
  asio::awaitable<bool> setAttribute(const AccessibleElement& element, std::string_view name,
                                     AttributeValue value) override;
  asio::awaitable<bool> replaceText(const AccessibleElement& element, TextRange range,
                                    const std::u16string& replacement) override;

 private:
  asio::awaitable<std::optional<QDBusConnection>> bus();
  // None when the application is another one and the bus is not there.
  asio::awaitable<AccessibleTree*> tree(const std::string& application);
  asio::awaitable<std::optional<std::string>> applicationOf(pid_t processID);
  // The text with its offsets: the one read last in this session, or read now.
  asio::awaitable<TreeResult<const ToolkitOffsets*>> offsets(const AccessibleElement& element, bool fresh);
  // The element's lines in its own offsets, in order, walked once per session.
  asio::awaitable<TreeResult<const std::vector<TextSpan>*>> lines(const AccessibleElement& element);
  asio::awaitable<AttributeResult> selectedRange(const AccessibleElement& element);
  asio::awaitable<AttributeResult> parts(const AccessibleElement& element, const ObjectInfo& info);
  asio::awaitable<AttributeResult> boundsForRange(const AccessibleElement& element, TextRange range);
  asio::awaitable<AttributeResult> lineForIndex(const AccessibleElement& element, std::int64_t index);
  asio::awaitable<AttributeResult> rangeForLine(const AccessibleElement& element, std::int64_t line);
  void forgetText(const AccessibleElement& element);

  AccessibilityBusLink& link_;
  std::optional<QDBusConnection> bus_;
  std::chrono::milliseconds timeout_;
  pid_t ownProcess_;
  WindowSpaceSource windowSpace_;
  std::map<std::string, std::unique_ptr<AccessibleTree>, std::less<>> trees_;
  std::map<std::string, ToolkitOffsets, std::less<>> texts_;
  std::map<std::string, std::vector<TextSpan>, std::less<>> lines_;
};

}  // namespace quellmar::platform
