#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar {

inline constexpr std::size_t maxChunkCharacters = 600;

// The chunks of `text` in text order: each at most maxChunkCharacters
// characters of one line, never empty, never beginning or ending with
// whitespace. A longer line is split into packs of whole sentences and a
// pack that is still too long is cut after its last whitespace within the
// limit (or at the limit when it has none).
std::vector<text::Range> chunkRanges(std::u16string_view text);

}  // namespace quellmar
