#pragma once

#include "platform/accessibility/linux/AccessibleTree.h"
#include "platform/accessibility/linux/WindowSpace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace quellmar::platform {

// Another application's objects over the accessibility bus. Every call is
// asynchronous and bounded by the session's timeout; once one has timed out
// the application counts as not responding and every further call fails at
// once. Answers of the wrong D-Bus type count as failures.
class AtspiTree final : public AccessibleTree {
 public:
  // `timeout` gives the limit of each call as it is sent; none left sends
  // nothing and fails the call as unanswered. `windowSpace` tells how the
  // application's active window's coordinates lie on the screen.
  // `onUnanswered` hears of every call that went unanswered within its limit.
  AtspiTree(QDBusConnection bus, QString application, std::function<std::chrono::milliseconds()> timeout,
            WindowSpaceSource windowSpace, std::function<void()> onUnanswered = {});

  asio::awaitable<TreeResult<ObjectInfo>> info(const std::string& path) override;
  // Chromium keeps its windows' contents off the bus until a program reads
  // an object's attributes (its name, role or children are not enough).
  asio::awaitable<void> wake() override;
  // At most maximumChildren: an object with more (a table of cells, a list
  // of rows) has none to tell.
  asio::awaitable<TreeResult<std::vector<AccessibleElement>>> children(const std::string& path) override;
  static constexpr std::int64_t maximumChildren = 4096;

  // The states and the child count of each object, asked all at once.
  struct NodeState {
    atspi::States states;
    std::int64_t childCount = 0;
  };
  asio::awaitable<std::vector<TreeResult<NodeState>>> nodeStates(const std::vector<std::string>& paths);
  // The children of each object, asked all at once; a list longer than
  // `limit` is a failure, and the object is not asked for its children again
  // (an object that says it has few and answers with many).
  asio::awaitable<std::vector<TreeResult<std::vector<AccessibleElement>>>> childLists(
      const std::vector<std::string>& paths, std::int64_t limit);
  // The first child of each object, asked by its index, all at once: GTK 3
  // lists no children of a socket (its plug lies in another process), though
  // it counts one.
  asio::awaitable<std::vector<TreeResult<AccessibleElement>>> firstChildren(const std::vector<std::string>& paths);
  // The application's windows, in its order (the newest last).
  asio::awaitable<TreeResult<std::vector<AccessibleElement>>> windows();
  // The caret of each object, asked all at once; -1 where it has none.
  asio::awaitable<std::vector<TreeResult<std::int64_t>>> carets(const std::vector<std::string>& paths);
  // From now on the application counts as not responding: it answered, but
  // too slowly for the search that asked.
  void giveUp() { responding_ = false; }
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

 private:
  QDBusMessage message(const std::string& path, const char* interface, const char* method) const;
  // Sends at once; the reply is awaited with `reply`.
  QDBusPendingCall send(const QDBusMessage& message);
  asio::awaitable<TreeResult<QDBusMessage>> reply(QDBusPendingCall pending, const char* signature);
  asio::awaitable<TreeResult<QDBusMessage>> call(QDBusMessage message, const char* signature);
  asio::awaitable<TreeResult<QVariant>> property(const std::string& path, const char* interface, const char* name);
  // A call answering a boolean: false is a failure.
  asio::awaitable<TreeResult<void>> succeeded(QDBusMessage message);
  // Puts the caret at `offset` with nothing selected, read back.
  asio::awaitable<TreeResult<void>> collapse(const std::string& path, std::int64_t offset);
  // The integer of each Get of a property of `interface`, sent all at once.
  asio::awaitable<std::vector<TreeResult<std::int64_t>>> integerProperties(const std::vector<std::string>& paths,
                                                                          const char* interface, const char* name);
  // The coordinate type to ask for and the offset that turns its answers
  // into screen pixels (the window's origin for toolkits that count from
  // their window).
  struct Coordinates {
    std::uint32_t type = 0;
    Point origin;
  };
  asio::awaitable<TreeResult<Coordinates>> coordinates();
  // The size of the active frame as the program reports it.
  asio::awaitable<std::optional<Size>> activeFrameSize();
  // The application's toolkit and its name, asked once; empty where it
  // does not say.
  struct Toolkit {
    QString name;
    QString version;
    QString application;
  };
  asio::awaitable<Toolkit> toolkit();
  asio::awaitable<TreeResult<Rect>> screenRect(QDBusPendingCall pending, const char* signature,
                                               const Coordinates& space);
  asio::awaitable<std::vector<TreeResult<TextSpan>>> askLines(const std::string& path,
                                                             const std::vector<std::int64_t>& offsets, bool older);

  QDBusConnection bus_;
  QString application_;
  std::function<std::chrono::milliseconds()> timeout_;
  WindowSpaceSource windowSpace_;
  std::function<void()> onUnanswered_;
  bool responding_ = true;
  std::optional<Coordinates> coordinates_;
  std::optional<Toolkit> toolkit_;
  // Qt 6.4 answers only the older line call.
  bool olderLines_ = false;
  std::map<std::string, ObjectInfo, std::less<>> infos_;
  // The objects whose children came in a list too long for a limit (or of
  // another type), with that limit.
  std::map<std::string, std::int64_t, std::less<>> crowded_;
};

}  // namespace quellmar::platform
