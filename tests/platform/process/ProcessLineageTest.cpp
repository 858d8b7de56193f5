/*
 * Builds a small family of real processes and asks who started whom. The test process forks a
 * child, which forks a grandchild, so descent has to be followed over two steps; a reaped process
 * then stands for one that is gone.
 */
#include "platform/process/linux/ProcessLineage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quellmar::platform {
namespace {

// A child that starts a grandchild and waits; both stopped with the object.
class Family {
 public:
  Family() {
    // Only the child learns the grandchild's number from fork, so it sends it back through the
    // pipe.
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      const pid_t grandchild = fork();
      if (grandchild == 0) {
        // Sleeps until the destructor kills it.
        pause();
        _exit(0);
      }
      static_cast<void>(write(ready[1], &grandchild, sizeof grandchild));
      waitpid(grandchild, nullptr, 0);
      _exit(0);
    }
    close(ready[1]);
    if (read(ready[0], &grandchild_, sizeof grandchild_) != sizeof grandchild_) grandchild_ = -1;
    close(ready[0]);
  }
  ~Family() {
    // The child waits for the grandchild, so killing that one lets both end; waiting for the child
    // first would never return.
    if (grandchild_ > 0) kill(grandchild_, SIGKILL);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  pid_t child() const { return child_; }
  pid_t grandchild() const { return grandchild_; }

 private:
  pid_t child_ = -1;
  pid_t grandchild_ = -1;
};

TEST(ProcessLineage, TellsAProcessStartedThroughAHelper) {
  Family family;
  ASSERT_GT(family.grandchild(), 0);
  EXPECT_EQ(parentProcess(family.grandchild()), family.child());
  EXPECT_TRUE(descendsFrom(family.grandchild(), getpid()));
  EXPECT_TRUE(descendsFrom(family.grandchild(), family.child()));
  EXPECT_FALSE(descendsFrom(getpid(), family.grandchild())) << "an ancestor is not a descendant";
  EXPECT_FALSE(descendsFrom(family.child(), family.child())) << "nor is a process itself";
  EXPECT_FALSE(descendsFrom(family.child(), family.grandchild()));
}

TEST(ProcessLineage, KnowsNothingOfProcessesThatAreGone) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is reaped, the ended child would still have its entry, and a parent, in the process
  // table.
  waitpid(gone, nullptr, 0);
  EXPECT_EQ(parentProcess(gone), std::nullopt);
  EXPECT_FALSE(descendsFrom(gone, getpid()));
  EXPECT_EQ(parentProcess(0), std::nullopt);
  EXPECT_FALSE(descendsFrom(getpid(), 0));
}

}  // namespace
}  // namespace quellmar::platform
