#pragma once

#include <QWidget>

#include <functional>

#include "desktop/Shortcut.h"
#include "platform/observation/Subscription.h"
#include "platform/util/Uuid.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace quellmar {

namespace platform {
class KeyboardMap;
}

// Carbon modifier bits of Qt's modifiers (Meta, the Super key, is Command);
// locks and the keypad flag drop out.
std::uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers);

// The control that shows a shortcut and records the next one the user
// presses, bound to a setting by a get/set pair.
class ShortcutRecorder final : public QWidget {
 public:
  struct Binding {
    std::function<Shortcut()> get;
    std::function<void(const Shortcut&)> set;
  };
  enum class AllowUnmodifiedKeys { no, yes };

  ShortcutRecorder(Binding shortcut, AllowUnmodifiedKeys allowsUnmodifiedKeys, Shortcut fallback,
                   const platform::KeyboardMap* layout, QWidget* parent = nullptr);
  ~ShortcutRecorder() override;

  void toggleRecording();
  void startRecording();
  void handleKey(const QKeyEvent& event);
  // Shows the bound shortcut again (after a change made elsewhere).
  void refresh();

  bool isRecording() const { return isRecording_; }
  const Uuid& token() const { return token_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void stopRecording();

  Binding shortcut_;
  bool allowsUnmodifiedKeys_;
  Shortcut fallback_;
  const platform::KeyboardMap* layout_;
  bool isRecording_ = false;
  const Uuid token_ = Uuid::random();
  QPushButton* button_;
  QLabel* hint_;
  QPushButton* reset_;
  platform::Subscription layoutWatch_;
};

}  // namespace quellmar
