// A GTK 3 window with a text field above one big button, for the desktop
// tests: appends a line to the file named by its argument for whatever
// reaches it — "clicked" for a click of the button, "key <name>" for a key
// pressed while it has the focus — so a test can tell what went through the
// overlay or past our grabs.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

void note(FILE* log, const std::string& line) {
  std::fputs((line + "\n").c_str(), log);
  std::fflush(log);
}

void onClicked(GtkButton*, gpointer log) { note(static_cast<FILE*>(log), "clicked"); }

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer log) {
  const char* name = gdk_keyval_name(event->keyval);
  note(static_cast<FILE*>(log), std::string("key ") + (name ? name : "?"));
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fputs("usage: quellmar_event_host_gtk3 <log>\n", stderr);
    return 2;
  }
  FILE* log = std::fopen(argv[1], "a");
  if (!log) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "event host");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 240);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* field = gtk_entry_new();
  GtkWidget* button = gtk_button_new_with_label("Click through the overlay");
  gtk_box_pack_start(GTK_BOX(box), field, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), button, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(button, "clicked", G_CALLBACK(onClicked), log);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), log);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(field);
  gtk_main();
  return 0;
}
