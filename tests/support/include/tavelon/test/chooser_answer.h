#pragma once

// The toolkit's file chooser answered as the user answers it: the folder chosen and the name
// typed. Shared by the tests and the bench.

#include <gtk/gtk.h>

#include <filesystem>

namespace tavelon::test {

// Whether the chooser is on the screen, where it takes what is typed.
inline bool chooserShown(GtkFileChooser* chooser) {
    return gtk_widget_get_mapped(GTK_WIDGET(chooser)) != FALSE;
}

// The path's folder chosen and its name typed.
inline void nameChosenFile(GtkFileChooser* chooser, const std::filesystem::path& path) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// Whether the chooser has taken the path: it takes the folder in a moment.
inline bool choosesFile(GtkFileChooser* chooser, const std::filesystem::path& path) {
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    const bool there = chosen && path == chosen;
    g_free(chosen);
    return there;
}

} // namespace tavelon::test
