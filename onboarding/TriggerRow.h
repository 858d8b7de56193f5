#pragma once

#include <QWidget>

#include <variant>
#include <vector>

#include "onboarding/Keycap.h"

class QLabel;
class QSpacerItem;

namespace quellmar::onboarding {

// A row of the triggers card: its keys in a column of their own, a title
// (a check box or a text) over a note, and a control at the trailing edge.
// The row paints the keys, so they are no elements to assistive
// technologies.
class TriggerRow final : public QWidget {
 public:
  using Keys = std::variant<std::vector<Keycap>, KeycapSymbol>;

  // Takes `title` and `control` (none: no control) as its children.
  TriggerRow(QWidget* title, QWidget* control, QWidget* parent = nullptr);

  void setKeys(Keys keys);
  const Keys& keys() const { return keys_; }
  void setNote(const QString& note);
  QLabel* note() const { return note_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Keys keys_;
  QSpacerItem* keyColumn_;
  QLabel* note_;
};

}  // namespace quellmar::onboarding
