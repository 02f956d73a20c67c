// Owns the desktop's clipboard with the text of a file, as another program
// the user copied from would, until it is killed. Prints "ready" once it owns it.
//
//   clipboard_owner <file>
#include <gtk/gtk.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  gchar* text = NULL;
  gsize length = 0;
  GError* error = NULL;
  if (!g_file_get_contents(argv[1], &text, &length, &error)) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, (gint)length);
  printf("ready\n");
  fflush(stdout);
  gtk_main();
  return 0;
}
