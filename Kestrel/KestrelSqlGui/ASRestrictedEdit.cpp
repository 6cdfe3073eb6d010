#include "ASRestrictedEdit.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "platform/typed_edit.h"
#include "platform/wx/field_note.h"

#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>

namespace tavelon::kestrel {

namespace {

const char* const kRefused = "Wpisana wartość jest nieprawidłowa.";

} // namespace

TASGuardedEdit::TASGuardedEdit(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxString()) {
    Bind(wxEVT_KEY_DOWN, &TASGuardedEdit::onKeyDown, this);
    Bind(wxEVT_TEXT, &TASGuardedEdit::onText, this);
    Bind(wxEVT_KILL_FOCUS, &TASGuardedEdit::onKillFocus, this);
}

std::string TASGuardedEdit::text() const {
    return GetValue().utf8_string();
}

void TASGuardedEdit::putText(const std::string& text) {
    ChangeValue(wxString::FromUTF8(text));
    remember(text, static_cast<long>(characterCount(text)), 0);
}

void TASGuardedEdit::remember(const std::string& text, long start, long length) {
    savedText_ = text;
    savedStart_ = start;
    savedLength_ = length;
}

void TASGuardedEdit::onKeyDown(wxKeyEvent& event) {
    event.Skip();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    remember(text(), from, to - from);
}

void TASGuardedEdit::onText(wxCommandEvent& event) {
    const std::string now = text();
    if (now == savedText_) {
        event.Skip();
        return;
    }
    // One line, within the length: a paste's tabs and line breaks become spaces, and what
    // would pass the length is left out, the user told in the form's status line.
    const int most = maxCharacters();
    const platform::TypedEdit fitted =
        platform::fitTypedEdit(savedText_, static_cast<std::size_t>(std::max(0L, savedStart_)),
                               static_cast<std::size_t>(std::max(0L, savedLength_)), now, most);
    const std::string note = platform::typedEditNote(fitted, most);
    if (fitted.text != savedText_ && fits(fitted.text, false)) {
        if (fitted.text != now) {
            ChangeValue(wxString::FromUTF8(fitted.text));
            const auto caret = static_cast<long>(fitted.caret);
            SetSelection(caret, caret);
            CallAfter([this, expected = fitted.text, caret] {
                if (text() == expected)
                    SetSelection(caret, caret);
            });
        }
        // A paste without a key comes back to this text when refused.
        const std::size_t caret =
            fitted.text != now ? fitted.caret : caretAfterEdit(savedText_, savedStart_, now);
        remember(fitted.text, static_cast<long>(caret), 0);
        if (!note.empty())
            platform::noteOnField(*this, note);
        event.Skip();
        return;
    }
    // Refused: nobody hears of the change.
    if (note.empty())
        wxBell();
    else
        platform::noteOnField(*this, note);
    ChangeValue(wxString::FromUTF8(savedText_));
    restoreSelection();
    // The toolkit moves the caret once more after this event; put it back after that.
    CallAfter([this, expected = savedText_] {
        if (text() == expected)
            restoreSelection();
    });
}

void TASGuardedEdit::restoreSelection() {
    if (!GetParent())
        return;
    SetSelection(savedStart_, savedStart_ + savedLength_);
}

void TASGuardedEdit::onKillFocus(wxFocusEvent& event) {
    event.Skip();
    // Left again: a take-back of before is over.
    reclaiming_ = false;
    if (IsBeingDeleted())
        return;
    if (const wxWindow* top = wxGetTopLevelParent(this); !top || top->IsBeingDeleted())
        return;
    if (fits(text(), true)) {
        leftAccepted();
        return;
    }
    // Not inside the focus change: a message box now would fight the toolkit over the focus.
    CallAfter([this, to = wxWeakRef<wxWindow>(event.GetWindow())] { refuseLeaving(to); });
}

void TASGuardedEdit::refuseLeaving(wxWindow* to) {
    if (IsBeingDeleted() || !IsShownOnScreen() || fits(text(), true))
        return;
    // Left for the form's own check (OK, Enter on the last field): its box names the field and
    // the reason, and sends the focus back; one refusal is one box.
    if (platform::formCheckingValues(*this))
        return;
    // The focus left the window (hidden, closed, another program) or is back here: no field
    // of the form was moved to.
    const wxWindow* now = FindFocus();
    if ((!now && !to) || now == this)
        return;
    // Two refused edits must not pass the focus back and forth: one that is taking it back
    // keeps it.
    for (const wxWindow* target : {now, static_cast<const wxWindow*>(to)})
        if (const auto* edit = dynamic_cast<const TASGuardedEdit*>(target);
            edit && edit != this && edit->reclaimingFocus())
            return;
    const std::string reason = refusalReason(text());
    showInfoBox(reason.empty() ? std::string(kRefused)
                               : "Wpisana wartość jest nieprawidłowa: " + reason + ".");
    reclaiming_ = true;
    SetFocus();
}

TASRestrictedEdit::TASRestrictedEdit(wxWindow* parent, wxWindowID id)
    : TASGuardedEdit(parent, id) {}

bool TASRestrictedEdit::FitRestrictions(const std::string&, bool) const {
    return true;
}

} // namespace tavelon::kestrel
