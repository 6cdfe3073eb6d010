#pragma once

// A toolbar's button: the glyph above the caption by default, flat on a flat toolbar, and it
// can close its form with a modal result. A separator takes its place in the row and shows
// nothing. Alt and the letter its caption marks, typed anywhere in its window, press it; when
// several of the window's buttons mark the letter, it moves the focus among them instead.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "platform/wx/reentry_guard.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <string>

namespace tavelon::kestrel {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TASToolbarButton : public wxPanel, public IToolbarButton {
public:
    // On a toolbar it takes the toolbar's flat look and button size.
    explicit TASToolbarButton(wxWindow* parent);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap& glyph);
    TButtonLayout GlyphLayout() const { return layout_; }
    void SetGlyphLayout(TButtonLayout layout);
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    bool Separator() const { return separator_; }
    void SetSeparator(bool separator);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // Runs after the form's modal result is set; the sender is this button.
    TNotifyEvent OnClick;

    // A press: the form that holds the button gets its modal result, OnClick runs, and a modal
    // form whose result is then not 0 closes with it.
    void Click();

    void setButtonEnabled(bool enabled) override { Enable(enabled); }

    // The native button that shows it (hidden for a separator).
    wxButton& Face() const { return *face_; }

    bool Reparent(wxWindowBase* newParent) override;
    bool Show(bool show = true) override;

private:
    void build();
    void takeToolbarLook();
    void onSize(wxSizeEvent& event);
    void hookTopLevel();
    void onCharHook(wxKeyEvent& event);

    wxButton* face_ = nullptr;
    std::string caption_;
    TBitmap glyph_;
    TButtonLayout layout_ = blGlyphTop;
    std::string hint_;
    int modalResult_ = mrNone;
    bool separator_ = false;
    bool flat_ = false;
    wxWeakRef<wxWindow> hooked_; // the top-level window whose keys it watches
    platform::ReentryGuard clicking_;
};

} // namespace tavelon::kestrel
