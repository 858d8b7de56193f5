/*
 * Gathers the build's constants into one JSON object shared by all callers.
 */
#include "platform/bundle/InfoDictionary.h"

#include "platform/bundle/BuildInfo.h"
#include "platform/updates/UpdateBundleKeys.h"

namespace quellmar::platform {

const nlohmann::json& mainBundleInfo() {
  // Built once, on the first call, even when threads race for it. Each inner pair starts with a
  // string, which makes this an object, not an array.
  static const nlohmann::json info{
      {"CFBundleIdentifier", build_info::appID},
      {"CFBundleName", build_info::name},
      {"CFBundleDisplayName", build_info::displayName},
      {"CFBundleShortVersionString", build_info::version},
      {"CFBundleVersion", build_info::build},
      {updateFeedKey, build_info::updateFeedURL},
      {updatePublicKeyKey, build_info::updatePublicKey},
  };
  return info;
}

}  // namespace quellmar::platform
