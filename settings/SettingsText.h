#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace quellmar::settings {

class SettingsNote;

// A row of text only: an optional plain title, then the text as an active
// note.
class SettingsText : public QWidget {
  Q_OBJECT

 public:
  SettingsText(const std::optional<QString>& title, const QString& text, QWidget* parent = nullptr);

  // Null without a title.
  QLabel* title() const { return title_; }
  SettingsNote* text() const { return text_; }

 private:
  QLabel* title_ = nullptr;
  SettingsNote* text_;
};

}  // namespace quellmar::settings
