// A stand-in for a file manager: a small window at the screen's top-left
// corner whose whole area drags the files named on the command line.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

// Filled by main before the event loop starts and only read afterwards.
std::vector<std::string> g_uris;

// Runs when a drop target asks for the data, not when the drag begins.
void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> uris;
  for (auto& uri : g_uris)
    uris.push_back(uri.data());
  // GTK finds the end of the array by this null pointer.
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(data, uris.data());
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // Starts after gtk_init, which removes the options it handles itself from argv.
  for (int i = 1; i < argc; ++i) {
    // Returns null for a path that isn't absolute; such an argument is skipped, and g_free accepts
    // the null.
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    if (uri)
      g_uris.emplace_back(uri);
    g_free(uri);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  // An event box has a window of its own to receive the button presses that start a drag.
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
