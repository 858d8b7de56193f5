/*
 * Translates between stored virtual key codes and XKB key names, which name a key's position and
 * not what it types. Both directions scan the same constant table, so they cannot drift apart.
 * Each code and each name occurs once in it, which makes the two functions inverses for every
 * listed key; a second entry for either would be hidden behind the first.
 */
#include "platform/input/VirtualKeyTable.h"

#include <array>
#include <utility>

namespace quellmar::platform {
namespace {

using Entry = std::pair<std::uint32_t, std::string_view>;

// Positions follow the ANSI and ISO layouts; the JIS keys sit where a
// Japanese keyboard has them.
constexpr std::array positions{
    Entry{0, "AC01"},   Entry{1, "AC02"},   Entry{2, "AC03"},   Entry{3, "AC04"},   Entry{4, "AC06"},
    Entry{5, "AC05"},   Entry{6, "AB01"},   Entry{7, "AB02"},   Entry{8, "AB03"},   Entry{9, "AB04"},
    Entry{10, "LSGT"},  Entry{11, "AB05"},  Entry{12, "AD01"},  Entry{13, "AD02"},  Entry{14, "AD03"},
    Entry{15, "AD04"},  Entry{16, "AD06"},  Entry{17, "AD05"},  Entry{18, "AE01"},  Entry{19, "AE02"},
    Entry{20, "AE03"},  Entry{21, "AE04"},  Entry{22, "AE06"},  Entry{23, "AE05"},  Entry{24, "AE12"},
    Entry{25, "AE09"},  Entry{26, "AE07"},  Entry{27, "AE11"},  Entry{28, "AE08"},  Entry{29, "AE10"},
    Entry{30, "AD12"},  Entry{31, "AD09"},  Entry{32, "AD07"},  Entry{33, "AD11"},  Entry{34, "AD08"},
    Entry{35, "AD10"},  Entry{36, "RTRN"},  Entry{37, "AC09"},  Entry{38, "AC07"},  Entry{39, "AC11"},
    Entry{40, "AC08"},  Entry{41, "AC10"},  Entry{42, "BKSL"},  Entry{43, "AB08"},  Entry{44, "AB10"},
    Entry{45, "AB06"},  Entry{46, "AB07"},  Entry{47, "AB09"},  Entry{48, "TAB"},   Entry{49, "SPCE"},
    Entry{50, "TLDE"},  Entry{51, "BKSP"},  Entry{53, "ESC"},   Entry{54, "RWIN"},  Entry{55, "LWIN"},
    Entry{56, "LFSH"},  Entry{57, "CAPS"},  Entry{58, "LALT"},  Entry{59, "LCTL"},  Entry{60, "RTSH"},
    Entry{61, "RALT"},  Entry{62, "RCTL"},  Entry{64, "FK17"},  Entry{65, "KPDL"},  Entry{67, "KPMU"},
    Entry{69, "KPAD"},  Entry{71, "NMLK"},  Entry{72, "VOL+"},  Entry{73, "VOL-"},  Entry{74, "MUTE"},
    Entry{75, "KPDV"},  Entry{76, "KPEN"},  Entry{78, "KPSU"},  Entry{79, "FK18"},  Entry{80, "FK19"},
    Entry{81, "KPEQ"},  Entry{82, "KP0"},   Entry{83, "KP1"},   Entry{84, "KP2"},   Entry{85, "KP3"},
    Entry{86, "KP4"},   Entry{87, "KP5"},   Entry{88, "KP6"},   Entry{89, "KP7"},   Entry{90, "FK20"},
    Entry{91, "KP8"},   Entry{92, "KP9"},   Entry{93, "AE13"},  Entry{94, "AB11"},  Entry{95, "I129"},
    Entry{96, "FK05"},  Entry{97, "FK06"},  Entry{98, "FK07"},  Entry{99, "FK03"},  Entry{100, "FK08"},
    Entry{101, "FK09"}, Entry{102, "HJCV"}, Entry{103, "FK11"}, Entry{104, "HNGL"}, Entry{105, "FK13"},
    Entry{106, "FK16"}, Entry{107, "FK14"}, Entry{109, "FK10"}, Entry{110, "COMP"}, Entry{111, "FK12"},
    Entry{113, "FK15"}, Entry{114, "INS"},  Entry{115, "HOME"}, Entry{116, "PGUP"}, Entry{117, "DELE"},
    Entry{118, "FK04"}, Entry{119, "END"},  Entry{120, "FK02"}, Entry{121, "PGDN"}, Entry{122, "FK01"},
    Entry{123, "LEFT"}, Entry{124, "RGHT"}, Entry{125, "DOWN"}, Entry{126, "UP"},
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole program. Codes do not
// follow the order of positions, hence a table and not arithmetic: 4 gives "AC06" while 5 gives
// "AC05". Codes left out of the table, such as 52, give none.
std::optional<std::string_view> xkbKeyName(std::uint32_t virtualKeyCode) {
  for (const auto& [code, name] : positions)
    if (code == virtualKeyCode) return name;
  return std::nullopt;
}

// The name must match exactly, in upper case and without padding: "TAB" gives 48, but "TAB" filled
// up to four characters gives none. A caller that reads names from XKB's fixed four-byte fields
// has to cut them at the first zero byte.
std::optional<std::uint32_t> virtualKeyCode(std::string_view xkbKeyName) {
  for (const auto& [code, name] : positions)
    if (name == xkbKeyName) return code;
  return std::nullopt;
}

}  // namespace quellmar::platform
