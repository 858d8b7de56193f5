#pragma once

#include "platform/accessibility/linux/AccessibleTree.h"

class QAccessibleInterface;

namespace quellmar::platform {

// This process's own windows, read through Qt's in-process accessibility
// interfaces: a call over the bus to ourselves would wait on the thread
// that has to answer it. Paths are Qt's accessible ids; offsets are UTF-16
// units; geometry is scaled to device pixels as the bus reports it.
class QtAccessibleTree final : public AccessibleTree {
 public:
  // The focused object of the active window; none when it has none.
  asio::awaitable<TreeResult<std::optional<AccessibleElement>>> focused();
  asio::awaitable<TreeResult<ObjectInfo>> info(const std::string& path) override;
  asio::awaitable<TreeResult<std::vector<AccessibleElement>>> children(const std::string& path) override;
  asio::awaitable<TreeResult<std::vector<AccessibleElement>>> embedded(const std::string& path) override;
  asio::awaitable<TreeResult<ReportedText>> text(const std::string& path) override;
  asio::awaitable<TreeResult<std::optional<TextSpan>>> selection(const std::string& path) override;
  asio::awaitable<TreeResult<std::int64_t>> caret(const std::string& path) override;
  asio::awaitable<std::vector<TreeResult<TextSpan>>> lines(const std::string& path,
                                                          const std::vector<std::int64_t>& offsets) override;
  asio::awaitable<TreeResult<Rect>> extents(const std::string& path) override;
  asio::awaitable<std::vector<TreeResult<Rect>>> characterExtents(const std::string& path,
                                                                  const std::vector<std::int64_t>& offsets) override;
  asio::awaitable<TreeResult<void>> select(const std::string& path, TextSpan span) override;
  asio::awaitable<TreeResult<void>> replace(const std::string& path, TextSpan span,
                                            const std::u16string& text) override;
  asio::awaitable<TreeResult<void>> setText(const std::string& path, const std::u16string& text) override;
};

}  // namespace quellmar::platform
