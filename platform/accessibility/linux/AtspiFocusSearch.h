#pragma once

#include "platform/accessibility/linux/AtspiFocusEvents.h"
#include "platform/accessibility/linux/AtspiTree.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quellmar::platform {

// The object the user types in, in an application and the processes it
// embeds (a browser engine's web process), found without ever walking an
// unbounded tree. The focus as the applications announced it comes first:
// the newest announced object that still says it is focused, unless a
// window came in front since. Otherwise the windows are walked, the one
// activated last first, then those marked active, else every one from the
// newest: breadth first, over a bounded number of objects and time, never
// opening an object with many children (a table's cells, a list's rows) nor
// a hidden part of a shown window (a closed menu), never leaving the
// applications it was given. Among several focused objects one that takes
// typing wins, the innermost; among several of those (a word processor
// flagging two paragraphs) the one that holds the caret.
class AtspiFocusSearch {
 public:
  struct Limits {
    std::size_t objects = 2000;
    std::int64_t children = 256;
    int depth = 40;
    std::size_t windows = 8;
    // Focused objects looked at more closely (their interfaces, their caret).
    std::size_t candidates = 16;
    // Applications heard from last whose belonging is asked.
    std::size_t heard = 32;
    std::chrono::milliseconds time{2000};
  };

  // Whether each application (a bus name) is the front application's or a
  // process's it embeds; the bus daemon answers this, at no application's
  // cost.
  using Belong = std::function<asio::awaitable<std::vector<bool>>(std::vector<std::string>)>;

  // `trees` gives the tree of each application, `applications` those known
  // to belong (bus names, the front application's first); others met on
  // the way (heard from, or among an object's children) are asked of
  // `belong`, once each.
  AtspiFocusSearch(std::function<AtspiTree&(const std::string&)> trees, std::vector<std::string> applications,
                   Belong belong, const AtspiFocusEvents& events, Limits limits);

  // None when nothing is focused; an error when the front application
  // stopped answering, or answered too slowly for the search's time (it
  // then counts as not responding for the rest of the session).
  asio::awaitable<TreeResult<std::optional<AccessibleElement>>> run();

 private:
  struct Node {
    AccessibleElement element;
    bool parentShowing = false;
  };
  struct Found {
    std::optional<AccessibleElement> typing;
    std::optional<AccessibleElement> focused;
  };
  // The walk below `roots`; the roots themselves count when `rootsCount`.
  asio::awaitable<TreeResult<Found>> walk(std::vector<Node> level, bool rootsCount);
  asio::awaitable<TreeResult<std::vector<AccessibleElement>>> windowsToSearch(
      const std::optional<AtspiFocusEvents::Seen>& activated);
  // Whether each focused object takes typing, and which of them holds the caret.
  asio::awaitable<TreeResult<std::optional<AccessibleElement>>> typingAmong(const std::vector<AccessibleElement>& focused);
  bool timeIsUp() const;
  bool isOurs(const AccessibleElement& element) const;
  // Asks which of `names` not known yet belong.
  asio::awaitable<void> learn(std::vector<std::string> names);

  std::function<AtspiTree&(const std::string&)> trees_;
  std::vector<std::string> applications_;
  Belong belong_;
  std::map<std::string, bool, std::less<>> known_;
  const AtspiFocusEvents& events_;
  Limits limits_;
  std::chrono::steady_clock::time_point deadline_;
  std::size_t asked_ = 0;
  std::size_t examined_ = 0;
  std::set<std::pair<std::string, std::string>> seen_;
};

}  // namespace quellmar::platform
