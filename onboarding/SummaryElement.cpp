/*
 * Gives a `SummaryElement` an accessible interface whose only children are its visible, direct
 * child buttons. The first element constructed installs a factory with Qt, which asks it when an
 * object needs an interface; the factory answers null for objects of other classes, leaving those
 * to Qt's other factories.
 */
#include "onboarding/SummaryElement.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

#include <mutex>

namespace quellmar::onboarding {

namespace {

class SummaryInterface final : public QAccessibleWidget {
 public:
  explicit SummaryInterface(SummaryElement* element) : QAccessibleWidget(element, element->accessibleRole()) {}

  int childCount() const override { return static_cast<int>(buttons().size()); }

  QAccessibleInterface* child(int index) const override {
    const QList<QAbstractButton*> shown = buttons();
    if (index < 0 || index >= shown.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    // An object that is no button casts to null, which the list never holds, so the answer is -1.
    return static_cast<int>(buttons().indexOf(qobject_cast<QAbstractButton*>(child->object())));
  }

 private:
  // Gathered anew on each call, so count, child and index agree while no button is shown or hidden
  // in between. `isVisibleTo` judges a button relative to the element, so it also counts while the
  // window itself is hidden.
  QList<QAbstractButton*> buttons() const {
    QList<QAbstractButton*> shown;
    for (QAbstractButton* button : widget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      if (button->isVisibleTo(widget())) shown.push_back(button);
    return shown;
  }
};

QAccessibleInterface* summaryFactory(const QString&, QObject* object) {
  if (auto* element = qobject_cast<SummaryElement*>(object)) return new SummaryInterface(element);
  return nullptr;
}

}  // namespace

SummaryElement::SummaryElement(QAccessible::Role role, QWidget* parent) : QWidget(parent), role_(role) {
  // Once per process: a factory installed by each element would be asked again and again for the
  // same object.
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(summaryFactory); });
}

}  // namespace quellmar::onboarding
