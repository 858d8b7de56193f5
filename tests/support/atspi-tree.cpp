// Prints the accessibility tree of one running application as the desktop's
// assistive technologies see it over AT-SPI, one "<depth> <role> | <name> |
// <description>" line per node.
//
//   atspi-tree <application name>
//
// Exits 1 when no such application is on the accessibility bus.
#include <atspi/atspi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int deepest = 40;

std::string owned(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void print(AtspiAccessible* node, int depth) {
  GError* error = nullptr;
  const std::string role = owned(atspi_accessible_get_role_name(node, &error));
  g_clear_error(&error);
  const std::string name = owned(atspi_accessible_get_name(node, &error));
  g_clear_error(&error);
  const std::string description = owned(atspi_accessible_get_description(node, &error));
  g_clear_error(&error);
  std::printf("%d %s | %s | %s\n", depth, role.c_str(), name.c_str(), description.c_str());
  if (depth >= deepest) return;
  const gint children = atspi_accessible_get_child_count(node, &error);
  g_clear_error(&error);
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    print(child, depth + 1);
    g_object_unref(child);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: atspi-tree <application name>\n");
    return 2;
  }
  if (atspi_init() > 1) return 2;
  // Every call is bounded: an application that does not answer is skipped.
  atspi_set_timeout(2000, 10000);
  AtspiAccessible* desktop = atspi_get_desktop(0);
  GError* error = nullptr;
  const gint apps = atspi_accessible_get_child_count(desktop, &error);
  g_clear_error(&error);
  int found = 1;
  for (gint i = 0; i < apps; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    g_clear_error(&error);
    if (!app) continue;
    if (owned(atspi_accessible_get_name(app, &error)) == argv[1]) {
      print(app, 0);
      found = 0;
    }
    g_clear_error(&error);
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return found;
}
