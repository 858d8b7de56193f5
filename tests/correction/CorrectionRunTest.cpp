#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <functional>
#include <vector>

#include "CorrectionDesktop.h"
#include "EditorCommands.h"
#include "support/CommandOutput.h"
#include "support/ReadyProcess.h"
#include "support/hosts/ClipboardOwnerBytes.h"

namespace quellmar::testing {
namespace {

using ::testing::ElementsAre;

const std::u16string typed = u"The meeting is tomorow and teh room is booked.";
const std::u16string corrected = u"The meeting is tomorrow and the room is booked.";

// Three chunks of plain sentences, the last with a typo.
std::u16string longText() {
  std::u16string text;
  for (int sentence = 0; sentence < 27; ++sentence) text += u"This sentence is long enough to fill a chunk with words. ";
  return text + u"It ends with teh last one.";
}

class CorrectionRun : public CorrectionDesktop {
 protected:
  // Chromium showing a textarea that holds `typed`, the caret at its end,
  // once its field has come up; `script` runs on it (as `field`) first.
  std::unique_ptr<DesktopProcess> openTextarea(const TemporaryFolder& folder, const std::string& script = "") {
    const auto page = (folder.path() / "page.html").string();
    std::ofstream(page) << "<!doctype html><textarea id=field rows=4 cols=60>" << text::toUtf8(typed)
                        << "</textarea><script>const field = document.getElementById('field'); field.focus();"
                           "field.setSelectionRange(field.value.length, field.value.length);"
                        << script << "</script>";
    const auto command = chromiumCommand(page, folder.path().string());
    auto browser = DesktopProcess::start(command.argv, command.environment, true, 30s);
    EXPECT_TRUE(browser) << browser.error();
    if (!browser) return nullptr;
    EXPECT_EQ(text::toUtf8(fieldText(typed)), text::toUtf8(typed)) << "the page's field never came up";
    return std::move(*browser);
  }

  // Waits until the focused field reads `expected`; what it read last.
  std::u16string fieldText(const std::u16string& expected) {
    std::u16string text;
    waitUntil([&] {
      auto target = resolve();
      text = target ? target->text : u"";
      return text == expected;
    });
    return text;
  }

  // A run on the focused field, which holds `before` with the caret at its
  // end, pastes `after` with nothing to say, leaves the caret at the end,
  // nothing selected and the user's clipboard as it was, and enters the
  // history; undo takes it back, and a key typed after `endKey` only adds
  // itself.
  void expectPastedAtTheEndAndUndone(const std::u16string& before, const std::u16string& after,
                                     const std::string& endKey, const std::string& screenshot) {
    const auto runs = model->history().entries().get().size();
    ASSERT_EQ(std::system("printf 'mine' | xclip -selection clipboard -i"), 0);
    correctWith(pressShortcut);
    EXPECT_EQ(commandOutput("xclip -selection clipboard -o"), "mine");
    EXPECT_EQ(text::toUtf8(fieldText(after)), text::toUtf8(after));
    EXPECT_TRUE(logged("Corrected " + std::to_string(before.size()) + " characters with 2 edits via paste"));
    EXPECT_EQ(model->engine().lastMessage().get(), std::nullopt);
    EXPECT_EQ(model->history().entries().get().size(), runs + 1);
    const auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    EXPECT_EQ(target->caret, static_cast<std::int64_t>(after.size()));
    EXPECT_FALSE(target->isUserSelection) << "nothing selected that the user did not select";
    saveScreen(screenshot);

    ASSERT_TRUE(model->engine().canRevert().get());
    revert();
    EXPECT_EQ(text::toUtf8(fieldText(before)), text::toUtf8(before));
    xdotool({"key", QString::fromStdString(endKey)});
    type(u"X");
    EXPECT_EQ(text::toUtf8(fieldText(before + u"X")), text::toUtf8(before + u"X"));
  }

  // The settings name the local Qwen model, which the launch fetches from
  // the loopback hub.
  void chooseLocalModel() {
    defaults.set("correctorBackend", platform::DefaultsValue::string("local"));
    defaults.set("localModel", platform::DefaultsValue::string("qwen35_2b"));
    hub.addFile("config.json", {R"({"model_type": "tiny"})"});
    hub.addFile("tokenizer.json", {"{}"});
    hub.addFile("model.safetensors",
                {platform::FakeHub::sampleBytes(2'000'000), true, platform::FakeHub::Serving::stallOnceUntilReleased});
    replies = {{typed, corrected}, {u"It ends with teh last one.", u"It ends with the last one."}};
  }

  // Checks the corrected field, its one history entry, and undo with the
  // refusal after typing.
  void expectCorrectionAndUndo(FieldHost& host, const std::string& modelName) {
    type(typed);
    ASSERT_EQ(settledText(host, typed), typed);
    correctWith(pressShortcut);
    EXPECT_EQ(settledText(host, corrected), corrected);
    const auto& entries = model->history().entries().get();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].before, typed);
    EXPECT_EQ(entries[0].after, corrected);
    EXPECT_EQ(entries[0].editCount, 2);
    EXPECT_THAT(entries[0].models, ElementsAre(modelName));
    EXPECT_THAT(entries[0].outcome.languages, ElementsAre(CorrectionLanguage::english));
    ASSERT_TRUE(model->engine().canRevert().get());

    revert();
    EXPECT_EQ(settledText(host, typed), typed);
    EXPECT_FALSE(model->engine().canRevert().get());

    // The double tap corrects too; text typed afterwards makes undo refuse.
    correctWith(doubleTapControl);
    ASSERT_EQ(settledText(host, corrected), corrected);
    xdotool({"key", "End"});
    type(u" Thanks.");
    ASSERT_EQ(settledText(host, corrected + u" Thanks."), corrected + u" Thanks.");
    revert();
    EXPECT_EQ(model->engine().lastMessage().get(), u"That text has changed since Quellmar corrected it.");
    EXPECT_FALSE(model->engine().canRevert().get());
    EXPECT_EQ(settledText(host, corrected + u" Thanks."), corrected + u" Thanks.");
  }

  // Types the sample and starts its correction, whose model call is held.
  void startHeldRun(FieldHost& host) {
    type(typed);
    ASSERT_EQ(settledText(host, typed), typed);
    const int asked = gate.calls();
    gate.holdAfter(asked);
    pressShortcut();
    ASSERT_TRUE(waitUntil([&] { return gate.calls() > asked; })) << "the model was never asked";
  }

  // A three-chunk run stopped by Escape while its second reply is held
  // back writes nothing, and lets Escape go once it has ended.
  void expectEscapeToCancel(FieldHost& host) {
    host.setText(longText());
    const auto entries = model->history().entries().get().size();
    const int asked = gate.calls();
    gate.holdAfter(asked + 1);
    const int before = runsEnded;
    pressShortcut();
    ASSERT_TRUE(waitUntil([&] { return gate.calls() >= asked + 2; })) << "the second call was never made";
    pressEscape();
    ASSERT_TRUE(waitUntil([&] { return logged("Cancelled by Escape"); })) << "Escape did not reach the run";
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return runsEnded > before; })) << "the run never ended";

    EXPECT_EQ(countLogged("Cancel key pressed"), 1u);
    EXPECT_TRUE(logged("Cancelled before anything was written"));
    EXPECT_EQ(settledText(host, longText()), longText());
    EXPECT_EQ(model->history().entries().get().size(), entries);
    // The cancel key's grab is gone: anyone may take Escape now.
    auto other = platform::X11Input::create();
    ASSERT_TRUE(other);
    const auto escape = (*other)->hotKeys().registerHotKey(53, 0, {0x54455354, 1});
    EXPECT_TRUE(escape) << "Escape is still grabbed";
    if (escape) (*other)->hotKeys().unregisterHotKey(*escape);
  }
};

TEST_F(CorrectionRun, TheEmbeddedModelCorrectsTheFocusedField) {
  const auto host = startField();
  ASSERT_TRUE(host);
  launch();
  expectCorrectionAndUndo(*host, "On-device");
  expectEscapeToCancel(*host);
}

TEST_F(CorrectionRun, ALocalModelFetchedAtLaunchCorrectsTheFocusedField) {
  chooseLocalModel();
  const auto host = startField();
  ASSERT_TRUE(host);
  launch();
  const auto qwen = LocalModel::qwen35_2b;
  const auto fractionShown = [&] {
    return std::ranges::any_of(downloadsSeen, [&](const auto& d) { return d.contains(qwen) && d.at(qwen) > 0; });
  };
  ASSERT_TRUE(waitUntil(fractionShown)) << "no fraction of the download was shown";
  hub.releaseStall();
  ASSERT_TRUE(waitUntil([&] { return model->downloads().get().empty() && model->loading().get().empty(); }))
      << "the model never finished loading";
  ASSERT_FALSE(downloadsSeen.empty());
  EXPECT_EQ(downloadsSeen.front(), (AppModel::Downloads{{qwen, 0.0}}));
  EXPECT_TRUE(downloadsSeen.back().empty());
  EXPECT_TRUE(isDownloaded(LocalModel::qwen35_2b));

  expectCorrectionAndUndo(*host, "Qwen3.5 2B");
  expectEscapeToCancel(*host);
}

// A browser's rich field of two paragraphs: each correction is written into
// its own paragraph, success is reported, and undo takes the field back to
// exactly what it held.
TEST_F(CorrectionRun, CorrectsARichFieldParagraphByParagraphAndUndoesIt) {
  if (std::system("command -v chromium >/dev/null") != 0) GTEST_SKIP() << "chromium is not installed";
  useTheSessionsClipboardAndKeys();
  TemporaryFolder folder;
  const auto page = (folder.path() / "page.html").string();
  std::ofstream(page) << "<!doctype html><div id=field contenteditable=true><p>The meeting is tomorow.</p>"
                         "<p>And teh room is booked.</p></div>"
                         "<script>document.getElementById('field').focus()</script>";
  const auto command = chromiumCommand(page, folder.path().string());
  auto browser = DesktopProcess::start(command.argv, command.environment, true, 30s);
  ASSERT_TRUE(browser) << browser.error();
  const std::u16string before = u"The meeting is tomorow.\nAnd teh room is booked.";
  const std::u16string after = u"The meeting is tomorrow.\nAnd the room is booked.";
  ASSERT_EQ(text::toUtf8(fieldText(before)), text::toUtf8(before)) << "the page's field never came up";
  launch();

  correctWith(pressShortcut);
  EXPECT_EQ(text::toUtf8(fieldText(after)), text::toUtf8(after));
  EXPECT_TRUE(logged("Wrote 2 of 2 edits in place"));
  EXPECT_EQ(model->engine().lastMessage().get(), std::nullopt);
  ASSERT_TRUE(model->engine().canRevert().get());

  revert();
  EXPECT_EQ(text::toUtf8(fieldText(before)), text::toUtf8(before));
  EXPECT_FALSE(model->engine().canRevert().get());
}

// GNOME Web's page fields, in its web process: a run corrects a textarea and
// a contenteditable by the paste with nothing to say, leaves the caret at
// the end where the user had it, and undo takes the field back.
TEST_F(CorrectionRun, CorrectsAGnomeWebPageFieldAndUndoesIt) {
  if (std::system("command -v epiphany-browser >/dev/null") != 0) GTEST_SKIP() << "GNOME Web is not installed";
  useTheSessionsClipboardAndKeys();
  launch();
  for (const auto* field : {"textarea", "div contenteditable=true"}) {
    SCOPED_TRACE(field);
    TemporaryFolder folder;
    const auto page = (folder.path() / "page.html").string();
    std::ofstream(page) << "<!doctype html><" << field << " id=field>" << text::toUtf8(typed) << "</"
                        << std::string_view(field).substr(0, std::string_view(field).find(' ')) << ">"
                        << "<script>const field = document.getElementById('field'); field.focus();"
                           "if (field.setSelectionRange) field.setSelectionRange(field.value.length, field.value.length);"
                           "else getSelection().collapse(field.firstChild, field.firstChild.length);</script>";
    const auto command = gnomeWebCommand(page);
    auto browser = DesktopProcess::start(command.argv, command.environment, true, 40s);
    ASSERT_TRUE(browser) << browser.error();
    ASSERT_EQ(text::toUtf8(fieldText(typed)), text::toUtf8(typed))
        << "the page's field never came up: " << (resolve() ? "" : resolve().error().description());
    expectPastedAtTheEndAndUndone(typed, corrected, "End",
                                  std::string("gnome-web-corrected-") + (field[0] == 't' ? "textarea" : "div"));
  }
}

// Evolution's mail composer: its body is a WebKitGTK document in design
// mode, in a web process, which marks itself editable only in its text's
// attributes (no editable state, no EditableText). A run corrects a body of
// two paragraphs by the paste, exactly (no paragraph more or less), with
// nothing to say, the caret where the user left it and nothing selected,
// in plain text and in HTML mode; undo takes it back.
TEST_F(CorrectionRun, CorrectsAnEvolutionMessageBodyAndUndoesIt) {
  if (std::system("command -v evolution >/dev/null") != 0) GTEST_SKIP() << "Evolution is not installed";
  useTheSessionsClipboardAndKeys();
  launch();
  const std::u16string before = u"The meeting is tomorow and\nteh room is booked.";
  const std::u16string after = u"The meeting is tomorrow and\nthe room is booked.";
  for (const auto* mode : {"plain-text", "html"}) {
    SCOPED_TRACE(mode);
    auto command = evolutionComposerCommand(mode);
    auto composer = DesktopProcess::start(command.argv, command.environment, true, 40s);
    ASSERT_TRUE(composer) << composer.error();
    type(u"The meeting is tomorow and");
    xdotool({"key", "Return"});
    type(u"teh room is booked.");
    ASSERT_EQ(text::toUtf8(fieldText(before)), text::toUtf8(before));
    expectPastedAtTheEndAndUndone(before, after, "ctrl+End", std::string("evolution-composer-corrected-") + mode);
  }
}

// Keys typed the moment a paste is in (the page types them as the paste
// lands) keep the caret they moved, and undo never takes them away.
TEST_F(CorrectionRun, KeysTypedAsAPasteLandsKeepTheirCaretAndSurviveUndo) {
  if (std::system("command -v chromium >/dev/null") != 0) GTEST_SKIP() << "chromium is not installed";
  useTheSessionsClipboardAndKeys();
  TemporaryFolder folder;
  const auto browser = openTextarea(folder,
                                    "field.addEventListener('input', event => {"
                                    "  if (event.inputType === 'insertFromPaste')"
                                    "    field.setRangeText('QZ', field.selectionStart, field.selectionEnd, 'end');"
                                    "}, {once: true});");
  ASSERT_TRUE(browser);
  ASSERT_FALSE(HasFailure());
  launch();

  correctWith(pressShortcut);
  ASSERT_EQ(text::toUtf8(fieldText(corrected + u"QZ")), text::toUtf8(corrected + u"QZ"));
  EXPECT_TRUE(logged("Corrected " + std::to_string(typed.size()) + " characters with 2 edits via paste"));
  revert();
  EXPECT_EQ(model->engine().lastMessage().get(), u"That text has changed since Quellmar corrected it.");
  EXPECT_EQ(text::toUtf8(fieldText(corrected + u"QZ")), text::toUtf8(corrected + u"QZ"));
  type(u"X");
  EXPECT_EQ(text::toUtf8(fieldText(corrected + u"QZX")), text::toUtf8(corrected + u"QZX"));
}

// Escape pressed while a paste saves the clipboard stops it before its keys.
// The paste watches for keys typed meanwhile, and the cancel key is one, but
// it typed nothing: the run is cancelled, with no message and no entry.
TEST_F(CorrectionRun, EscapeWhileAPasteSavesTheClipboardCancelsIt) {
  if (std::system("command -v chromium >/dev/null") != 0) GTEST_SKIP() << "chromium is not installed";
  useTheSessionsClipboardAndKeys();
  TemporaryFolder folder;
  const auto browser = openTextarea(folder);
  ASSERT_TRUE(browser);
  ASSERT_FALSE(HasFailure());
  launch();
  ReadyProcess owner({QUELLMAR_CLIPBOARD_OWNER_HOST, "--key-when-asked", "Escape", "text/html", "64", "0"});
  ASSERT_TRUE(owner.isReady());

  correctWith(pressShortcut);
  EXPECT_TRUE(logged("Cancelled by Escape"));
  EXPECT_EQ(countLogged("Cancelled before anything was written"), 1u);
  EXPECT_EQ(model->engine().lastMessage().get(), std::nullopt);
  EXPECT_TRUE(model->history().entries().get().empty());
  EXPECT_FALSE(model->engine().canRevert().get());
  EXPECT_EQ(text::toUtf8(fieldText(typed)), text::toUtf8(typed));
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o -t text/html"), ownerBytes(64, 0));
}

TEST_F(CorrectionRun, AFieldWhoseWindowClosesMidRunEndsTheRunWithoutAnEntry) {
  auto host = startField();
  ASSERT_TRUE(host);
  launch();
  const int before = runsEnded;
  startHeldRun(*host);
  ASSERT_EQ(::kill(host->pid(), SIGKILL), 0);
  gate.release();
  ASSERT_TRUE(waitUntil([&] { return runsEnded > before; }, 10s)) << "the run did not end within 10 s";
  EXPECT_TRUE(model->history().entries().get().empty());
  EXPECT_FALSE(model->engine().canRevert().get());
}

// Typing during a run makes its write fail at its first check: the field
// keeps the typing, history claims no edits, and undo still belongs to the
// correction before, in another window.
TEST_F(CorrectionRun, AFieldEditedDuringTheRunKeepsItsTextAndTheLastUndo) {
  const auto first = startField();
  ASSERT_TRUE(first);
  launch();
  type(typed);
  ASSERT_EQ(settledText(*first, typed), typed);
  correctWith(pressShortcut);
  ASSERT_EQ(settledText(*first, corrected), corrected);
  ASSERT_TRUE(model->engine().canRevert().get());

  const auto host = startField();
  ASSERT_TRUE(host);
  const int before = runsEnded;
  startHeldRun(*host);
  type(u" Later.");
  ASSERT_EQ(settledText(*host, typed + u" Later."), typed + u" Later.");
  gate.release();
  ASSERT_TRUE(waitUntil([&] { return runsEnded > before; })) << "the run never ended";
  EXPECT_EQ(model->engine().lastMessage().get(),
            u"Quellmar stopped because that field changed while it was being corrected.");
  EXPECT_EQ(settledText(*host, typed + u" Later."), typed + u" Later.");
  const auto& entries = model->history().entries().get();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().editCount, 0);
  EXPECT_EQ(entries.front().after, entries.front().before);

  ASSERT_TRUE(model->engine().canRevert().get());
  revert();
  EXPECT_EQ(settledText(*first, typed), typed) << "the earlier correction is undone";
  EXPECT_EQ(settledText(*host, typed + u" Later."), typed + u" Later.") << "the typing stays";
}

// Escape stops a run before it writes from the trigger on: while the field
// is still being read, and while the overlay's minimum time runs out.
TEST_F(CorrectionRun, EscapeFromTheTriggerOnWritesNothing) {
  const auto host = startField();
  ASSERT_TRUE(host);
  launch();
  type(typed);
  ASSERT_EQ(settledText(*host, typed), typed);
  struct Case {
    const char* name;
    std::function<void()> trigger;
  };
  const std::vector<Case> cases{
      {"50 ms after the trigger", [] { xdotool({"key", "--delay", "50", "ctrl+alt+super+space", "Escape"}); }},
      {"during the minimum overlay time",
       [this] {
         const int asked = gate.calls();
         pressShortcut();
         ASSERT_TRUE(waitUntil([&] { return gate.calls() > asked; })) << "the model was never asked";
         pressEscape();
       }},
  };
  for (const auto& c : cases) {
    const auto cancelled = countLogged("Cancelled before anything was written");
    correctWith(c.trigger);
    EXPECT_EQ(countLogged("Cancelled before anything was written"), cancelled + 1) << c.name;
    EXPECT_EQ(settledText(*host, typed), typed) << c.name;
    EXPECT_TRUE(model->history().entries().get().empty()) << c.name;
    EXPECT_FALSE(model->engine().canRevert().get()) << c.name;
  }
}

TEST_F(CorrectionRun, APasswordIsNeverRead) {
  const auto host = startField(FieldKind::password);
  ASSERT_TRUE(host);
  launch();
  type(u"hunter2 teh");
  correctWith(pressShortcut);
  EXPECT_TRUE(logged("Could not resolve a text target: secureField"));
  EXPECT_EQ(model->engine().lastMessage().get(), std::nullopt);
  EXPECT_EQ(gate.calls(), 0);
}

}  // namespace
}  // namespace quellmar::testing
