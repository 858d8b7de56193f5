#pragma once

#include <atomic>

namespace quellmar::platform {

// Marks the time in which a paste has the user's clipboard out: from its
// snapshot until the snapshot is put back. The process must not end then,
// for an X11 clipboard dies with its owner and the user's copy with it.
class ClipboardLoan {
 public:
  ClipboardLoan() { ++count(); }
  ~ClipboardLoan() { --count(); }
  ClipboardLoan(const ClipboardLoan&) = delete;
  ClipboardLoan& operator=(const ClipboardLoan&) = delete;

  // Whether any paste holds the user's clipboard now; any thread.
  static bool isOut() { return count().load() > 0; }

 private:
  static std::atomic<int>& count() {
    static std::atomic<int> loans = 0;
    return loans;
  }
};

}  // namespace quellmar::platform
