#pragma once

#include <QWidget>

#include <functional>

#include "platform/observation/Observable.h"

namespace quellmar {
class Preferences;
}

namespace quellmar::onboarding {

class SampleField;

// Two sample fields to correct for real before the setup ends: the first
// as a whole, the second only in the words the user selects.
class TryItPage final : public QWidget {
 public:
  TryItPage(const Preferences& preferences, const platform::Observable<bool>& isPaused,
            const std::function<void()>& trigger, QWidget* parent = nullptr);

  SampleField* wholeField() const { return whole_; }
  SampleField* selectionField() const { return selection_; }

 private:
  SampleField* whole_;
  SampleField* selection_;
};

}  // namespace quellmar::onboarding
