#pragma once

#include <span>
#include <string_view>

namespace quellmar {

// The forms of a common English verb.
struct EnglishVerbForms {
  std::u16string_view base, third, past, participle;
};

// Common English verbs whose forms are often typed one for another.
std::span<const EnglishVerbForms> commonEnglishVerbs();

}  // namespace quellmar
