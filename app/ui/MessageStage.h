#pragma once

#include <QRect>

#include <memory>

namespace quellmar {

namespace platform {
class DesktopNotifications;
class ScreenPicture;
}  // namespace platform

class MessageView;

// Where the message panel's view appears. Main thread only.
class MessageStage {
 public:
  MessageStage() = default;
  MessageStage(const MessageStage&) = delete;
  MessageStage& operator=(const MessageStage&) = delete;
  virtual ~MessageStage() = default;

  // Shows `view`, laid out for its text and button, at `frame`.
  virtual void show(MessageView& view, const QRect& frame) = 0;
  virtual void hide(MessageView& view) = 0;
  virtual bool isShown(const MessageView& view) const = 0;
  // Whether the view's Cancel button can be pressed here without the field
  // losing the keyboard.
  virtual bool takesClicks() const = 0;
};

// The view as a window of its own that takes no focus: where the window
// system lets a window decline it (X11, override-redirect).
std::unique_ptr<MessageStage> windowMessageStage();

// The view painted into a picture the desktop shows above every window:
// never focused, and clicks pass through it (a layer surface on Wayland,
// where any window of ours would take the keyboard).
std::unique_ptr<MessageStage> pictureMessageStage(std::unique_ptr<platform::ScreenPicture> picture);

// The view's text as a desktop notice, its Cancel button as the notice's:
// the shell draws it and keeps the keyboard where it is.
std::unique_ptr<MessageStage> noticeMessageStage(std::unique_ptr<platform::DesktopNotifications> notifications);

// Where plain messages appear, and where those with a Cancel button do;
// the same stage when `withCancel` is none.
struct MessageStages {
  std::unique_ptr<MessageStage> plain = windowMessageStage();
  std::unique_ptr<MessageStage> withCancel;
};

}  // namespace quellmar
