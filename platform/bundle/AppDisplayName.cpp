/*
 * Picks the application's display name from an info dictionary, trying two keys in order before a
 * fixed fallback.
 */
#include "platform/bundle/AppDisplayName.h"

#include "platform/bundle/InfoDictionary.h"
#include "platform/text/Utf.h"

namespace quellmar::platform {

std::u16string displayName(const nlohmann::json& info) {
  if (info.is_object()) {
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
      const auto found = info.find(key);
      // The type is tested first because get_ref throws on a value of another type.
      if (found != info.end() && found->is_string()) return text::fromUtf8(found->get_ref<const std::string&>());
    }
  }
  return u"Quellmar";
}

std::u16string appDisplayName() { return displayName(mainBundleInfo()); }

}  // namespace quellmar::platform
