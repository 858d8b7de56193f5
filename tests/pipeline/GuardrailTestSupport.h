#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/TestCaseName.h"
#include "TextEditPrinting.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/TextEdit.h"

namespace quellmar {

inline void PrintTo(CorrectionRule rule, std::ostream* os) { *os << rawValue(rule); }

// A text with the stretch an edit replaces marked as ⟦original⟧.
struct MarkedEdit {
  std::u16string text;
  TextEdit edit;
};

inline MarkedEdit markedEdit(std::u16string_view marked, std::u16string_view replacement) {
  const std::size_t open = marked.find(u'⟦');
  const std::size_t close = marked.find(u'⟧');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
    throw std::invalid_argument("the text marks no edit");
  std::u16string text(marked.substr(0, open));
  const std::u16string original(marked.substr(open + 1, close - open - 1));
  text += original;
  text += marked.substr(close + 1);
  return {text, TextEdit{{open, open + original.size()}, original, std::u16string(replacement)}};
}

}  // namespace quellmar
