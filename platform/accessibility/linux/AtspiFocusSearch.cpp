/*
 * Finds the focused object by questioning applications in bounded steps. run learns which of the
 * applications heard from belong, checks the announced focus and walks below it, and if that does
 * not settle the matter walks the windows in the order windowsToSearch gives. walk goes level by
 * level and leaves the choice among a level's focused objects to typingAmong. The walks share
 * seen_, asked_, examined_ and the deadline, so these limits hold for the search as a whole, not
 * per window. run renews only the deadline, so a second run on the same instance would pass over
 * children the first had seen.
 */
#include "platform/accessibility/linux/AtspiFocusSearch.h"

#include <algorithm>
#include <map>

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar::platform {

namespace {

using atspi::State;

// Whether the user can be typing in the object: several objects may carry
// the focused state at once (a view and its tab, a paragraph and a toolbar
// button).
bool takesTyping(const ObjectInfo& info) {
  return info.hasText && info.isEditable();
}

// These two kinds end the search when the front application gives them. Other errors, and those of
// embedded processes, cost the object asked about and no more.
bool stopsTheSearch(const AccessibilityError& error) {
  return error.kind() == AccessibilityErrorKind::notResponding || error.kind() == AccessibilityErrorKind::timedOut;
}

bool isFocused(const atspi::States& states) { return states.has(State::focused) && !states.has(State::defunct); }

}  // namespace

AtspiFocusSearch::AtspiFocusSearch(std::function<AtspiTree&(const std::string&)> trees,
                                   std::vector<std::string> applications, Belong belong,
                                   const AtspiFocusEvents& events, Limits limits)
    : trees_(std::move(trees)),
      applications_(std::move(applications)),
      belong_(std::move(belong)),
      events_(events),
      limits_(limits) {
  // Entering these as known keeps learn from asking about them.
  for (const auto& application : applications_) known_.emplace(application, true);
}

bool AtspiFocusSearch::timeIsUp() const { return std::chrono::steady_clock::now() >= deadline_; }

bool AtspiFocusSearch::isOurs(const AccessibleElement& element) const {
  const auto known = known_.find(element.application);
  return known != known_.end() && known->second;
}

// Fills known_, which isOurs reads, so it has to run before a new name is judged. New names are
// appended, which keeps the front application at applications_.front(), where the error checks
// look for it.
asio::awaitable<void> AtspiFocusSearch::learn(std::vector<std::string> names) {
  std::erase_if(names, [&](const std::string& name) { return known_.contains(name); });
  // unique drops neighbouring repeats only, hence the sort.
  std::ranges::sort(names);
  names.erase(std::ranges::unique(names).begin(), names.end());
  if (names.empty()) co_return;
  const auto belonging = co_await belong_(names);
  for (std::size_t index = 0; index < names.size(); ++index) {
    // An answer shorter than the question leaves the remaining names as not belonging, and that
    // verdict is remembered too.
    const bool belongs = index < belonging.size() && belonging[index];
    known_.emplace(names[index], belongs);
    if (belongs) applications_.push_back(names[index]);
  }
}

asio::awaitable<TreeResult<std::optional<AccessibleElement>>> AtspiFocusSearch::run() {
  deadline_ = std::chrono::steady_clock::now() + limits_.time;
  if (applications_.empty()) co_return std::nullopt;
  auto heard = events_.heardFrom();
  if (heard.size() > limits_.heard) heard.resize(limits_.heard);
  // Learning comes before the two event queries below, since they look at applications_ alone and
  // this may extend it.
  co_await learn(std::move(heard));
  const auto activated = events_.activated(applications_);

  std::optional<AccessibleElement> announced;
  for (const auto& seen : events_.focused(applications_)) {
    const std::vector<std::string> paths{seen.object.path};
    auto state = std::move((co_await trees_(seen.object.application).nodeStates(paths)).front());
    if (!state) {
      // A front application that hangs ends the search here, while a failing embedded process is
      // passed over for the next announced object.
      if (stopsTheSearch(state.error()) && seen.object.application == applications_.front())
        co_return std::unexpected(state.error());
      continue;
    }
    if (!isFocused(state->states)) continue;
    // The walk looks for an object that takes typing at or below the announced one; the announced
    // one itself stands in when there is none.
    std::vector<Node> roots{Node{seen.object, false}};
    auto found = co_await walk(std::move(roots), true);
    if (!found) co_return std::unexpected(found.error());
    announced = found->typing ? found->typing : seen.object;
    // A window that came in front since may hold a focus it never
    // announced (GTK 4's dialogs): it is looked at first.
    if (!activated || activated->order < seen.order) co_return announced;
    // With the focus announced at 12 and a window activated at 15 the search goes on and keeps
    // announced as a fallback; with the window at 9 it has returned already.
    break;
  }

  auto windows = co_await windowsToSearch(activated);
  if (!windows) co_return std::unexpected(windows.error());
  std::optional<AccessibleElement> focused;
  for (const auto& window : *windows) {
    if (timeIsUp()) break;
    std::vector<Node> roots{Node{window, false}};
    auto found = co_await walk(std::move(roots), false);
    if (!found) co_return std::unexpected(found.error());
    if (found->typing) co_return found->typing;
    // Windows come in order of preference, so the first one's merely focused object is kept and
    // later ones do not replace it.
    if (!focused) focused = found->focused;
  }
  // No window held an object that takes typing, so the announced focus goes before one found by
  // its state alone.
  if (announced) co_return announced;
  if (focused) co_return focused;
  // Running out of time is told apart from finding nothing, since objects not reached may hold the
  // focus.
  if (timeIsUp()) {
    trees_(applications_.front()).giveUp();
    co_return unexpectedCase(AccessibilityErrorKind::timedOut);
  }
  co_return std::nullopt;
}

asio::awaitable<TreeResult<std::vector<AccessibleElement>>> AtspiFocusSearch::windowsToSearch(
    const std::optional<AtspiFocusEvents::Seen>& activated) {
  auto& tree = trees_(applications_.front());
  auto all = co_await tree.windows();
  if (!all) {
    // Other failures give an empty list, and run then falls back on the announced object, if there
    // is one.
    if (stopsTheSearch(all.error())) co_return std::unexpected(all.error());
    co_return std::vector<AccessibleElement>{};
  }
  // Filtering comes before the paths are gathered, so that one index fits the windows, their paths
  // and their states.
  std::erase_if(*all, [&](const AccessibleElement& window) { return !isOurs(window); });
  std::vector<std::string> paths;
  for (const auto& window : *all) paths.push_back(window.path);
  const auto states = co_await tree.nodeStates(paths);

  std::vector<AccessibleElement> windows;
  // The activated window goes in without a look at its state; the duplicate test below keeps it
  // from being listed twice.
  if (activated && isOurs(activated->object)) windows.push_back(activated->object);
  std::vector<AccessibleElement> active;
  std::vector<AccessibleElement> others;
  // The newest window comes last among the application's children.
  for (std::size_t index = all->size(); index-- > 0;) {
    if (!states[index]) {
      if (stopsTheSearch(states[index].error())) co_return std::unexpected(states[index].error());
      continue;
    }
    if (states[index]->states.has(State::defunct)) continue;
    (states[index]->states.has(State::active) ? active : others).push_back((*all)[index]);
  }
  // Some toolkits mark no window active (Chromium never, GTK 4.8 not while
  // a dialog is up): then every window is a candidate.
  for (auto& window : active.empty() ? others : active)
    if (std::ranges::find(windows, window) == windows.end()) windows.push_back(std::move(window));
  // Cutting from the end drops the least preferred windows first.
  if (windows.size() > limits_.windows) windows.resize(limits_.windows);
  co_return windows;
}

asio::awaitable<TreeResult<std::optional<AccessibleElement>>> AtspiFocusSearch::typingAmong(
    const std::vector<AccessibleElement>& focused) {
  std::vector<AccessibleElement> typing;
  for (const auto& element : focused) {
    // The count runs across all walks of the search. At the limit the remaining elements go
    // unexamined and the choice is made among those found so far.
    if (examined_ >= limits_.candidates) break;
    ++examined_;
    auto info = co_await trees_(element.application).info(element.path);
    if (!info) {
      if (stopsTheSearch(info.error()) && element.application == applications_.front())
        co_return std::unexpected(info.error());
      continue;
    }
    if (takesTyping(*info)) typing.push_back(element);
  }
  // A lone candidate is returned without asking for its caret.
  if (typing.size() < 2) co_return typing.empty() ? std::nullopt : std::optional(typing.front());
  // Only the paragraph that holds the caret tells where it is.
  for (const auto& element : typing) {
    const std::vector<std::string> paths{element.path};
    const auto caret = std::move((co_await trees_(element.application).carets(paths)).front());
    // A failed or negative reading passes the element over, but when no element reports a caret
    // the first one still wins.
    if (caret && *caret >= 0) co_return element;
  }
  co_return typing.front();
}

asio::awaitable<TreeResult<AtspiFocusSearch::Found>> AtspiFocusSearch::walk(std::vector<Node> level, bool rootsCount) {
  Found found;
  // Roots are marked as seen so that a child list naming one of them does not lead back to it.
  for (const auto& node : level) seen_.emplace(node.element.application, node.element.path);
  // Roots are depth 0, so a limit of 40 allows 41 levels. The time is checked between levels; a
  // walk cut short returns what it has, without an error, and run reads the clock itself.
  for (int depth = 0; depth <= limits_.depth && !level.empty() && !timeIsUp(); ++depth) {
    // Each application's objects are asked all at once.
    std::map<std::string, std::vector<std::size_t>> byApplication;
    for (std::size_t index = 0; index < level.size(); ++index)
      byApplication[level[index].element.application].push_back(index);
    // Answers come grouped by application and are put back at the level's own index. An entry
    // stays empty when its object failed to answer, and is then neither focused nor opened.
    std::vector<std::optional<AtspiTree::NodeState>> states(level.size());
    for (const auto& [application, indices] : byApplication) {
      std::vector<std::string> paths;
      for (const auto index : indices) paths.push_back(level[index].element.path);
      auto answers = co_await trees_(application).nodeStates(paths);
      for (std::size_t at = 0; at < indices.size(); ++at) {
        if (answers[at]) states[indices[at]] = *answers[at];
        else if (stopsTheSearch(answers[at].error()) && application == applications_.front())
          co_return std::unexpected(answers[at].error());
      }
    }

    std::vector<AccessibleElement> focusedHere;
    if (depth > 0 || rootsCount)
      for (std::size_t index = 0; index < level.size(); ++index)
        if (states[index] && isFocused(states[index]->states)) focusedHere.push_back(level[index].element);
    std::optional<std::size_t> typedIn;
    if (!focusedHere.empty()) {
      auto typing = co_await typingAmong(focusedHere);
      if (!typing) co_return std::unexpected(typing.error());
      if (*typing) {
        // A deeper level overwrites this, so the innermost typing object wins, while found.focused
        // keeps the first and outermost hit.
        found.typing = *typing;
        typedIn = static_cast<std::size_t>(
            std::ranges::find(level, **typing, &Node::element) - level.begin());
      } else if (!found.focused) {
        found.focused = focusedHere.front();
      }
    }

    // A typed-in object is searched on for a deeper one only.
    std::map<std::string, std::vector<std::size_t>> opened;
    std::map<std::string, std::vector<std::size_t>> embedding;
    for (std::size_t index = 0; index < level.size(); ++index) {
      // With the typed-in object at index 1 of three, 0 and 2 are passed over and the next level
      // holds children of 1 alone.
      if (typedIn && index != *typedIn) continue;
      const auto& state = states[index];
      // With the default limit an object of 256 children is opened and one of 257 is not.
      if (!state || state->childCount <= 0 || state->childCount > limits_.children) continue;
      // A hidden part of a shown window (a closed menu) holds no focus; GTK 4
      // marks its shown objects visible only. GTK 3 shows a web view that
      // way too, its one child the page in the web process: only another
      // application's child is taken from such an object.
      const bool hidden =
          level[index].parentShowing && !state->states.has(State::showing) && !state->states.has(State::visible);
      if (hidden && state->childCount != 1) continue;
      (hidden ? embedding : opened)[level[index].element.application].push_back(index);
    }
    std::vector<Node> next;
    // Admits a child to the next level: the budget is checked first, then belonging, then the
    // insertion into seen_, which fails for an object met before. Counting comes last, so refused
    // children use up no budget.
    const auto take = [&](AccessibleElement child, bool parentShowing) {
      if (asked_ >= limits_.objects) return;
      if (!isOurs(child) || !seen_.emplace(child.application, child.path).second) return;
      ++asked_;
      next.push_back({std::move(child), parentShowing});
    };
    for (const auto& [application, indices] : opened) {
      std::vector<std::string> paths;
      for (const auto index : indices) paths.push_back(level[index].element.path);
      auto lists = co_await trees_(application).childLists(paths, limits_.children);
      std::vector<std::string> applications;
      for (const auto& list : lists)
        if (list)
          for (const auto& child : *list) applications.push_back(child.application);
      // isOurs takes an unknown name as foreign, so without this step the page of a newly met web
      // process would be refused by take.
      co_await learn(std::move(applications));
      for (std::size_t at = 0; at < indices.size(); ++at) {
        if (!lists[at]) continue;
        // The hidden test of the next level applies only below a parent that shows, so each child
        // carries its parent's state along.
        const bool showing = states[indices[at]]->states.has(State::showing);
        for (auto& child : *lists[at]) take(std::move(child), showing);
      }
    }
    for (const auto& [application, indices] : embedding) {
      std::vector<std::string> paths;
      for (const auto index : indices) paths.push_back(level[index].element.path);
      auto children = co_await trees_(application).firstChildren(paths);
      // Every entry left after this holds a value, which the dereferences below depend on.
      std::erase_if(children, [&](const auto& child) { return !child || child->application == application; });
      std::vector<std::string> applications;
      for (const auto& child : children) applications.push_back(child->application);
      co_await learn(std::move(applications));
      // Passing false exempts the child from the hidden test on the next level, so the unshown
      // object around it does not count against it.
      for (auto& child : children) take(std::move(*child), false);
    }
    level = std::move(next);
  }
  co_return found;
}

}  // namespace quellmar::platform
