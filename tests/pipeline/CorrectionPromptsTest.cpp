/*
 * Pins the exact wording sent to the model: the instructions for each language, and the prompt
 * that carries the text. Each function takes a flag that adds something to its result, and both
 * values of it are checked.
 */
#include "pipeline/CorrectionPrompts.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

TEST(CorrectionPrompts, InstructionsPerLanguage) {
  EXPECT_EQ(instructions(CorrectionLanguage::english, false),
            u"Fix spelling, punctuation, capitalisation and spacing. Change nothing else.");
  EXPECT_EQ(instructions(CorrectionLanguage::english, true),
            u"Fix spelling, punctuation, capitalisation and spacing. Change nothing else. "
            u"Start the text with a capital letter.");
  // German has its own wording, written in German, with a sentence on umlauts and sharp s that the
  // other languages lack.
  EXPECT_EQ(instructions(CorrectionLanguage::german, false),
            u"Korrigiere Rechtschreibung, Satzzeichen, Gro\u00DF- und Kleinschreibung und Abst\u00E4nde. "
            u"Schreibe ae, oe, ue und ss als \u00E4, \u00F6, \u00FC und \u00DF. \u00C4ndere sonst nichts.");
  // Building the expected text from the plain German instructions shows that the flag adds one
  // sentence at the end and alters nothing before it.
  EXPECT_EQ(instructions(CorrectionLanguage::german, true),
            instructions(CorrectionLanguage::german, false) + u" Das erste Wort des Textes wird gro\u00DFgeschrieben.");
  EXPECT_EQ(instructions(CorrectionLanguage::french, true),
            u"Fix spelling, accents, punctuation, capitalisation and spacing in this French text. "
            u"Change nothing else. Start the text with a capital letter.");
  // These share the template spelled out for French above and differ in the language name alone.
  const std::pair<CorrectionLanguage, std::u16string> others[] = {
      {CorrectionLanguage::spanish, u"Spanish"},
      {CorrectionLanguage::italian, u"Italian"},
      {CorrectionLanguage::dutch, u"Dutch"},
      {CorrectionLanguage::portuguese, u"Portuguese"},
  };
  for (const auto& [language, name] : others) {
    EXPECT_EQ(instructions(language, false), u"Fix spelling, accents, punctuation, capitalisation and spacing in this " +
                                                 name + u" text. Change nothing else.");
    EXPECT_EQ(instructions(language, true), instructions(language, false) + u" Start the text with a capital letter.");
  }
}

TEST(CorrectionPrompts, PromptIsTheHeaderAndTheChunkUnescaped) {
  EXPECT_EQ(prompt(CorrectionLanguage::english, u"teh cat", false),
            u"Correct this English text, keeping every word:\n\nteh cat");
  // With the flag set, the text stands in quotation marks followed by a line feed; without it, the
  // prompt ends with the bare text.
  EXPECT_EQ(prompt(CorrectionLanguage::spanish, u"hola a todos", true),
            u"Correct this Spanish text, keeping every word:\n\n\"hola a todos\"\n");
  // Quotes and line feeds inside the text go through as they are, so the closing mark is the last
  // one and not the first one found.
  EXPECT_EQ(prompt(CorrectionLanguage::german, u"er sagte \"hallo\"\nund ging", true),
            u"Korrigiere:\n\n\"er sagte \"hallo\"\nund ging\"\n");
  EXPECT_EQ(prompt(CorrectionLanguage::german, u"", false), u"Korrigiere:\n\n");
  EXPECT_EQ(prompt(CorrectionLanguage::portuguese, u"x", false), u"Correct this Portuguese text, keeping every word:\n\nx");
}

}  // namespace
}  // namespace quellmar
