/*
 * Checks the helpers that tie a widget to an observable value. observe shows the value at once and
 * again on each change; bindToggle and bindChoice add the way back, handing the user's choice to a
 * write callback and then showing what the store holds. A store that counts its writes and can
 * refuse one value makes both a refused choice and an unwanted write-back visible.
 */
#include "platform/ui/Binding.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace quellmar::ui {
namespace {

enum class Size { small, medium, large };

// A store that may refuse what it is given, as a settings store can.
template <typename T>
struct Store {
  platform::Observable<T> value;
  // The one value that write turns down; while this is empty, every value is accepted.
  std::optional<T> refused;
  int writes = 0;
  // A refused write is counted but sets nothing, so no change of the value tells the control to go
  // back; the binding has to see to that itself.
  void write(const T& next) {
    ++writes;
    if (next != refused) value.set(next);
  }
};

TEST(Observe, ShowsNowAndOnEveryChangeWithSignalsBlockedUntilTheOwnerEnds) {
  platform::Observable<bool> on{true};
  auto box = std::make_unique<QCheckBox>();
  QSignalSpy toggled(box.get(), &QCheckBox::toggled);
  int shown = 0;
  // The raw pointer dangles once box is reset below while the observable lives on, so the callback
  // must not run after that.
  observe(box.get(), on, [&, raw = box.get()](bool now) {
    ++shown;
    raw->setChecked(now);
  });
  EXPECT_TRUE(box->isChecked());
  on.set(false);
  EXPECT_FALSE(box->isChecked());
  // One call on registering and one for the change to false.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(toggled.count(), 0) << "showing the value must not look like the user's choice";

  box.reset();
  on.set(true);
  EXPECT_EQ(shown, 2);
}

TEST(BindToggle, AClickWritesAndTheButtonShowsWhatTheStoreKept) {
  Store<bool> store{platform::Observable<bool>{false}};
  QCheckBox box(QStringLiteral("Start at login"));
  bindToggle(&box, store.value, [&](bool on) { store.write(on); });
  EXPECT_FALSE(box.isChecked());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

  QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
  EXPECT_EQ(store.writes, 1);
  EXPECT_TRUE(store.value.get());
  EXPECT_TRUE(box.isChecked());

  // The box is on, so the next click asks for false, the value now refused.
  store.refused = false;
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
  EXPECT_EQ(store.writes, 2);
  EXPECT_TRUE(box.isChecked()) << "the store refused, so the box shows its value again";

  // This goes past Store::write, so the count could rise only if the binding wrote the change
  // back.
  store.value.set(false);
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(store.writes, 2) << "a change from the store is not written back";
}

TEST(BindChoice, ChoosingWritesAndTheListShowsWhatTheStoreKept) {
  Store<Size> store{platform::Observable<Size>{Size::medium}};
  QComboBox box;
  bindChoice<Size>(&box, store.value,
                   {{Size::small, QStringLiteral("Small")}, {Size::medium, QStringLiteral("Medium")},
                    {Size::large, QStringLiteral("Large")}},
                   [&](const Size& size) { store.write(size); });
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.currentText(), QStringLiteral("Medium"));

  box.setCurrentIndex(2);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand.
  emit box.activated(2);
  EXPECT_EQ(store.value.get(), Size::large);

  store.refused = Size::small;
  box.setCurrentIndex(0);
  emit box.activated(0);
  EXPECT_EQ(store.writes, 2);
  EXPECT_EQ(box.currentText(), QStringLiteral("Large"));

  store.value.set(Size::small);
  EXPECT_EQ(box.currentText(), QStringLiteral("Small"));
  EXPECT_EQ(store.writes, 2);
}

TEST(BindChoice, AValueOutsideTheChoicesSelectsNothing) {
  // 7 is not among the choices, so the index is -1, Qt's mark for no selection. 2 is the second
  // choice, hence index 1 further down.
  platform::Observable<int> value{7};
  QComboBox box;
  bindChoice<int>(&box, value, {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}}, [](const int&) {});
  EXPECT_EQ(box.currentIndex(), -1);
  value.set(2);
  EXPECT_EQ(box.currentIndex(), 1);
}

}  // namespace
}  // namespace quellmar::ui
