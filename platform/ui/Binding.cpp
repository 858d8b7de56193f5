/*
 * Ties subscriptions to the lifetime of Qt objects through parent-child ownership, and wires a
 * button to a boolean in both directions: changes of the value set the button, and clicks go out
 * through a callback.
 */
#include "platform/ui/Binding.h"

#include <QAbstractButton>

namespace quellmar::ui {

namespace {

// Lives as a child of the object that holds the subscription.
class SubscriptionHolder final : public QObject {
 public:
  SubscriptionHolder(QObject* owner, platform::Subscription subscription)
      : QObject(owner), subscription_(std::move(subscription)) {}

 private:
  platform::Subscription subscription_;
};

}  // namespace

void holdSubscription(QObject* owner, platform::Subscription subscription) {
  new SubscriptionHolder(owner, std::move(subscription));
}

void bindToggle(QAbstractButton* button, const platform::Observable<bool>& value, std::function<void(bool)> write) {
  button->setCheckable(true);
  observe(button, value, [button](bool on) { button->setChecked(on); });
  // clicked, unlike toggled, is not emitted by setChecked, so showing the value cannot write it
  // back.
  QObject::connect(button, &QAbstractButton::clicked, button, [button, &value, write = std::move(write)](bool on) {
    write(on);
    const QSignalBlocker quiet(button);
    button->setChecked(value.get());
  });
}

}  // namespace quellmar::ui
