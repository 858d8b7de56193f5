#pragma once

#include "PeerAnswers.h"
#include "PeerField.h"
#include "PeerShape.h"
#include "PeerTypes.h"
#include "PeerWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quellmar::testing::peer {

// One accessible object the peer serves.
struct PeerObject {
  QString path;
  std::uint32_t role = 0;
  std::uint64_t states = 0;
  QStringList interfaces;
  QString name;
  QString parent;
  QStringList children;
  // Another program's object listed first among the children.
  std::optional<ObjectReference> foreignChild;
};

// The peer's accessible objects, served over the accessibility bus as the
// toolkits' bridges serve theirs: an application root, its frame and the
// text field in it, answering the calls of Accessible, Application,
// Component, Text, EditableText and Collection. Every call is counted and
// answered the way the answer rules say. Paths under
// /org/a11y/atspi/accessible.
class PeerObjects final : public QDBusVirtualObject {
 public:
  static constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
  static constexpr const char* framePath = "/org/a11y/atspi/accessible/frame";
  static constexpr const char* fieldPath = "/org/a11y/atspi/accessible/field";
  static constexpr const char* stalePath = "/org/a11y/atspi/accessible/stale";
  static constexpr const char16_t* staleContents = u"A stale paragraph.";

  PeerObjects(PeerField& field, PeerWindow& window, PeerAnswers& answers, QDBusConnection bus,
              const PeerShape& shape);

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

  // Tells listeners that the field has the focus (as a bridge does when a
  // field is focused).
  void announceFocus();

  // "<member> <count>" per method called, then "unanswered-at-most <n>":
  // the most calls that waited for a late reply at one time.
  std::string callCounts() const;
  void forgetCalls();

 private:
  // The call's effect done, its reply (or error) made.
  QDBusMessage answer(const QDBusMessage& call);
  QDBusMessage accessible(const QDBusMessage& call, const PeerObject& object);
  QDBusMessage property(const QDBusMessage& call, const PeerObject& object);
  QDBusMessage component(const QDBusMessage& call, const PeerObject& object);
  QDBusMessage text(const QDBusMessage& call);
  QDBusMessage editableText(const QDBusMessage& call);
  QDBusMessage hypertext(const QDBusMessage& call);
  QDBusMessage staleText(const QDBusMessage& call);
  QList<ObjectReference> childrenOf(const PeerObject& object) const;
  // Sends `reply` as `rule` says.
  void deliver(const QDBusMessage& reply, const AnswerRule& rule);
  // The object's rectangle relative to the screen (coordinate type 0) or to
  // its window (1).
  PixelRect extentsOf(const PeerObject& object, std::uint32_t coordinateType);
  PixelRect characterExtents(std::int64_t offset, std::uint32_t coordinateType);

  PeerField& field_;
  PeerWindow& window_;
  PeerShape shape_;
  PeerAnswers& answers_;
  QDBusConnection bus_;
  std::map<QString, PeerObject> objects_;
  std::map<std::string, int> calls_;
  int unanswered_ = 0;
  int mostUnanswered_ = 0;
};

}  // namespace quellmar::testing::peer
