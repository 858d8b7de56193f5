#pragma once

#include <QTextEdit>

#include <map>

#include "history/ChangeExcerpt.h"
#include "platform/ui/Colors.h"

namespace quellmar::history_ui {

// An excerpt of a text before or after a correction, the changes
// highlighted in `tint`: wrapped, as tall as its lines, and selectable by
// mouse and keyboard. Highlights are character formats over the plain text,
// which is never read as markup.
class ExcerptView : public QTextEdit {
  Q_OBJECT

 public:
  ExcerptView(Excerpt excerpt, ui::ColorRole tint, const QString& accessibleName, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyFormats();

  Excerpt excerpt_;
  ui::ColorRole tint_;
  // Heights by width: layouts ask for several widths, again and again.
  mutable std::map<int, int> heights_;
};

}  // namespace quellmar::history_ui
