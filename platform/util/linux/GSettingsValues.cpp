/*
 * Wraps GSettings calls so that callers deal in C++ strings and owned objects, while GLib's memory
 * is copied and freed here.
 */
#include "platform/util/linux/GSettingsValues.h"

namespace quellmar::platform {

GSettingsPtr settingsOf(const char* schema, const char* path) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // TRUE searches the parent sources too, not just the default one.
  GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
  if (!found) return nullptr;
  // The lookup returned a reference; it served only to show that the schema exists.
  g_settings_schema_unref(found);
  return GSettingsPtr(path ? g_settings_new_with_path(schema, path) : g_settings_new(schema));
}

std::vector<std::string> stringsOf(GSettings* settings, const char* key) {
  std::vector<std::string> out;
  gchar** values = g_settings_get_strv(settings, key);
  for (gchar** value = values; value && *value; ++value) out.emplace_back(*value);
  g_strfreev(values);
  return out;
}

bool setStrings(GSettings* settings, const char* key, const std::vector<std::string>& values) {
  std::vector<const gchar*> list;
  for (const auto& value : values) list.push_back(value.c_str());
  // GLib finds the end of the list by this null; the other pointers borrow from `values`, which
  // outlives the call.
  list.push_back(nullptr);
  return g_settings_set_strv(settings, key, list.data());
}

std::string stringOf(GSettings* settings, const char* key) {
  gchar* value = g_settings_get_string(settings, key);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

}  // namespace quellmar::platform
