/*
 * Gives xkbcommon contexts, keymaps and states owning pointers with one shared deleter, whose
 * overloads pick the unref call that fits the type.
 */
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace quellmar::platform {

struct XkbUnref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using XkbContextPtr = std::unique_ptr<xkb_context, XkbUnref>;
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbUnref>;
using XkbStatePtr = std::unique_ptr<xkb_state, XkbUnref>;

}  // namespace quellmar::platform
