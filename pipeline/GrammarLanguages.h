#pragma once

#include <vector>

#include "pipeline/GrammarText.h"

// Each language's rules: its fixes in a text, in any order.
namespace quellmar {

void englishGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void germanGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void frenchGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void spanishGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void italianGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void dutchGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);
void portugueseGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes);

}  // namespace quellmar
