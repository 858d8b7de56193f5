// A GTK 3 window that is one big button, for the desktop tests: appends a
// line "clicked" to the file named by its argument for every click, so a
// test can tell whether a click went through whatever lies above it.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void onClicked(GtkButton*, gpointer log) {
  std::fputs("clicked\n", static_cast<FILE*>(log));
  std::fflush(static_cast<FILE*>(log));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fputs("usage: quellmar_button_host_gtk3 <click log>\n", stderr);
    return 2;
  }
  FILE* log = std::fopen(argv[1], "a");
  if (!log) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "button host");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 200);
  GtkWidget* button = gtk_button_new_with_label("Click through the overlay");
  g_signal_connect(button, "clicked", G_CALLBACK(onClicked), log);
  gtk_container_add(GTK_CONTAINER(window), button);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
