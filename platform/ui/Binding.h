#pragma once

#include <QComboBox>
#include <QObject>
#include <QSignalBlocker>
#include <QString>

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/observation/Observable.h"

class QAbstractButton;

namespace quellmar::ui {

// Bindings keep a widget showing an observable value of a long-lived store
// (one that outlives the widget). The widget owns the subscription, so the
// binding ends with the widget. The value is shown with the widget's signals
// blocked, so showing it never reads as the user's choice; a choice of the
// user is written through the store, and the widget then shows the store's
// value again, in case the store refused it.

// Hands `subscription` to `owner`, which ends it when destroyed.
void holdSubscription(QObject* owner, platform::Subscription subscription);

// Calls `show` with the value now and after every change of it, with the
// signals of `owner` blocked, for as long as `owner` lives.
template <std::equality_comparable T, std::invocable<const T&> Show>
void observe(QObject* owner, const platform::Observable<T>& value, Show show) {
  auto shown = [owner, show = std::move(show)](const T& now) {
    const QSignalBlocker quiet(owner);
    show(now);
  };
  shown(value.get());
  holdSubscription(owner, value.observe(std::move(shown)));
}

// A check box or switch showing `value`; a click writes through `write`.
void bindToggle(QAbstractButton* button, const platform::Observable<bool>& value, std::function<void(bool)> write);

// A pop-up list of `choices` (a value and its title each) showing `value`;
// choosing one writes it through `write`. A value outside the choices shows
// no selection.
template <std::equality_comparable T>
void bindChoice(QComboBox* box, const platform::Observable<T>& value, std::vector<std::pair<T, QString>> choices,
                std::function<void(const T&)> write) {
  auto values = std::make_shared<std::vector<T>>();
  {
    const QSignalBlocker quiet(box);
    box->clear();
    for (auto& [choice, title] : choices) {
      box->addItem(title);
      values->push_back(std::move(choice));
    }
  }
  auto indexOf = [values](const T& now) {
    const auto found = std::ranges::find(*values, now);
    return found == values->end() ? -1 : static_cast<int>(found - values->begin());
  };
  observe(box, value, [box, indexOf](const T& now) { box->setCurrentIndex(indexOf(now)); });
  QObject::connect(box, &QComboBox::activated, box, [box, &value, values, indexOf, write = std::move(write)](int index) {
    if (index >= 0) write((*values)[static_cast<std::size_t>(index)]);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(indexOf(value.get()));
  });
}

}  // namespace quellmar::ui
