/*
 * Turns a feed item into an offer, or into the error of the first check it fails. The order is
 * version, address, length, signature, so an item with a bad length and no signature is reported
 * as feedUnreadable, not notVerified. The build number passes through unchecked.
 */
#include "platform/updates/UpdateOffer.h"

#include <unicode/uchar.h>

#include <charconv>

#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Utf.h"
#include "platform/updates/UpdateAddress.h"

namespace quellmar::platform {
namespace {

bool isPrintableVersion(const std::u16string& version) {
  const auto characters = text::characters(version);
  if (characters.empty() || characters.size() > UpdateOffer::maximumVersionLength) return false;
  // Spaces count as printable for u_isprint, so a version of nothing but spaces needs its own
  // test.
  if (text::allCharacters(version, text::is::whitespace)) return false;
  // Controls, format characters (bidirectional overrides among them),
  // unassigned and private-use code points, and line breaks are refused.
  for (std::size_t at = 0; at < version.size();) {
    UChar32 scalar;
    // U16_NEXT moves `at` on by one or two units, which is why the loop has no step of its own.
    U16_NEXT(version.data(), at, version.size(), scalar);
    if (!u_isprint(scalar) || text::isLineBreak(static_cast<char32_t>(scalar))) return false;
  }
  return true;
}

std::optional<std::uint64_t> positiveCount(std::string_view digits) {
  std::uint64_t value = 0;
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // "1048576" passes; "12MB" stops before its end, "0" is no size, and 2^64 is out of range.
  if (error != std::errc{} || end != digits.data() + digits.size() || value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::expected<UpdateOffer, UpdateError> UpdateOffer::from(const UpdateItem& item) {
  const std::u16string version = text::fromUtf8(item.displayVersion);
  if (!isPrintableVersion(version)) return std::unexpected(UpdateError::feedUnreadable);
  if (!item.enclosure || !isAllowedUpdateAddress(item.enclosure->url))
    return std::unexpected(UpdateError::feedUnreadable);
  const auto length = positiveCount(item.enclosure->length);
  if (!length) return std::unexpected(UpdateError::feedUnreadable);
  // Only its presence is tested here, not whether it matches the archive.
  if (item.enclosure->signature.empty()) return std::unexpected(UpdateError::notVerified);
  return UpdateOffer{
      .build = item.build,
      .displayVersion = item.displayVersion,
      .notes = text::fromUtf8(item.notes),
      .archiveURL = item.enclosure->url,
      .archiveLength = *length,
      .archiveSignature = item.enclosure->signature,
  };
}

}  // namespace quellmar::platform
