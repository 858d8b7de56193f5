#pragma once

namespace quellmar {

// What the overlay shows: the scanning highlight while a correction runs, the
// settled one once its edits are written.
enum class OverlayStyle { scanning, settled };

}  // namespace quellmar
