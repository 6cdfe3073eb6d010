#pragma once

// The toolkit's file chooser answered as a user answers it: the folder chosen, the name typed,
// then Save pressed.

#include "tavelon/test/chooser_answer.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/dialog.h>

#include <filesystem>
#include <string>

namespace tavelon::test {

// A window the chooser opened over itself (a question that the file exists, a message that a
// folder cannot be read), with its text; null when none is shown.
inline GtkWindow* windowOverChooser(GtkFileChooser* chooser, std::string& text) {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !found; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        if (gtk_window_get_transient_for(window) == GTK_WINDOW(chooser) &&
            gtk_widget_get_visible(GTK_WIDGET(window)))
            found = window;
    }
    g_list_free(windows);
    if (found && GTK_IS_MESSAGE_DIALOG(found)) {
        gchar* primary = nullptr;
        gchar* secondary = nullptr;
        g_object_get(found, "text", &primary, "secondary-text", &secondary, nullptr);
        text =
            std::string(primary ? primary : "") + (secondary ? "\n" + std::string(secondary) : "");
        g_free(primary);
        g_free(secondary);
    } else if (found) {
        const gchar* title = gtk_window_get_title(found);
        text = title ? title : "(a window without a title)";
    }
    return found;
}

// Answers the shown chooser (running its own loop) with the path. Typed once the chooser is on
// screen, as a user types; Save is taken only after the chooser has looked the file up, and a
// Save it never takes fails the test instead of leaving it waiting in the chooser's loop. A window
// the chooser opens over itself fails the test at once with its text, and is closed.
inline void saveWithChooser(wxDialog& shown, const std::filesystem::path& path) {
    auto* chooser = GTK_FILE_CHOOSER(shown.GetHandle());
    EXPECT_TRUE(waitFor([&] { return chooserShown(chooser); }));
    nameChosenFile(chooser, path);
    EXPECT_TRUE(waitFor([&] { return choosesFile(chooser, path); }));
    // The chooser runs a window of its own in a loop of its own, where no step of the test's
    // turns: a timer of that loop looks for it, keeps its text and closes it.
    struct Watch {
        GtkFileChooser* chooser;
        bool seen = false;
        std::string text;
    } watch{chooser, false, {}};
    const guint watching = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
            auto* watched = static_cast<Watch*>(data);
            std::string text;
            if (GtkWindow* over = windowOverChooser(watched->chooser, text)) {
                if (!watched->seen)
                    watched->text = text;
                watched->seen = true;
                if (GTK_IS_DIALOG(over))
                    gtk_dialog_response(GTK_DIALOG(over), GTK_RESPONSE_CANCEL);
                else
                    gtk_widget_destroy(GTK_WIDGET(over));
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    const bool ended = waitFor([&] { return watch.seen || !shown.IsModal(); });
    g_source_remove(watching);
    if (watch.seen)
        ADD_FAILURE() << "The file chooser showed its own window for " << path << ": "
                      << watch.text;
    else if (!ended)
        ADD_FAILURE() << "The file chooser did not take Save for " << path;
    if (shown.IsModal())
        shown.EndModal(wxID_CANCEL);
}

// Cancels the shown chooser as a user does, once it is on the screen: a chooser made and
// destroyed without ever turning its loop leaves the toolkit work that fails in a later test.
inline void cancelChooser(wxDialog& shown) {
    auto* chooser = GTK_FILE_CHOOSER(shown.GetHandle());
    EXPECT_TRUE(waitFor([&] { return chooserShown(chooser); }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    if (!waitFor([&] { return !shown.IsModal(); })) {
        ADD_FAILURE() << "The file chooser did not take Cancel";
        shown.EndModal(wxID_CANCEL);
    }
}

} // namespace tavelon::test
