// A GTK text field in a window of its own, for the desktop tests: built
// against GTK 3 and against GTK 4 from this one source.
#include "FieldHostControl.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace quellmar::testing;

// The state that the callbacks get as their user data. It lives on main's stack, so it is valid
// for as long as the main loop runs.
struct Host {
  FieldHostOptions options;
  GMainLoop* loop = nullptr;
  // The text widget itself, which for a view is not what makeField returns.
  GtkWidget* field = nullptr;
  // Null for entries; the functions below test it to choose between the buffer and the GtkEditable
  // calls.
  GtkTextBuffer* buffer = nullptr;  // views only
  ControlReader* control = nullptr;
  // Counts "changed" signals, and only when there is text to type after an edit.
  int changes = 0;
};

std::string textOf(const Host& host) {
  if (host.buffer) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(host.buffer, &start, &end);
    // The buffer hands over a new string, which has to be freed; the entry calls below return the
    // widget's own, which is only copied.
    char* text = gtk_text_buffer_get_text(host.buffer, &start, &end, TRUE);
    std::string result = text;
    g_free(text);
    return result;
  }
#if GTK_MAJOR_VERSION == 4
  // Read through GtkEditable because GTK 4's password entry is not a GtkEntry.
  return gtk_editable_get_text(GTK_EDITABLE(host.field));
#else
  return gtk_entry_get_text(GTK_ENTRY(host.field));
#endif
}

void setText(Host& host, const std::string& text) {
  if (host.buffer) {
    gtk_text_buffer_set_text(host.buffer, text.c_str(), static_cast<int>(text.size()));
    return;
  }
#if GTK_MAJOR_VERSION == 4
  gtk_editable_set_text(GTK_EDITABLE(host.field), text.c_str());
#else
  gtk_entry_set_text(GTK_ENTRY(host.field), text.c_str());
#endif
}

// The selection in code points (GTK's offsets).
std::pair<int, int> selectionOf(const Host& host) {
  if (host.buffer) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(host.buffer, &start, &end);
    return {gtk_text_iter_get_offset(&start), gtk_text_iter_get_offset(&end)};
  }
  int start = 0;
  int end = 0;
  // Without a selection the call returns FALSE, and the caret then stands for both ends.
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(host.field), &start, &end))
    start = end = gtk_editable_get_position(GTK_EDITABLE(host.field));
  return {start, end};
}

void select(Host& host, int start, int end) {
  if (host.buffer) {
    GtkTextIter first;
    GtkTextIter last;
    gtk_text_buffer_get_iter_at_offset(host.buffer, &first, start);
    gtk_text_buffer_get_iter_at_offset(host.buffer, &last, end);
    // The insertion point comes first and the bound second, so the caret lands at the end of the
    // selection.
    gtk_text_buffer_select_range(host.buffer, &last, &first);
    return;
  }
  gtk_editable_select_region(GTK_EDITABLE(host.field), start, end);
}

void run(Host& host, const ControlCommand& command) {
  switch (command.kind) {
    case ControlCommand::Kind::text: setText(host, readFile(command.path)); break;
    case ControlCommand::Kind::select: {
      // Control lines count UTF-16 units and GTK counts code points, so the offsets depend on the
      // current text: in "😀ab", "select 2 3" becomes 1 to 2.
      const auto text = textOf(host);
      select(host, static_cast<int>(codePointsBefore(text, command.first)),
             static_cast<int>(codePointsBefore(text, command.second)));
      break;
    }
    // Sleeps on the main thread, so no event is handled meanwhile. g_usleep takes microseconds:
    // "freeze 250" sleeps 250000.
    case ControlCommand::Kind::freeze: g_usleep(static_cast<gulong>(command.first) * 1000); break;
    case ControlCommand::Kind::dump: {
      const auto text = textOf(host);
      const auto [start, end] = selectionOf(host);
      // The selection goes back from code points to UTF-16 units, the reverse of the select
      // command.
      writeFileAtomically(command.path, dumpOf(text, utf16Before(text, start), utf16Before(text, end)));
      break;
    }
    // Only tells the loop to stop; lines already read in the same drain still run.
    case ControlCommand::Kind::quit: g_main_loop_quit(host.loop); break;
  }
}

gboolean onControl(gint, GIOCondition, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  const bool open = host.control->drain([&](const std::string& line) {
    // A line that does not parse is skipped without a message.
    if (auto command = parseControlLine(line)) run(host, *command);
  });
  if (!open) g_main_loop_quit(host.loop);
  // At end of input the descriptor would stay readable, so the source has to go or it would fire
  // again and again.
  return open ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean reportReady(gpointer data) {
  auto& host = *static_cast<Host*>(data);
  // Focus is asked for before the ready file appears, so whoever waits for the file finds that
  // done. The file holds the process id.
  gtk_widget_grab_focus(host.field);
  writeFileAtomically(host.options.readyFile, std::to_string(getpid()));
  return G_SOURCE_REMOVE;
}

void onMapped(GtkWidget*, gpointer data) { g_timeout_add(50, reportReady, data); }

// Sets host.field, and host.buffer for views, and returns the widget to place in the window: the
// entry itself, or the scroller around the view. The pasteOnly kind gets an ordinary editable view
// here.
GtkWidget* makeField(Host& host) {
  const auto kind = host.options.kind;
  if (kind == FieldKind::entry || kind == FieldKind::password) {
#if GTK_MAJOR_VERSION == 4
    GtkWidget* entry = kind == FieldKind::password ? gtk_password_entry_new() : gtk_entry_new();
#else
    GtkWidget* entry = gtk_entry_new();
    if (kind == FieldKind::password) gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
#endif
    host.field = entry;
    return entry;
  }
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  if (kind == FieldKind::readOnly) gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  // The view owns the buffer; the host only borrows it.
  host.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  host.field = view;
#if GTK_MAJOR_VERSION == 3
  if (host.options.terminalRole) atk_object_set_role(gtk_widget_get_accessible(view), ATK_ROLE_TERMINAL);
#endif
  GtkWidget* scrolled = gtk_scrolled_window_new(
#if GTK_MAJOR_VERSION == 3
      nullptr, nullptr
#endif
  );
#if GTK_MAJOR_VERSION == 4
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
#else
  gtk_container_add(GTK_CONTAINER(scrolled), view);
#endif
  return scrolled;
}

// Appends the monotonic time of a change, for timing what changes the field.
void stampChange(gpointer file) {
  // The signal is connected swapped, so the argument is the user data: the file descriptor packed
  // into a pointer.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  // Seconds and nanoseconds join into one number: 12 s and 345 ns give 12000000345.
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (write(GPOINTER_TO_INT(file), line, static_cast<std::size_t>(length)) != length) std::perror("changes file");
}

// The typist: once the field took its first replacement, its text goes in
// at the caret (and the caret after it) or at the start.
void typeAfterFirstEdit(gpointer data) {
  auto& host = *static_cast<Host*>(data);
  // Equality, not "at least": the insertion below emits "changed" itself, which raises the count
  // to 3 and returns here, so the text goes in once and there is no endless recursion.
  if (++host.changes != 2) return;
  const char* text = host.options.typedAfterEdit.c_str();
  if (host.buffer) {
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(host.buffer, &start);
    if (host.options.typedAtStart) gtk_text_buffer_insert(host.buffer, &start, text, -1);
    else gtk_text_buffer_insert_at_cursor(host.buffer, text, -1);
    return;
  }
  auto* editable = GTK_EDITABLE(host.field);
  int at = host.options.typedAtStart ? 0 : gtk_editable_get_position(editable);
  // The call moves `at` past the new text but leaves the caret where it was, so the caret is set
  // afterwards: from 5, typing "ab" ends at 7.
  gtk_editable_insert_text(editable, text, -1, &at);
  if (!host.options.typedAtStart) gtk_editable_set_position(editable, at);
}

bool isAscii(const char* text, int length) {
  // A negative length means that the text ends at its NUL, as in GTK's own calls. Every byte of a
  // non-ASCII character in UTF-8 is 0x80 or more, so testing bytes is enough.
  for (int index = 0; length < 0 ? text[index] != '\0' : index < length; ++index)
    if (static_cast<unsigned char>(text[index]) >= 0x80) return false;
  return true;
}

void refuseInEditable(GtkEditable* editable, const char* text, int length, gpointer, gpointer) {
  // The default handler does the inserting and runs after this one, so stopping the signal drops
  // the whole insertion: of "café" not even "caf" goes in.
  if (!isAscii(text, length)) g_signal_stop_emission_by_name(editable, "insert-text");
}

void refuseInBuffer(GtkTextBuffer* buffer, GtkTextIter*, const char* text, int length, gpointer) {
  if (!isAscii(text, length)) g_signal_stop_emission_by_name(buffer, "insert-text");
}

gboolean onQuitSignal(gpointer data) {
  // GLib delivers the signal from the main loop rather than in a signal handler, so ordinary calls
  // are allowed and main returns normally.
  g_main_loop_quit(static_cast<Host*>(data)->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  Host host;
  // On GTK 3 gtk_init takes its own options out of argv only later, so the parser still sees them
  // and has to let them pass.
  host.options = parseFieldHostOptions(argc, argv);
#if GTK_MAJOR_VERSION == 4
  // Set before GTK starts so that it takes effect; FALSE keeps a value already in the environment.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  gtk_init();
  GtkWidget* window = gtk_window_new();
#else
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
#endif
  host.loop = g_main_loop_new(nullptr, FALSE);
  gtk_window_set_title(GTK_WINDOW(window), "field host");
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 360);
  GtkWidget* content = makeField(host);
  // A margin, so the field's coordinates differ from its window's.
  gtk_widget_set_margin_start(content, 24);
  gtk_widget_set_margin_top(content, 24);
  gtk_widget_set_margin_end(content, 24);
  gtk_widget_set_margin_bottom(content, 24);
  // Done before the handlers below are connected, so the initial text is neither stamped, nor
  // counted as an edit, nor refused for being non-ASCII.
  if (!host.options.textFile.empty()) setText(host, readFile(host.options.textFile));
  if (!host.options.changesFile.empty()) {
    const int changes = open(host.options.changesFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (changes < 0) {
      std::perror(host.options.changesFile.c_str());
      return 1;
    }
    GObject* changing = host.buffer ? G_OBJECT(host.buffer) : G_OBJECT(host.field);
    // Connected before the typist, so the second change is stamped before the typed text causes
    // its own.
    g_signal_connect_swapped(changing, "changed", G_CALLBACK(stampChange), GINT_TO_POINTER(changes));
  }
  if (!host.options.typedAfterEdit.empty()) {
    GObject* changing = host.buffer ? G_OBJECT(host.buffer) : G_OBJECT(host.field);
    g_signal_connect_swapped(changing, "changed", G_CALLBACK(typeAfterFirstEdit), &host);
  }
  if (host.options.asciiOnly) {
    if (host.buffer) {
      g_signal_connect(host.buffer, "insert-text", G_CALLBACK(refuseInBuffer), nullptr);
    } else {
#if GTK_MAJOR_VERSION == 4
      // In GTK 4 an entry passes its editing to an inner widget, and it is there that
      // "insert-text" can be caught.
      GtkEditable* inserting = gtk_editable_get_delegate(GTK_EDITABLE(host.field));
#else
      GtkEditable* inserting = GTK_EDITABLE(host.field);
#endif
      g_signal_connect(inserting, "insert-text", G_CALLBACK(refuseInEditable), nullptr);
    }
  }
#if GTK_MAJOR_VERSION == 4
  gtk_window_set_child(GTK_WINDOW(window), content);
  g_signal_connect_swapped(window, "close-request", G_CALLBACK(g_main_loop_quit), host.loop);
#else
  gtk_container_add(GTK_CONTAINER(window), content);
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), host.loop);
#endif
  // Connected before the window is shown, or the first map would be missed and the ready file
  // never written.
  g_signal_connect(window, "map", G_CALLBACK(onMapped), &host);

  const int fifo = openControlFifo(host.options.controlFifo);
  ControlReader control(fifo);
  host.control = &control;
  g_unix_fd_add(fifo, G_IO_IN, onControl, &host);
  g_unix_signal_add(SIGTERM, onQuitSignal, &host);

#if GTK_MAJOR_VERSION == 4
  gtk_window_present(GTK_WINDOW(window));
#else
  gtk_widget_show_all(window);
#endif
  g_main_loop_run(host.loop);
  return 0;
}
