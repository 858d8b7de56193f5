/*
 * Stacks two cards, each with a sample field built from its own fixed texts. Both fields get the
 * same preferences, paused state and trigger, and differ only in what they say: the trigger works
 * on the focused field, so neither needs one of its own.
 */
#include "onboarding/TryItPage.h"

#include <QVBoxLayout>

#include "onboarding/OnboardingCard.h"
#include "onboarding/SampleField.h"

namespace quellmar::onboarding {

namespace {

// The flaws are the point: two blanks after "i", one before the comma.
const SampleField::Texts wholeTexts{
    QStringLiteral("The whole field"),
    QStringLiteral("i  think its ready , lets see if this works"),
    QStringLiteral("with the cursor anywhere in the field."),
    QStringLiteral("Quellmar corrected the whole field."),
};

// The slips lie apart, so that a selection can leave some of them alone: correcting just "check
// teh numbers" fixes "teh" and keeps the small "thanks" and "i".
const SampleField::Texts selectionTexts{
    QStringLiteral("Or only what you select"),
    QStringLiteral("thanks for the update. i will check teh numbers and come back to you"),
    QStringLiteral("after selecting a few words. Only the selection changes."),
    QStringLiteral("Quellmar corrected only the words you selected."),
};

}  // namespace

TryItPage::TryItPage(const Preferences& preferences, const platform::Observable<bool>& isPaused,
                     const std::function<void()>& trigger, QWidget* parent)
    : QWidget(parent) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(16);
  // Captures by reference, which holds because it is called only within this constructor. The
  // field is made as a child of its card and the card as a child of the page, so Qt deletes them
  // together.
  const auto addField = [&](const SampleField::Texts& texts) {
    auto* card = new OnboardingCard(this);
    auto* field = new SampleField(texts, preferences, isPaused, trigger, card);
    card->addRow(field);
    page->addWidget(card);
    return field;
  };
  whole_ = addField(wholeTexts);
  selection_ = addField(selectionTexts);
}

}  // namespace quellmar::onboarding
