#pragma once

#include <asio/any_io_executor.hpp>

#include "app/ui/MessageStage.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace quellmar {

// The view inside the message panel: the text in the callout font, wrapped
// at 260 px, padded 14 px across and 11 px down, on the window colour in a
// rounded rectangle with a 1 px separator-coloured line.
class MessageView final : public QWidget {
 public:
  static constexpr int textWidth = 260;
  static constexpr int horizontalPadding = 14;
  static constexpr int verticalPadding = 11;
  static constexpr qreal cornerRadius = 10;

  MessageView();
  void setText(const std::u16string& text);
  // A "Cancel" button under the text that runs `onCancel`; none without it.
  // With the button the panel takes clicks (never the focus) so that it
  // can be pressed.
  void setCancel(std::function<void()> onCancel);
  bool hasCancel() const;
  const std::function<void()>& cancelAction() const { return onCancel_; }
  const std::u16string& text() const { return text_; }
  QPushButton* cancelButton() const { return button_; }
  QSize sizeHint() const override;
  // Without a compositor the corners are cut by a shape mask; with one the
  // background is translucent.
  void setTranslucent(bool translucent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_;
  QPushButton* button_;
  std::u16string text_;
  std::function<void()> onCancel_;
  bool translucent_ = false;
};

// One short message in a small floating panel just under the status item,
// taken away after 4 s. It takes no focus, lets clicks through to what lies
// below, stays above other windows and on every desktop; `stages` say where
// it appears. Main thread only.
class MessagePanel {
 public:
  static constexpr std::chrono::seconds duration{4};
  static constexpr int gap = 6;     // between the icon and the panel
  static constexpr int margin = 8;  // inside the screen's visible area

  MessagePanel(asio::any_io_executor main, platform::Clock& clock, MessageStages stages = {});
  ~MessagePanel();
  MessagePanel(const MessagePanel&) = delete;
  MessagePanel& operator=(const MessagePanel&) = delete;

  // Shows `text` under `anchor` (the tray icon's geometry, in device-
  // independent pixels with y growing downwards), or under the top right
  // corner of the primary screen's visible area when the tray tells none.
  // A message while one shows replaces it and restarts the 4 s.
  void show(const std::u16string& text, std::optional<QRect> anchor);
  // Shows `text` with a "Cancel" button that runs `onCancel`, until the
  // button is withdrawn, the panel hidden or another message shown.
  void showCancel(const std::u16string& text, std::optional<QRect> anchor, std::function<void()> onCancel);
  // Takes the panel away if it shows the cancel button.
  void withdrawCancel();
  // Whether a Cancel button can be offered here without taking the
  // keyboard from the field.
  bool canOfferCancel() const;
  // Takes the panel away at once; the pending dismissal does nothing later.
  void hide();

  bool isVisible() const;
  QWidget* window() const;

  // Where a panel of `size` goes for `anchor` on a screen whose visible
  // area is `available`: centred 6 px under the anchor, 8 px inside the
  // area across, and 6 px above the anchor when it would leave the area below.
  static QRect placement(QSize size, QRect anchor, std::optional<QRect> available);
  // The top right corner of the primary screen's visible area.
  static QRect fallbackAnchor();

 private:
  asio::any_io_executor main_;
  platform::Clock& clock_;
  std::unique_ptr<MessageView> panel_;
  MessageStages stages_;
  // The stage the panel shows on now, or last showed on.
  MessageStage* stage_;
  MessageStage& stageFor(bool withCancel) const;
  void place(const std::u16string& text, std::optional<QRect> anchor);

  std::optional<platform::Task<void>> dismissal_;
  std::shared_ptr<MessagePanel*> life_;
};

}  // namespace quellmar
