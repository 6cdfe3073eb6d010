#include "platform/wx/modal_focus.h"

#include "platform/wx/owner_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tavelon::platform {

namespace {

// Whether the focus lies in the window (or one of its controls).
bool holdsFocus(const wxWindow& window) {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == &window;
}

void giveKeysBack(wxTopLevelWindow& window) {
    if (!window.IsShown() || !window.IsEnabled())
        return;
    if (!window.IsActive())
        window.Raise();
    // A window sets the focus back on the control that had it, else on its first.
    if (!holdsFocus(window))
        window.SetFocus();
    // The toolkit may have dropped the control's focus while a window over it disabled it, while
    // the toolkit's wrapper still holds the control focused and so gives it nothing: keys typed
    // then go nowhere. The first control takes them.
    GtkWidget* widget = window.GetHandle();
    if (widget && GTK_IS_WINDOW(widget) && !gtk_window_get_focus(GTK_WINDOW(widget)))
        gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
}

constexpr int kFollowUpMs = 200;
constexpr int kFollowUps = 10;

// Whether the window manager, by its own word on the screen, holds no window active (or tells
// nothing of it), or holds this very window active while the keyboard is elsewhere: a window
// closed over a modal window can leave the manager naming the modal window while the server
// gives the keys to the disabled window under it.
bool keysToBeGiven(GdkWindow* window, GtkWindow* toplevel) {
    if (gtk_window_has_toplevel_focus(toplevel))
        return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkWindow* active = gdk_screen_get_active_window(gdk_screen_get_default());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!active)
        return true;
    const bool self = active == window;
    g_object_unref(active);
    return self;
}

} // namespace

void ModalFocusReturn::FollowUp::start(wxTopLevelWindow& window) {
    window_ = &window;
    asksLeft_ = kFollowUps;
    Start(kFollowUpMs);
}

void ModalFocusReturn::FollowUp::Notify() {
    wxTopLevelWindow* window = window_.get();
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    // Another window made active (the user's, or a new modal one) is left as it is.
    if (--asksLeft_ < 0 || !shown || !GDK_IS_X11_WINDOW(shown) || !window->IsShown() ||
        !window->IsEnabled() || !keysToBeGiven(shown, GTK_WINDOW(widget))) {
        Stop();
        return;
    }
    gtk_window_present_with_time(GTK_WINDOW(widget), gdk_x11_get_server_time(shown));
}

ModalFocusReturn::ModalFocusReturn() {
    Register();
}

ModalFocusReturn::~ModalFocusReturn() {
    Unregister();
}

int ModalFocusReturn::Enter(wxDialog*) {
    return wxID_NONE;
}

void ModalFocusReturn::Exit(wxDialog* dialog) {
    if (!wxTheApp)
        return;
    // Once the closed window is gone from the screen and the windows under it take input again.
    wxWeakRef<wxDialog> closed(dialog);
    wxTheApp->CallAfter([followUp = std::weak_ptr<FollowUp>(followUp_), closed] {
        wxWindow* next = dialogOwnerWindow();
        if (next == closed.get())
            return;
        if (auto* window = dynamic_cast<wxTopLevelWindow*>(next)) {
            giveKeysBack(*window);
            if (const std::shared_ptr<FollowUp> asking = followUp.lock())
                asking->start(*window);
        }
    });
}

} // namespace tavelon::platform
