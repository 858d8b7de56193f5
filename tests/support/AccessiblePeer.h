#pragma once

#include "FieldHost.h"
#include "TemporaryFolder.h"

#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quellmar::testing {

// Another program's object: its bus name and path.
struct ForeignObject {
  std::string application;
  std::string path;
};

struct AccessiblePeerLaunch {
  std::u16string text;
  // An entry (one line) or a view (many).
  FieldKind kind = FieldKind::view;
  // Whether the peer tells listeners its field has the focus; one that does
  // not must be searched for.
  bool announcesFocus = true;
  // Rows in the frame before the field (a huge list's); with
  // `childCountLies` the frame says it has two children whatever it holds.
  int rows = 0;
  bool childCountLies = false;
  // Another program's object, named as the peer's own: the frame's focused
  // child (the field is then not focused), the field's embedded child (its
  // text holds U+FFFC for it), or that child's hyperlink.
  std::optional<ForeignObject> foreignFocus;
  std::optional<ForeignObject> foreignChild;
  std::optional<ForeignObject> foreignLink;
  // What the field's character count says beyond its text's length.
  int characterCountSkew = 0;
  // A paragraph after the field that says it is focused too, without the
  // caret (as a word processor may leave one).
  bool staleParagraph = false;
};

// The tests' own accessible application (support/hosts/peer) running in the
// test's desktop session, its window active and its field focused: it
// serves the accessibility interfaces itself, and answers each call as the
// test tells it (late, never, ...). Every call returns once the peer has
// done it. Stopped with the object.
class AccessiblePeer {
 public:
  static std::expected<std::unique_ptr<AccessiblePeer>, std::string> start(const AccessiblePeerLaunch& launch);
  ~AccessiblePeer();

  pid_t pid() const;

  // What the peer's field holds; none when it did not answer within `limit`
  // (a peer told to be busy answers nothing meanwhile).
  std::optional<FieldHost::State> state(std::chrono::milliseconds limit = std::chrono::seconds(5));
  bool setText(const std::u16string& text);
  bool select(std::int64_t start, std::int64_t end);

  // How later calls are answered: a rule of support/hosts/peer/PeerAnswers.h,
  // such as "DeleteText late 1700 times=1" or "* late 1400".
  bool answer(const std::string& rule);
  // Every later call answered at once.
  bool answerNormally();

  // The calls served so far by name ("GetText", "Get.CharacterCount"), and
  // under "unanswered-at-most" the most that waited for a late answer at
  // one time.
  std::optional<std::map<std::string, int>> calls();
  bool forgetCalls();

 private:
  AccessiblePeer() = default;
  void send(const std::string& line);
  std::string nextFile(const std::string& stem);

  TemporaryFolder folder_;
  std::unique_ptr<DesktopProcess> process_;
  int fifo_ = -1;
  int files_ = 0;
};

}  // namespace quellmar::testing
