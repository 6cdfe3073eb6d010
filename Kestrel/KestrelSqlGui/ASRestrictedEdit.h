#pragma once

// Single-line edits that keep what the user types within rules: a keystroke or paste whose
// result the rules refuse is undone with a beep (the text and caret of before come back, no
// second change event), and the complete value is checked when the focus leaves: a refused one
// gets "Wpisana wartość jest nieprawidłowa." (with the reason where the rule gives one) and the
// focus back. A pasted tab or line break becomes a space, and what would pass the edit's length
// is left out; the form's status line says so (platform/wx/field_note.h).

#include <wx/textctrl.h>

#include <string>

namespace tavelon::kestrel {

// The keystroke guard around a rule that subclasses give.
class TASGuardedEdit : public wxTextCtrl {
public:
    // Starts empty.
    explicit TASGuardedEdit(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The text as UTF-8.
    std::string text() const;
    // Puts a text in without a change event and without checking it.
    void putText(const std::string& text);

    // Whether the complete text is refused now.
    bool refused() const { return !fits(text(), true); }

    // While this edit takes the focus back after a refusal.
    bool reclaimingFocus() const { return reclaiming_; }

protected:
    virtual bool fits(const std::string& text, bool complete) const = 0;
    // The focus left with a complete text that fits.
    virtual void leftAccepted() {}
    // The most characters the edit holds; 0 for no limit.
    virtual int maxCharacters() const { return 0; }
    // Why the complete text is refused, to follow "Wpisana wartość jest nieprawidłowa: "; ""
    // when the rule gives no reason.
    virtual std::string refusalReason(const std::string& /*text*/) const { return {}; }

private:
    void onKeyDown(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void refuseLeaving(wxWindow* to);
    void remember(const std::string& text, long start, long length);
    void restoreSelection();

    std::string savedText_;
    long savedStart_ = 0;
    long savedLength_ = 0;
    bool reclaiming_ = false;
};

// An edit whose rule a subclass gives by FitRestrictions; this one accepts every text.
class TASRestrictedEdit : public TASGuardedEdit {
public:
    explicit TASRestrictedEdit(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual bool FitRestrictions(const std::string& text, bool complete) const;

protected:
    bool fits(const std::string& text, bool complete) const override {
        return FitRestrictions(text, complete);
    }
};

} // namespace tavelon::kestrel
