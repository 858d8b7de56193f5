#pragma once

namespace quellmar::history_ui {

// The columns that a row's header and the filter bar share, so that each
// value sits under its filter; widths in device-independent pixels.
namespace columns {
inline constexpr int app = 165;
inline constexpr int time = 52;
inline constexpr int changes = 122;
inline constexpr int languages = 115;
inline constexpr int models = 130;
inline constexpr int spacing = 12;
}  // namespace columns

// The frame of the "Before" and "After" labels and of a note's symbol.
inline constexpr int lineLabelWidth = 44;

}  // namespace quellmar::history_ui
