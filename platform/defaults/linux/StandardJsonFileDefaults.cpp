/*
 * The function-local static reads the settings file during the first call; later calls return the
 * same object.
 */
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

JsonFileDefaults& JsonFileDefaults::standard() {
  static JsonFileDefaults domain(userConfigFolder() / "quellmar" / "settings.json");
  return domain;
}

}  // namespace quellmar::platform
