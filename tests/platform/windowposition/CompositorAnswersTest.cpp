/*
 * Checks how the answers of KWin and of the GNOME Shell extension become a FrontWindow, without a
 * compositor or a bus. KWin's answer is JSON sent back by a script, whose text is checked as well;
 * the extension's is a D-Bus reply with positional arguments. Both readers return no window for
 * answers they cannot use.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>

#include "platform/gnomeshell/linux/GnomeShellWindowPositions.h"
#include "platform/windowposition/linux/KWinWindowPositions.h"

namespace quellmar::platform {
namespace {

// In the native case the surface starts at (312, 210) and the frame at (336, 233), so 24 px on the
// left and 23 px on top lie outside the frame. A pid of 0, an empty answer and broken JSON all
// give nullopt.
TEST(KWinWindowPositionsTest, ReadsTheWindowItsScriptTells) {
  struct Case {
    const char* name;
    QByteArray answer;
    std::optional<FrontWindow> expected;
  } const cases[] = {
      {"native window with a client-side shadow",
       R"({"pid":7,"x11":false,"x":336,"y":233,"width":600,"height":300,"surfaceX":312,"surfaceY":210})",
       FrontWindow{.processID = 7, .frame = {{336, 233}, {600, 300}}, .surfaceOrigin = {312, 210}}},
      {"X11 window", R"({"pid":8,"x11":true,"x":300,"y":200,"width":600,"height":330,"surfaceX":300,"surfaceY":200})",
       FrontWindow{.processID = 8, .isX11 = true, .frame = {{300, 200}, {600, 330}}, .surfaceOrigin = {300, 200}}},
      {"no active window", "", std::nullopt},
      {"a window without a process", R"({"pid":0,"x":0,"y":0,"width":1,"height":1})", std::nullopt},
      {"not JSON", "WIN {", std::nullopt},
  };
  for (const auto& [name, answer, expected] : cases) EXPECT_EQ(KWinWindowPositions::windowOf(answer), expected) << name;
}

TEST(KWinWindowPositionsTest, TheScriptAnswersItsOwnQuestionToThisProcess) {
  const auto script = QString::fromUtf8(KWinWindowPositions::script(":1.42", "7-beef"));
  // The two literals join into one string, so the script must hold the whole call in this argument
  // order: the bus name to answer, the path, the interface, the method and then the token of the
  // question.
  EXPECT_TRUE(script.contains(R"(callDBus(":1.42", "/dev/kestrov/quellmar/KWinWindows", )"
                              R"("dev.kestrov.quellmar.KWinWindows", "Answer", "7-beef")"))
      << script.toStdString();
  EXPECT_TRUE(script.contains("workspace.activeClient")) << script.toStdString();
}

// Builds the reply from a method call that is never sent, which is enough to give it a type, a
// signature and arguments.
QDBusMessage frontWindowReply(const QVariantList& arguments) {
  return QDBusMessage::createMethodCall("dev.kestrov.quellmar.Shell", "/dev/kestrov/quellmar/Shell",
                                        "dev.kestrov.quellmar.Shell1", "FrontWindow")
      .createReply(arguments);
}

TEST(GnomeShellWindowPositionsTest, ReadsTheExtensionsAnswer) {
  // The order is pid, X11 flag, frame x, y, width and height, then surface x and y. The frame lies
  // 26 px right of and 24 px below the surface's start, at (39, 63). With pid 0 the other numbers
  // stay the same, so the pid alone makes "nothing focused" no window.
  const auto numbers = [](unsigned pid, bool x11) {
    return QVariantList{pid, x11, 13 + 26, 39 + 24, 600, 300, 13, 39};
  };
  struct Case {
    const char* name;
    QDBusMessage reply;
    std::optional<FrontWindow> expected;
  } const cases[] = {
      {"focused Wayland window", frontWindowReply(numbers(9, false)),
       FrontWindow{.processID = 9, .frame = {{39, 63}, {600, 300}}, .surfaceOrigin = {13, 39}}},
      {"focused X11 window", frontWindowReply(numbers(9, true)),
       FrontWindow{.processID = 9, .isX11 = true, .frame = {{39, 63}, {600, 300}}, .surfaceOrigin = {13, 39}}},
      {"nothing focused", frontWindowReply(numbers(0, false)), std::nullopt},
      {"another shape", frontWindowReply({9u, false, 1, 2}), std::nullopt},
      {"an error", frontWindowReply({}).createErrorReply("org.freedesktop.DBus.Error.ServiceUnknown", "gone"),
       std::nullopt},
  };
  for (const auto& [name, reply, expected] : cases)
    EXPECT_EQ(GnomeShellWindowPositions::windowOf(reply), expected) << name;
}

}  // namespace
}  // namespace quellmar::platform
