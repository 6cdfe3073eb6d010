#include "platform/wx/dialog_base.h"

#include "platform/window_size.h"
#include "platform/wx/dialog_keys.h"
#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/window_fit.h"

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include <gtk/gtk.h>

namespace tavelon::platform {

namespace {

// How often a held dialog reads the server's size.
constexpr int kAskEveryMs = 250;

// How the control suits the first focus: an input first, a button when there is none, a text
// that cannot be changed last.
enum class FocusRank { Input, Button, ReadOnly };

FocusRank rankOf(wxWindow& control) {
    if (dynamic_cast<wxAnyButton*>(&control))
        return FocusRank::Button;
    const auto* text = dynamic_cast<wxTextCtrl*>(&control);
    return text && !text->IsEditable() ? FocusRank::ReadOnly : FocusRank::Input;
}

// The first control under the window, in the keys' order, that is shown and enabled and takes
// the focus from the keyboard, of the rank given or a better one. Panels and books only hold
// others; a control of parts (a list with its header, a grid) is taken whole, as it gives the
// focus to its own part.
wxWindow* firstFocusable(const wxWindow& window, FocusRank worst) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        const bool holder = dynamic_cast<wxPanel*>(child) || dynamic_cast<wxBookCtrlBase*>(child);
        if (!holder && child->AcceptsFocusFromKeyboard()) {
            if (rankOf(*child) <= worst)
                return child;
            continue;
        }
        if (wxWindow* inner = firstFocusable(*child, worst))
            return inner;
    }
    return nullptr;
}

// A group of radio buttons is entered at its chosen one, as Tab enters it.
wxWindow* chosenOfGroup(wxWindow* control) {
    auto* radio = dynamic_cast<wxRadioButton*>(control);
    if (!radio || radio->GetValue())
        return control;
    for (wxRadioButton* other = radio->GetFirstInGroup(); other; other = other->GetNextInGroup())
        if (other->GetValue() && other->IsShown() && other->IsEnabled())
            return other;
    return control;
}

} // namespace

DialogBase::DialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
    , askedSize_(size.x > 0 || size.y > 0)
    , placed_(pos != wxDefaultPosition) {
    Bind(wxEVT_CHAR_HOOK, &DialogBase::onKey, this);
    Bind(wxEVT_ACTIVATE, &DialogBase::onActivate, this);
    built_ = true;
}

DialogBase::~DialogBase() {
    asking_.Stop();
    if (m_widget)
        for (const unsigned long handler : serverHandlers_)
            if (handler != 0)
                g_signal_handler_disconnect(m_widget, handler);
}

// The X server's own word on the window's size, once the window is on the screen (before, the
// window manager has yet to give it its size): a dialog's top-level X window is its client
// area, the window manager's frame being outside it.
int DialogBase::onServerSize(void* widget, void* configure, void* self) {
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(widget));
    if (window && !(gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN)) {
        const auto* event = static_cast<GdkEventConfigure*>(configure);
        auto* dialog = static_cast<DialogBase*>(self);
        dialog->hold_.confirmed({event->width, event->height});
        // After the toolkit has taken the frame's new place in; nothing posted once settled, as
        // for a dialog the user drags.
        if (dialog->settling())
            dialog->CallAfter([dialog] { dialog->keepInsideWorkArea(); });
    }
    return FALSE;
}

bool DialogBase::settling() const {
    // A place its code gave while shown (the register's kept one) is not the base's to correct.
    return !placed_ && !movedByCode_ && SizeHold::Clock::now() <= settleUntil_;
}

// A frame the window manager measures only after the dialog was centred for a thinner one (on a
// busy machine) leaves a dialog as tall as the work area with its title bar above the screen:
// such a dialog is moved back inside while its frame settles. Later moves are the user's.
void DialogBase::keepInsideWorkArea() {
    // A maximised frame is left alone too: a move then would be the place to come back to.
    if (!settling() || !IsShown() || IsMaximized() || IsIconized())
        return;
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxRect frame = GetScreenRect();
    if (area.Contains(frame) || frame.width > area.width || frame.height > area.height)
        return;
    // Placed anew over its parent with the frame now known, not pushed in from where the frame
    // was reported: a place reported while the window manager takes the window on may be
    // anywhere, and the dialog belongs over its window.
    const bool own = std::exchange(ownMove_, true);
    Move(placeOverParent());
    ownMove_ = own;
}

int DialogBase::onMapped(void* widget, void*, void* self) {
    // The window manager may have given the size before it mapped the window.
    if (GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(widget))) {
        int width = 0;
        int height = 0;
        gdk_window_get_geometry(window, nullptr, nullptr, &width, &height);
        static_cast<DialogBase*>(self)->hold_.confirmed({width, height});
    }
    // On the screen the toolkit measures texts in their own fonts, which may ask a pixel more
    // than the measure the dialog was fitted to: fitted again (it only grows) once they have.
    auto* dialog = static_cast<DialogBase*>(self);
    dialog->CallAfter([dialog] {
        if (dialog->IsShown())
            dialog->fitToContent();
    });
    return FALSE;
}

void DialogBase::fitToContent() {
    const bool own = std::exchange(ownMove_, true);
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize room = wxDisplay(this).GetClientArea().GetSize() - frame;
    wxSize client = GetClientSize();
    if (wxSizer* sizer = GetSizer()) {
        wxSize least = sizer->ComputeFittingClientSize(this);
        least.IncTo(GetMinClientSize());
        least.DecTo(room);
        // A dialog sized by its content alone is never made smaller than it; one its code gave
        // a size keeps its own rules of how small it may go (one whose content wraps, say).
        if (!askedSize_)
            SetMinClientSize(least);
        // A dialog its code gave a size, or fitted before, keeps it when its content needs less:
        // a text measured again before it is on screen may ask a pixel less than it will take.
        if (askedSize_ || fitted_)
            client.IncTo(least);
        else
            client = least;
    }
    client.DecTo(room);
    if (client != GetClientSize())
        SetClientSize(client);
    Layout();
    fitted_ = true;
    ownMove_ = own;
}

void DialogBase::itemPressesOk(wxListCtrl& list) {
    platform::itemPressesOk(*this, list);
}

void DialogBase::onKey(wxKeyEvent& event) {
    const int escape = GetEscapeId();
    if (event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE ||
        escape == wxID_NONE) {
        event.Skip();
        return;
    }
    // An open calendar or list takes Escape for itself: the dialog stays.
    if (closeOpenDropDown(*this))
        return;
    // The button the toolkit would press for Escape, when the dialog has it.
    const bool pressed = escape == wxID_ANY ? EmulateButtonClickIfPresent(wxID_CANCEL) ||
                                                  EmulateButtonClickIfPresent(GetAffirmativeId())
                                            : EmulateButtonClickIfPresent(escape);
    if (pressed)
        return;
    // With none, a modal dialog closes as by its close box; shown without a loop (a main
    // window) it stays.
    if (IsModal())
        Close();
    else
        event.Skip();
}

wxWindow* DialogBase::initialFocus() const {
    wxWindow* named = initialFocus_.get();
    if (named && named->IsShown() && named->IsEnabled() && named->AcceptsFocusFromKeyboard())
        return named;
    for (const FocusRank worst : {FocusRank::Input, FocusRank::Button, FocusRank::ReadOnly})
        if (wxWindow* first = firstFocusable(*this, worst))
            return chosenOfGroup(first);
    return nullptr;
}

void DialogBase::takeInitialFocus() {
    wxWindow* target = initialFocus();
    if (!target)
        return;
    // Already in it, or in a part of it (a list's rows, a combo's entry).
    for (wxWindow* focus = FindFocus(); focus; focus = focus->GetParent())
        if (focus == target)
            return;
    target->SetFocus();
}

// The window manager's activation may hand the keys to the first control the toolkit finds, or
// to the one a window over the dialog left: the first activation after a show gives the focus
// once more, after the toolkit has done with it.
void DialogBase::onActivate(wxActivateEvent& event) {
    event.Skip();
    if (!event.GetActive() || !std::exchange(focusOwed_, false))
        return;
    CallAfter([this] {
        if (IsShown())
            takeInitialFocus();
    });
}

int DialogBase::ShowModal() {
    const ToolTipsAway away(this);
    return wxDialog::ShowModal();
}

wxPoint DialogBase::placeOverParent() const {
    // Over the window its parent stands in: a dialog of a control (a strip's button) belongs
    // over that control's window, not over the control.
    wxWindow* parent = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
    const bool over = parent && parent->IsShownOnScreen();
    const wxRect area =
        wxDisplay(over ? static_cast<const wxWindow*>(parent) : this).GetClientArea();
    const wxRect under = over ? parent->GetScreenRect() : area;
    const wxSize size = GetSize();
    return {centredStart(under.x, under.width, size.x, area.x, area.width),
            centredStart(under.y, under.height, size.y, area.y, area.height)};
}

void DialogBase::placeOnParent() {
    const bool own = std::exchange(ownMove_, true);
    Move(placeOverParent());
    ownMove_ = own;
}

void DialogBase::growUntilNothingCut() {
    growToContent(*this);
    if (!placed_)
        placeOnParent();
}

bool DialogBase::Show(bool show) {
    const bool opening = show && !IsShown();
    if (opening) {
        fitToContent();
        if (!placed_)
            placeOnParent();
        if (serverHandlers_[0] == 0 && m_widget) {
            serverHandlers_[0] = g_signal_connect(m_widget, "configure-event",
                                                  G_CALLBACK(&DialogBase::onServerSize), this);
            serverHandlers_[1] =
                g_signal_connect(m_widget, "map-event", G_CALLBACK(&DialogBase::onMapped), this);
        }
        hold_.shown(extentOf(GetClientSize()), SizeHold::Clock::now());
        settleUntil_ = SizeHold::Clock::now() + SizeHold::kLimit;
        movedByCode_ = false;
        startAsking();
    } else if (!show) {
        hold_.hidden();
        asking_.Stop();
        focusOwed_ = false;
    }
    const bool changed = wxDialog::Show(show);
    // Once laid out and its own show handlers have run.
    if (opening) {
        focusOwed_ = true;
        takeInitialFocus();
    }
    return changed;
}

void DialogBase::startAsking() {
    if (!hold_.holding() || asking_.IsRunning())
        return;
    if (!asking_.GetOwner()) {
        asking_.SetOwner(this);
        Bind(
            wxEVT_TIMER, [this](wxTimerEvent&) { askServer(); }, asking_.GetId());
    }
    asking_.Start(kAskEveryMs);
}

void DialogBase::askServer() {
    GdkWindow* window = m_widget ? gtk_widget_get_window(m_widget) : nullptr;
    // Before the window manager has mapped the window, it has yet to give it a size.
    if (!window || !gdk_window_is_viewable(window)) {
        if (!hold_.stillHeld(SizeHold::Clock::now()))
            asking_.Stop();
        return;
    }
    int width = 0;
    int height = 0;
    gdk_window_get_geometry(window, nullptr, nullptr, &width, &height);
    // The room the work area leaves inside the frame the window manager gave.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    const wxSize room =
        wxDisplay(this).GetClientArea().GetSize() -
        wxSize(std::max(frame.width - width, 0), std::max(frame.height - height, 0));
    if (!hold_.askServer({width, height}, extentOf(GetClientSize()), extentOf(room),
                         SizeHold::Clock::now())) {
        if (!hold_.holding())
            asking_.Stop();
        return;
    }
    // Past the toolkit, which may believe it holds the size and send no request at all.
    const Extent wanted = hold_.wanted();
    gdk_window_resize(window, wanted.width, wanted.height);
}

void DialogBase::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // Taken before the toolkit applies it: its own size event may come before it returns.
    if (built_ && !ownMove_) {
        // -1 is a coordinate only with wxSIZE_ALLOW_MINUS_ONE.
        const bool positioned =
            x != wxDefaultCoord || y != wxDefaultCoord || (sizeFlags & wxSIZE_ALLOW_MINUS_ONE);
        if (IsShown()) {
            movedByCode_ = movedByCode_ || positioned;
        } else {
            placed_ = placed_ || positioned;
            if (width != wxDefaultCoord || height != wxDefaultCoord)
                askedSize_ = true;
        }
    }
    const wxSize frame = GetSize() - GetClientSize();
    hold_.asked(width == wxDefaultCoord ? -1 : width - frame.x,
                height == wxDefaultCoord ? -1 : height - frame.y, SizeHold::Clock::now());
    wxDialog::DoSetSize(x, y, width, height, sizeFlags);
    if (IsShown())
        startAsking();
}

bool DialogBase::TryBefore(wxEvent& event) {
    if (event.GetEventType() == wxEVT_SIZE && event.GetEventObject() == this) {
        const wxSize room =
            wxDisplay(this).GetClientArea().GetSize() - (GetSize() - GetClientSize());
        switch (hold_.reported(extentOf(GetClientSize()), extentOf(room), SizeHold::Clock::now())) {
        case SizeHold::Answer::LayOut:
            break;
        case SizeHold::Answer::Pass:
            return true;
        case SizeHold::Answer::AskAgain: {
            const Extent wanted = hold_.wanted();
            SetClientSize(wanted.width, wanted.height);
            return true;
        }
        }
    }
    return wxDialog::TryBefore(event);
}

} // namespace tavelon::platform
