/*
 * Puts the message view before the user in three ways: as a window of its own, as an image handed
 * to a ScreenPicture, or as the text and action of a desktop notice. The factories at the end wrap
 * each behind MessageStage, so a caller needs only a view and a frame. The window stage asks the
 * widget whether it is visible. The other two leave the widget hidden and track shown_ themselves,
 * set at the end of show and cleared by hide.
 */
#include "app/ui/MessageStage.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

#include <cmath>

#include "app/ui/MessagePanel.h"
#include "platform/display/Compositor.h"
#include "platform/display/ScreenPicture.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/ui/ScreenPictureImage.h"

namespace quellmar {

namespace {

class WindowStage final : public MessageStage {
 public:
  void show(MessageView& view, const QRect& frame) override {
    // Asked again at each show, because a compositor can start or stop between two messages.
    view.setTranslucent(platform::isCompositorRunning());
    view.setGeometry(frame);
    view.show();
    view.raise();
    view.update();
  }
  void hide(MessageView& view) override { view.hide(); }
  bool isShown(const MessageView& view) const override { return view.isVisible(); }
  bool takesClicks() const override { return true; }
};

class PictureStage final : public MessageStage {
 public:
  explicit PictureStage(std::unique_ptr<platform::ScreenPicture> picture) : picture_(std::move(picture)) {}
  ~PictureStage() override {
    if (shown_ && picture_) picture_->hide();
  }

  void show(MessageView& view, const QRect& frame) override {
    // Without a picture nothing is drawn and shown_ stays false, so isShown tells the truth.
    if (!picture_) return;
    const platform::Rect at{{double(frame.x()), double(frame.y())}, {double(frame.width()), double(frame.height())}};
    const double scale = picture_->scaleAt(at);
    view.setTranslucent(true);
    view.resize(frame.size());
    // Qt puts off the layout of a hidden widget, so it is run here to place the children for the
    // new size before they are painted.
    if (view.layout()) view.layout()->activate();
    // Rounded up so that a fractional scale cuts nothing off: 41 px at a scale of 1.25 is 51.25,
    // which gives 52 rows.
    QImage image(static_cast<int>(std::ceil(frame.width() * scale)), static_cast<int>(std::ceil(frame.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // DrawChildren leaves out the window background, so the pixels outside the rounded corners
    // stay transparent.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    picture_->show(at, platform::screenPictureOf(image));
    shown_ = true;
  }
  void hide(MessageView&) override {
    if (shown_ && picture_) picture_->hide();
    shown_ = false;
  }
  bool isShown(const MessageView&) const override { return shown_; }
  bool takesClicks() const override { return false; }

 private:
  std::unique_ptr<platform::ScreenPicture> picture_;
  bool shown_ = false;
};

class NoticeStage final : public MessageStage {
 public:
  explicit NoticeStage(std::unique_ptr<platform::DesktopNotifications> notifications)
      : notifications_(std::move(notifications)) {}

  // The frame goes unused, since the desktop places its notices itself. A view without a Cancel
  // button posts its text with no action.
  void show(MessageView& view, const QRect&) override {
    std::optional<platform::NoticeAction> action;
    if (view.hasCancel()) action = platform::NoticeAction{u"Cancel", view.cancelAction()};
    notifications_->post(view.text(), std::move(action));
    shown_ = true;
  }
  void hide(MessageView&) override {
    if (shown_) notifications_->withdraw();
    shown_ = false;
  }
  bool isShown(const MessageView&) const override { return shown_; }
  bool takesClicks() const override { return true; }

 private:
  std::unique_ptr<platform::DesktopNotifications> notifications_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<MessageStage> windowMessageStage() { return std::make_unique<WindowStage>(); }

std::unique_ptr<MessageStage> pictureMessageStage(std::unique_ptr<platform::ScreenPicture> picture) {
  return std::make_unique<PictureStage>(std::move(picture));
}

std::unique_ptr<MessageStage> noticeMessageStage(std::unique_ptr<platform::DesktopNotifications> notifications) {
  return std::make_unique<NoticeStage>(std::move(notifications));
}

}  // namespace quellmar
