#pragma once

// The base of every dialog of both editions. It gives each dialog:
// - the client size its code asked for, kept while the window is shown until the X server
//   reports that size, at most for a while (platform/size_hold.h): just after a window is shown
//   the toolkit may report a bare frame, or lose a title bar's height when the frame's measures
//   arrive late; such a size is never laid out, and the asked size is asked again;
// - a size fitted to its content within the display's work area, and a place centred on its
//   parent, each time it is shown (a dialog its code placed keeps that place; one its code
//   sized keeps a size at least as large), kept inside the work area while its frame settles;
// - Escape pressing the dialog's Cancel button, or closing a modal dialog that has none;
// - the first focus, each time it is shown: on the control it named, else on its first input
//   (in the keys' order, shown and enabled, no label; a button only when there is no input, a
//   text that cannot be changed only when there is neither), given again when the window
//   manager first activates it;
// - no tool tips of the windows under it while it runs modal.

#include "platform/size_hold.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>

class wxListCtrl;

namespace tavelon::platform {

class DialogBase : public wxDialog {
public:
    DialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~DialogBase() override;

    bool Show(bool show = true) override;
    int ShowModal() override;
    // Whether the dialog still waits for the server to report its asked size.
    bool holdingSize() const { return hold_.holding(); }

    // Sizes the dialog to its content: with a sizer, to the sizer's least size (or the size its
    // code asked, or it was fitted to before, when larger), within the display's work area;
    // for a dialog its code gave no size, the fitted size is its least size. Done each time the
    // dialog is shown; a dialog calls it once built too, for its size to stand before then. A
    // dialog laid out by rules of its own gives its own.
    virtual void fitToContent();

    // The control that takes the focus when the dialog is shown: the one named, while it may
    // take it, else the first input; null when the dialog has none.
    wxWindow* initialFocus() const;
    // Names the control that takes the focus when the dialog is shown, where the first input is
    // not where the user begins (a list to choose from, an entry below it).
    void setInitialFocus(wxWindow* control) { initialFocus_ = control; }

protected:
    // Centres the dialog over its parent's window, or on the screen when that is not shown,
    // within the work area.
    void placeOnParent();
    // Once shown: grows the dialog until no control is cut, within the work area, and centres
    // it again (unless its code placed it). For dialogs whose controls get their sizes only
    // on the screen.
    void growUntilNothingCut();
    // Enter on an item of the list (or a double click) presses the dialog's OK button.
    void itemPressesOk(wxListCtrl& list);

    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;
    bool TryBefore(wxEvent& event) override;

private:
    static int onServerSize(void* widget, void* configure, void* self);
    static int onMapped(void* widget, void* map, void* self);
    void onKey(wxKeyEvent& event);
    void onActivate(wxActivateEvent& event);
    void takeInitialFocus();
    void startAsking();
    void askServer();
    // While a dialog the base placed is kept inside the work area as its frame settles.
    bool settling() const;
    void keepInsideWorkArea();
    // Where the dialog's frame stands centred over its parent's window, within the work area.
    wxPoint placeOverParent() const;

    wxWeakRef<wxWindow> initialFocus_;
    // From each show until the window manager first activates the dialog.
    bool focusOwed_ = false;
    SizeHold hold_;
    // Asks the server now and then while the hold lasts: the toolkit sends nothing when it
    // believes it has the size already.
    wxTimer asking_;
    // The toolkit's handlers of the server's size and of the window's mapping.
    std::array<unsigned long, 2> serverHandlers_{};
    // Set once the constructor has run: sizes and places asked after it while the dialog is
    // hidden are its code's.
    bool built_ = false;
    bool askedSize_ = false;
    bool placed_ = false;
    bool fitted_ = false;
    // While the base itself sizes or places the dialog.
    bool ownMove_ = false;
    // Until when a dialog the base placed is kept inside the work area as its frame settles,
    // unless its code moves it meanwhile.
    SizeHold::Clock::time_point settleUntil_{};
    bool movedByCode_ = false;
};

} // namespace tavelon::platform
