#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "platform/observation/Observable.h"

namespace quellmar {
class Preferences;
}

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpacerItem;

namespace quellmar::onboarding {

// The content of a try-out card: a sample text full of typing mistakes in
// an editor of its own, corrected
// the way any other field is: by a trigger, or by its "Fix" button, which
// focuses the editor and starts the correction. Once the text has changed,
// the field says so and offers "Again", which puts the sample back.
class SampleField final : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString caption;
    QString sample;
    // Said after the trigger description.
    QString instruction;
    // Said once the text has changed.
    QString done;
  };

  // `trigger` starts a correction of the focused field; "Fix" is disabled
  // while `isPaused`.
  SampleField(Texts texts, const Preferences& preferences, const platform::Observable<bool>& isPaused,
              std::function<void()> trigger, QWidget* parent = nullptr);

  void fix();
  void reset();

  bool hasChanged() const { return hasChanged_; }
  QPlainTextEdit* editor() const { return editor_; }
  QPushButton* fixButton() const { return fix_; }
  QPushButton* againButton() const { return again_; }
  // The instruction, or the done text once changed: what the status row says.
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setChanged(bool changed);
  void showStatus();

  Texts texts_;
  const Preferences& preferences_;
  std::function<void()> trigger_;
  bool hasChanged_ = false;
  QString instructionText_;
  QPlainTextEdit* editor_;
  QSpacerItem* doneMark_;
  QHBoxLayout* statusRow_ = nullptr;
  QLabel* status_;
  QPushButton* again_;
  QPushButton* fix_;
};

}  // namespace quellmar::onboarding
