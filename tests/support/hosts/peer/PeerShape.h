#pragma once

#include "PeerTypes.h"

#include <optional>
#include <string>

namespace quellmar::testing::peer {

// How the peer's tree departs from a toolkit's, as a test asks at launch.
struct PeerShape {
  // Tells listeners that its field has the focus; a field that does not
  // must be searched for.
  bool announcesFocus = true;
  // Rows (list items) in the frame before the field, as many as a huge
  // list or table has; `childCountLies`: the frame says it has two
  // children, whatever it holds.
  int rows = 0;
  bool childCountLies = false;
  // Another program's object named as the peer's own: among the frame's
  // children as the focused one (the field then says it is not focused),
  // among the field's children as the object embedded in its text, or as
  // the hyperlink of that embedded object.
  std::optional<ObjectReference> foreignFocus;
  std::optional<ObjectReference> foreignChild;
  std::optional<ObjectReference> foreignLink;
  // What the field's character count says beyond its text's length.
  int countSkew = 0;
  // A second paragraph after the field that says it is focused too, but
  // holds no caret (as a word processor may leave one).
  bool staleParagraph = false;
};

// "<bus name><object path>", as ":1.42/org/a11y/atspi/accessible/7"; none
// when it is not of that form.
std::optional<ObjectReference> parseObjectReference(const std::string& text);

}  // namespace quellmar::testing::peer
