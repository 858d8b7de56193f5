/*
 * Turns rule words into AnswerRule values and picks, for a given call, the rule that governs it.
 * parseAnswerRule takes the member and the way first, then the optional numbers in any order, and
 * gives up at a word it cannot read. PeerAnswers keeps a counter beside each rule, so decide
 * changes state and has to run once per call.
 */
#include "PeerAnswers.h"

#include <array>
#include <sstream>
#include <utility>

namespace quellmar::testing::peer {

namespace {

constexpr std::array<std::pair<const char*, Answer>, 5> answerNames{{
    {"normally", Answer::normally},
    {"late", Answer::late},
    {"busy", Answer::busy},
    {"lost", Answer::lost},
    {"mute", Answer::mute},
}};

std::optional<int> countAfter(const std::string& word, const std::string& prefix) {
  if (!word.starts_with(prefix)) return std::nullopt;
  try {
    return std::stoi(word.substr(prefix.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<AnswerRule> parseAnswerRule(const std::string& words) {
  std::istringstream in(words);
  AnswerRule rule;
  std::string how;
  if (!(in >> rule.member >> how)) return std::nullopt;
  bool known = false;
  for (const auto& [name, answer] : answerNames) {
    if (how == name) {
      rule.how = answer;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  for (std::string word; in >> word;) {
    if (auto skip = countAfter(word, "skip=")) {
      rule.skip = *skip;
    } else if (auto times = countAfter(word, "times=")) {
      rule.times = *times;
    } else if (auto delay = countAfter(word, "")) {
      rule.delay = std::chrono::milliseconds(*delay);
    } else {
      return std::nullopt;
    }
  }
  return rule;
}

void PeerAnswers::add(AnswerRule rule) { rules_.push_back({std::move(rule), 0}); }

AnswerRule PeerAnswers::decide(const std::string& member) {
  std::optional<AnswerRule> chosen;
  for (auto& counted : rules_) {
    if (counted.rule.member != "*" && counted.rule.member != member) continue;
    // Each rule that matches the member counts the call, even when another rule decides it. With
    // skip=1 times=2 the indexes 0, 1, 2, 3 leave the rule covering 1 and 2.
    const int index = counted.seen++;
    const bool covers = index >= counted.rule.skip && (!counted.rule.times || index < counted.rule.skip + *counted.rule.times);
    // The loop goes on after a match, so a rule added later overwrites an earlier one.
    if (covers) chosen = counted.rule;
  }
  return chosen.value_or(AnswerRule{});
}

}  // namespace quellmar::testing::peer
