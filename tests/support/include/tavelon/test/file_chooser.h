#pragma once

// The toolkit's file chooser answered as a user answers it: the folder chosen, the name typed,
// then Save pressed.

#include "tavelon/test/chooser_answer.h"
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
    EXPECT_TRUE(waitFor([&] { return chooserShown(chooser); }));
    nameChosenFile(chooser, path);
    EXPECT_TRUE(waitFor([&] { return choosesFile(chooser, path); }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    if (!waitFor([&] { return !shown.IsModal(); })) {
        ADD_FAILURE() << "The file chooser did not take Save for " << path;
        shown.EndModal(wxID_CANCEL);
    }
}

} // namespace tavelon::test
