#pragma once

#include <QWidget>

namespace quellmar::settings {

// The divider between the rows of a card: a separator line that starts and
// ends 12 inside the card's edges.
class InsetDivider : public QWidget {
  Q_OBJECT

 public:
  explicit InsetDivider(QWidget* parent = nullptr);
};

}  // namespace quellmar::settings
