/*
 * Feeds cleanModelReply raw replies paired with the text the model was asked to correct, and
 * compares what is left. The source matters as much as the reply: it picks the paragraph to keep
 * and decides whether surrounding quotes stay.
 */
#include "pipeline/ModelReply.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"

namespace quellmar {
namespace {

struct ReplyCase {
  const char* name;
  std::u16string reply;
  std::u16string source;
  std::u16string cleaned;
};

TEST(CleanModelReply, LeavesTheBareCorrectedText) {
  // Wrappers come off from the outside in: in the last case the reasoning block goes first, then
  // the fence, then the quotes, leaving "Fixed.". A wrapper with nothing inside, such as two
  // quotes or six backticks, stays as it is. Strings holding a NUL are built with an explicit
  // length, 6 and 4 units, because a plain literal would end at the NUL.
  const std::vector<ReplyCase> cases{
      {"plain, trimmed", u"  The fixed line.\n", u"The fxed line.", u"The fixed line."},
      {"blank", u" \n\t ", u"x", u""},
      {"reasoning block", u"<think>Spelling: fxed.</think>\nThe fixed line.", u"The fxed line.", u"The fixed line."},
      {"last closing tag counts", u"<think>a</think> b </think> Fixed.", u"Fxd.", u"Fixed."},
      {"reasoning never closed", u"<think>still thinking", u"x", u"<think>still thinking"},
      {"only a reasoning block", u"<think>hmm</think>", u"x", u""},
      {"closest paragraph", u"Sure! Here it is:\n\nThe corrected sentence here.\n\nHope this helps, tell me if you need more!",
       u"The corected sentence here.", u"The corrected sentence here."},
      {"tie goes to the earliest", u"abc\n\nxyz", u"abd", u"abc"},
      {"empty source takes the last paragraph", u"first\n\n\n\nlast", u"", u"last"},
      {"single line breaks keep one paragraph", u"one\ntwo", u"one two", u"one\ntwo"},
      {"fence with language tag", u"```text\nHello there\n```", u"Helo there", u"Hello there"},
      {"fence without tag", u"```\nHello\n```", u"Helo", u"Hello"},
      {"first line with a space is no tag", u"```hello world\nsecond\n```", u"x", u"hello world\nsecond"},
      {"fence on one line", u"```fixed```", u"fxed", u"fixed"},
      {"six backticks are no fence", u"``````", u"x", u"``````"},
      {"double quotes removed", u"\"Hello there\"", u"Helo there", u"Hello there"},
      {"double quotes kept when the source has them", u"\"Hello there\"", u"\"Helo there\"", u"\"Hello there\""},
      {"single quotes removed", u"'Hi there'", u"Hi ther", u"Hi there"},
      {"both quote kinds", u"\"'Hi'\"", u"Hi", u"Hi"},
      {"two quotes alone", u"\"\"", u"x", u"\"\""},
      {"quote carrying a mark is no quote", u"\"Hi\"\u0301", u"Hi", u"\"Hi\"\u0301"},
      {"NUL and an unpaired surrogate pass through", std::u16string(u"\"a\0b\xD800\"", 6), u"x",
       std::u16string(u"a\0b\xD800", 4)},
      {"fence and quotes together", u"<think>x</think>\n```\n\"Fixed.\"\n```", u"Fxed.", u"Fixed."},
  };
  for (const auto& c : cases) {
    // Compared as UTF-8, so a mismatch prints as readable text.
    EXPECT_EQ(text::toUtf8(cleanModelReply(c.reply, c.source)), text::toUtf8(c.cleaned)) << c.name;
  }
}

}  // namespace
}  // namespace quellmar
