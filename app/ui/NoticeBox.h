#pragma once

#include <QMessageBox>

#include <memory>
#include <string>

namespace quellmar {

// A message box titled "Quellmar" with one sentence, shown as plain text,
// and an OK button; not modal, so the event loop goes on.
std::unique_ptr<QMessageBox> makeNoticeBox(QMessageBox::Icon icon, const std::u16string& text);

}  // namespace quellmar
