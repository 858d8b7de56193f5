/*
 * Checks that an observable value reports only real changes and that its Subscription decides how
 * long a callback is called. The tests record or count the calls, change the value and compare.
 * Ending a subscription has to work while observers are being told and also after the value is
 * gone.
 */
#include "platform/observation/Observable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

TEST(Observable, TellsObserversOnlyOfRealChanges) {
  Observable<std::string> name{"a"};
  std::vector<std::string> seen;
  const Subscription watch = name.observe([&](const std::string& now) { seen.push_back(now); });

  EXPECT_FALSE(name.set("a"));
  EXPECT_TRUE(name.set("b"));
  EXPECT_FALSE(name.update([](std::string& value) { value = "b"; }));
  EXPECT_TRUE(name.update([](std::string& value) { value += "c"; }));

  EXPECT_EQ(seen, (std::vector<std::string>{"b", "bc"}));
  EXPECT_EQ(name.get(), "bc");
}

TEST(Observable, ModifiesInPlaceAndTellsWhenTheMutationSaysSo) {
  Observable<std::vector<std::string>> names{{"a"}};
  // Points at the vector's elements, so a changed copy put in its place would show as another
  // address.
  const std::string* storage = names.get().data();
  int told = 0;
  const Subscription watch = names.observe([&](const std::vector<std::string>&) { ++told; });

  // modify() goes by the returned bool, where update() above goes by whether the value differs.
  EXPECT_FALSE(names.modify([](std::vector<std::string>&) { return false; }));
  EXPECT_TRUE(names.modify([](std::vector<std::string>& value) {
    value.front() += "b";
    return true;
  }));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(names.get(), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(names.get().data(), storage);  // no copy was made
}

TEST(Observable, EndedSubscriptionsStopNotifications) {
  Observable<int> count{0};
  int first = 0;
  int second = 0;
  Subscription a = count.observe([&](const int&) { ++first; });
  std::optional<Subscription> b{count.observe([&](const int&) { ++second; })};
  // first counts the values 1 and 2, second only 1, because destroying b ends its subscription as
  // cancel() does.
  count.set(1);
  b.reset();
  count.set(2);
  a.cancel();
  a.cancel();
  count.set(3);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);

  Subscription moved = count.observe([&](const int&) { ++first; });
  Subscription target = std::move(moved);
  count.set(4);
  EXPECT_EQ(first, 3);
  // Assigning an empty subscription ends the one held before.
  target = Subscription();
  count.set(5);
  EXPECT_EQ(first, 3);
}

TEST(Observable, ObserversMayChangeSubscriptionsWhileBeingTold) {
  Observable<int> count{0};
  std::vector<std::string> calls;
  Subscription second;
  // Kept outside the callback: a local would end its subscription when the callback returns.
  Subscription late;
  Subscription first = count.observe([&](const int&) {
    calls.push_back("first");
    second.cancel();  // not called any more in this round
    if (count.get() == 1) late = count.observe([&](const int&) { calls.push_back("late"); });
  });
  second = count.observe([&](const int&) { calls.push_back("second"); });
  Subscription self;
  self = count.observe([&](const int&) {
    calls.push_back("self");
    self.cancel();
  });

  count.set(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
  calls.clear();
  // In the first round late joins too late to be called. Now the value is 2, so it is called and
  // not made again.
  count.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Observable, SubscriptionMayOutliveTheValue) {
  Subscription watch;
  {
    Observable<int> shortLived{0};
    watch = shortLived.observe([](const int&) {});
  }
  // The value was destroyed at the brace, so neither this call nor the destructor may reach into
  // it.
  watch.cancel();
}

}  // namespace
}  // namespace quellmar::platform
