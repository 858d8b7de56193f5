// Pasting into a real GTK 3 field through the X clipboard of another
// program: every type comes back byte for byte, and a clipboard that cannot
// be saved whole is never taken.
#include "DesktopFields.h"
#include "support/CommandOutput.h"
#include "support/ReadyProcess.h"
#include "support/hosts/ClipboardOwnerBytes.h"

#include "platform/text/Utf.h"

#include <string>
#include <vector>

namespace quellmar::desktop::testing {
namespace {

using quellmar::testing::commandOutput;
using quellmar::testing::ownerBytes;

// One type the owner host offers, handed to it as three arguments in this order: the type's name,
// its size in bytes and the delay before it answers.
struct Offer {
  std::string type;
  std::size_t size;
  int delayMs = 0;
};

// A clipboard owner and the outcome expected of a paste over it. The order of `offers` matters:
// the bytes expected for each type are worked out from its index as well as its size.
struct OwnerCase {
  const char* name;
  std::vector<Offer> offers;
  // Zero leaves `--list-after` off the host's command line altogether.
  int listAfterMs = 0;
  bool pasted;
};

void PrintTo(const OwnerCase& given, std::ostream* out) { *out << given.name; }

class RealClipboard : public DesktopFields {
 protected:
  void SetUp() override {
    DesktopFields::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the session's clipboard and keys are used.
    if (IsSkipped() || HasFatalFailure()) return;
    useTheSessionsClipboardAndKeys();
  }
};

class ClipboardPaste : public RealClipboard, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ClipboardPaste, PutsEveryTypeBackOrDeclines) {
  const auto& given = GetParam();
  auto host = startHost({Toolkit::gtk3, FieldKind::entry, u"Hello wrold"});
  ASSERT_TRUE(host);
  std::vector<std::string> argv{QUELLMAR_CLIPBOARD_OWNER_HOST};
  if (given.listAfterMs > 0) argv.insert(argv.end(), {"--list-after", std::to_string(given.listAfterMs)});
  // The last case, for example, ends up as `--list-after 300 text/html 1712 0`.
  for (const auto& offer : given.offers)
    argv.insert(argv.end(), {offer.type, std::to_string(offer.size), std::to_string(offer.delayMs)});
  quellmar::testing::ReadyProcess owner(argv);
  ASSERT_TRUE(owner.isReady());

  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  // The paste is called directly here, so the test makes the selection itself: 5 characters from
  // offset 6 are "wrold", and pasting "world" over them leaves "Hello " in place.
  ASSERT_TRUE(await(session->setAttribute(target->element, "AXSelectedTextRange", TextRange{6, 5})));
  TypingWatch typing(access_->input);
  const auto pasted =
      await(TextTarget::paste(*access_, *session, false, u"world", target->rawValue, target->element, typing));

  // Read from the host program itself, not through a new resolve of the field.
  const auto state = host->state();
  ASSERT_TRUE(state);
  if (given.pasted) {
    EXPECT_EQ(pasted, true);
    EXPECT_EQ(text::toUtf8(state->text), "Hello world");
  } else {
    EXPECT_EQ(pasted, unexpectedCase(TextWriteErrorKind::clipboardIncomplete));
    EXPECT_EQ(text::toUtf8(state->text), "Hello wrold");
    EXPECT_TRUE(logged("Declined to paste, since the clipboard could not be saved whole"));
  }
  // Ours put back, or the owner's never taken: the same bytes either way.
  for (std::size_t index = 0; index < given.offers.size(); ++index) {
    const auto& offer = given.offers[index];
    const auto held = commandOutput("xclip -selection clipboard -o -t " + offer.type);
    EXPECT_EQ(held.size(), offer.size) << offer.type;
    // Compared inside EXPECT_TRUE, so a mismatch in the image does not print 3,000,000 bytes
    // twice.
    EXPECT_TRUE(held == ownerBytes(offer.size, index)) << offer.type;
  }
}

// The first two cases share the same html and image; only the 64 bytes that take 300 ms turn the
// paste into a refusal. In the third, the type itself answers without delay and the late list
// alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Owners, ClipboardPaste,
    ::testing::Values(OwnerCase{"HtmlAndALargeImage", {{"text/html", 1712}, {"image/png", 3'000'000}}, 0, true},
                      OwnerCase{"ATypeThatAnswersIn300Ms",
                                {{"text/html", 1712}, {"image/png", 3'000'000}, {"application/x-slow", 64, 300}},
                                0,
                                false},
                      OwnerCase{"TypesListedAfter300Ms", {{"text/html", 1712}}, 300, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A key the user types while the clipboard is being saved lands after the
// field was checked: the paste's Ctrl+A and Ctrl+V would replace it, so no
// key is sent and the field keeps it.
TEST_F(RealClipboard, NeverPastesOverTypingWhileTheClipboardIsSaved) {
  auto host = startHost({Toolkit::gtk3, FieldKind::entry, u"Hello wrold"});
  ASSERT_TRUE(host);
  // The caret goes after the last of the 11 characters, so the typed key is appended and the field
  // reads "Hello wroldZ".
  ASSERT_TRUE(host->select(11, 11));
  // Its one small type answers without delay, so the refusal expected below is `diverged`, from
  // the typed key, and not `clipboardIncomplete`.
  quellmar::testing::ReadyProcess owner(
      {QUELLMAR_CLIPBOARD_OWNER_HOST, "--type-when-asked", "Z", "text/html", "64", "0"});
  ASSERT_TRUE(owner.isReady());
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);

  TypingWatch typing(access_->input);
  const auto pasted =
      await(TextTarget::paste(*access_, *session, true, u"Hello world", target->rawValue, target->element, typing));
  EXPECT_EQ(pasted, unexpectedCase(TextWriteErrorKind::diverged));
  const auto state = host->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), "Hello wroldZ");
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o -t text/html"), ownerBytes(64, 0));
}

}  // namespace
}  // namespace quellmar::desktop::testing
