/*
 * Turns an application state into the words shown for it: a full title, and for a download also a
 * short percent label. Both take the number from percentText, so they agree on when it appears.
 */
#include "app/AppStatus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// A download that has barely started shows no number yet.
constexpr double noPercentBelow = 0.001;

// Rounds down, so 0.999 gives "99%" and "100%" appears only at 1 or above.
std::u16string percentOf(double progress) {
  const double clamped = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  return text::fromUtf8(std::to_string(static_cast<int>(std::trunc(clamped * 100)))) + u"%";
}

}  // namespace

// Written as a negated comparison so that NaN also gives none. From there up to 0.01 the text is
// "0%".
std::optional<std::u16string> percentText(double progress) {
  if (!(progress > noPercentBelow)) return std::nullopt;
  return percentOf(progress);
}

std::u16string AppStatus::title() const {
  switch (kind) {
    case Kind::needsSetup: return u"Quellmar needs setup";
    case Kind::paused: return u"Quellmar is paused";
    case Kind::downloading: {
      const auto percent = percentText(progress);
      return percent ? u"Downloading model, " + *percent : u"Downloading model";
    }
    case Kind::correcting: return u"Quellmar is correcting";
    case Kind::ready: break;
  }
  return u"Quellmar is ready";
}

std::optional<std::u16string> AppStatus::percentLabel() const {
  if (kind != Kind::downloading) return std::nullopt;
  return percentText(progress).value_or(u"…");
}

}  // namespace quellmar
