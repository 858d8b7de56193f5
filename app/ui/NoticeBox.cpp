/*
 * Builds the box and returns it unshown: the caller owns it and must show it.
 */
#include "app/ui/NoticeBox.h"

#include "platform/ui/QtString.h"

namespace quellmar {

std::unique_ptr<QMessageBox> makeNoticeBox(QMessageBox::Icon icon, const std::u16string& text) {
  auto box = std::make_unique<QMessageBox>(icon, QStringLiteral("Quellmar"), ui::toQString(text), QMessageBox::Ok);
  // On automatic, Qt would render text that looks like HTML.
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::NonModal);
  return box;
}

}  // namespace quellmar
