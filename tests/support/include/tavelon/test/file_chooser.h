#pragma once

// The toolkit's file chooser answered as a user answers it: the folder chosen, the name typed,
// then Save pressed.

#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/dialog.h>

#include <filesystem>

namespace tavelon::test {

// Answers the shown chooser (running its own loop) with the path. Typed once the chooser is on
// screen, as a user types; Save is taken only after the chooser has looked the file up, and a
// Save it never takes fails the test instead of leaving it waiting in the chooser's loop.
inline void saveWithChooser(wxDialog& shown, const std::filesystem::path& path) {
    auto* chooser = GTK_FILE_CHOOSER(shown.GetHandle());
    EXPECT_TRUE(waitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser)) != FALSE; }));
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    // The chooser takes the folder in a moment.
    EXPECT_TRUE(waitFor([&] {
        gchar* chosen = gtk_file_chooser_get_filename(chooser);
        const bool there = chosen && path == chosen;
        g_free(chosen);
        return there;
    }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    if (!waitFor([&] { return !shown.IsModal(); })) {
        ADD_FAILURE() << "The file chooser did not take Save for " << path;
        shown.EndModal(wxID_CANCEL);
    }
}

} // namespace tavelon::test
