#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quellmar::testing::peer {

// How the peer answers one call. A new way is a case here, a word in
// `parseAnswerRule` and its handling in PeerObjects::deliver.
enum class Answer {
  normally,
  late,  // done at once, its reply sent `delay` later; other calls are answered meanwhile
  busy,  // the whole application stops for `delay` first, as one busy in its main loop
  lost,  // never done, never answered
  mute,  // done, never answered
};

// Which calls a rule covers: those of one method (its member name, or "*"
// for every call), from the `skip`+1-th matching call on, `times` of them
// (all when none).
struct AnswerRule {
  std::string member = "*";
  Answer how = Answer::normally;
  std::chrono::milliseconds delay{0};
  int skip = 0;
  std::optional<int> times;
};

// "<member|*> <normally|late|busy|lost|mute> [<ms>] [skip=<n>] [times=<n>]";
// none when malformed.
std::optional<AnswerRule> parseAnswerRule(const std::string& words);

// The rules in force: the last one added that covers a call decides it.
class PeerAnswers {
 public:
  void add(AnswerRule rule);
  void clear() { rules_.clear(); }
  // Counts the call against the rules and tells how to answer it.
  AnswerRule decide(const std::string& member);

 private:
  struct Counted {
    AnswerRule rule;
    int seen = 0;
  };
  std::vector<Counted> rules_;
};

}  // namespace quellmar::testing::peer
