#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

namespace quellmar::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using GSettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;

// The settings of `schema` (at `path` for a relocatable one); none when the
// schema is not installed, where GIO would abort.
GSettingsPtr settingsOf(const char* schema, const char* path = nullptr);

std::vector<std::string> stringsOf(GSettings* settings, const char* key);
bool setStrings(GSettings* settings, const char* key, const std::vector<std::string>& values);
std::string stringOf(GSettings* settings, const char* key);

}  // namespace quellmar::platform
