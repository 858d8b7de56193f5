/*
 * Keeps the process's one settings store, a JSON file under the user's configuration folder, built
 * on the first call and shared by reference.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

UserDefaults& UserDefaults::standard() {
  static JsonFileDefaults domain(userConfigFolder() / "quellmar" / "settings.json");
  return domain;
}

}  // namespace quellmar::platform
