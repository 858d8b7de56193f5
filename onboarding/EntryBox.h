#pragma once

#include <QString>

#include "onboarding/SummaryElement.h"

namespace quellmar::onboarding {

// One recent correction: the text before, struck through, over the text
// after, each cut after its second line. To assistive technologies it
// reads as the text after, described by the text before.
class EntryBox final : public SummaryElement {
  Q_OBJECT

 public:
  static constexpr int maximumLines = 2;

  EntryBox(const QString& before, const QString& after, QWidget* parent = nullptr);

  // The lines shown of `text` at `width`: at most two, the second ending
  // in "…" when the text goes on.
  static QStringList shownLines(const QString& text, const QFont& font, qreal width);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont beforeFont() const;

  QString before_;
  QString after_;
};

}  // namespace quellmar::onboarding
