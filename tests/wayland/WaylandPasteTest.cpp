// A field that takes no accessibility edits (a Qt view whose accessible
// text has no EditableText) corrected by `quellmar --correct` through a
// paste where the desktop allows one (sway, KWin), the user's clipboard put
// back byte for byte; on GNOME left as it is, the user told why.
#include "WaylandClipboard.h"
#include "WaylandDesktop.h"
#include "WaylandSession.h"
#include "support/TemporaryFolder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

namespace quellmar {
namespace {

using namespace testing;

constexpr std::string_view gnomeReason =
    "GNOME lets no application type keys into another, so a field that takes no accessibility edits is left as it is.";

// dbus-monitor on the session bus, writing the notifications asked for to a
// file while it runs.
class NotificationMonitor {
 public:
  NotificationMonitor() {
    output_ = (folder_.path() / "notifications").string();
    const std::string command =
        "exec dbus-monitor --session \"type='method_call',interface='org.freedesktop.Notifications',member='Notify'\" >" +
        output_ + " 2>&1";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    posix_spawnp(&pid_, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // Monitoring starts once it said so.
    waitFor([this] { return seen().find("NameAcquired") != std::string::npos; }, std::chrono::seconds(5));
  }
  ~NotificationMonitor() {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string seen() const {
    std::ifstream in(output_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  TemporaryFolder folder_;
  std::string output_;
  pid_t pid_ = -1;
};

class WaylandPaste : public WaylandDesktop {
 protected:
  static std::unique_ptr<FieldHost> startPasteOnlyHost() {
    auto host = FieldHost::start({Toolkit::qt, FieldKind::pasteOnly, u""});
    EXPECT_TRUE(host) << host.error();
    return host ? std::move(*host) : nullptr;
  }
};

TEST_F(WaylandPaste, AFieldWithoutEditsIsPastedIntoAndTheClipboardPutBack) {
  if (waylandCompositor() == Compositor::gnome) GTEST_SKIP() << "GNOME lets no program paste (LeftAloneOnGnome)";
  const auto host = startPasteOnlyHost();
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  // The user's clipboard: rich text, and the same bytes as plain text.
  const std::string copied = "<p>caf\xc3\xa9 <b>bold</b></p>";
  const WlCopyOwner owner("text/html", copied);

  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  saveScreenshot(std::string("pasted-") + compositorName(*waylandCompositor()));
  // The run says how it wrote once the field shows the paste.
  EXPECT_TRUE(waitFor(
      [] { return runningQuellmar().log().find("Corrected 15 characters with 1 edits via paste") != std::string::npos; },
      std::chrono::seconds(5)))
      << runningQuellmar().log();
  for (const char* type : {"text/html", "text/plain", "text/plain;charset=utf-8"}) {
    const auto held = wlPaste(type);
    EXPECT_EQ(held.size(), copied.size()) << type;
    EXPECT_TRUE(held == copied) << type << ": " << held;
  }
  waitOutTheRun();
}

// The user still holds a modifier of the shortcut when the paste comes: it
// must not turn Ctrl+V into Ctrl+Alt+V.
TEST_F(WaylandPaste, AModifierTheUserHoldsDoesNotJoinThePasteKeys) {
  if (waylandCompositor() == Compositor::gnome) GTEST_SKIP() << "GNOME lets no program paste";
  const auto host = startPasteOnlyHost();
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  const WlCopyOwner owner("text/plain", "kept");

  ASSERT_TRUE(sendKeys("press Alt_L"));
  const auto corrected = quellmarWith("--correct");
  const bool shown = fieldShows(*host, u"see you tomorrow", 16);
  ASSERT_TRUE(sendKeys("release Alt_L"));
  ASSERT_EQ(corrected, 0);
  EXPECT_TRUE(shown) << describe(*host);
  EXPECT_TRUE(waitFor([] { return wlPaste("text/plain") == "kept"; }, std::chrono::seconds(5)))
      << wlPaste("text/plain");
  waitOutTheRun();
}

TEST_F(WaylandPaste, LeftAloneOnGnomeWithTheReason) {
  if (waylandCompositor() != Compositor::gnome) GTEST_SKIP() << "only GNOME lets no program paste";
  const auto host = startPasteOnlyHost();
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  const NotificationMonitor notifications;

  ASSERT_EQ(quellmarWith("--correct"), 0);
  ASSERT_TRUE(waitFor([] { return runningQuellmar().log().find("Write failed: pasteUnavailable") != std::string::npos; },
                      std::chrono::seconds(10)))
      << runningQuellmar().log();
  EXPECT_TRUE(fieldShows(*host, u"see you tomorow", 15)) << describe(*host);
  EXPECT_TRUE(waitFor([&] { return notifications.seen().find(gnomeReason) != std::string::npos; },
                      std::chrono::seconds(5)))
      << notifications.seen();
  saveScreenshot("left-alone-gnome");
  waitOutTheRun();
}

}  // namespace
}  // namespace quellmar
