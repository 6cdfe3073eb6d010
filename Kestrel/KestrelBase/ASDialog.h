#pragma once

// The base of the framework's dialog components: a description of a dialog whose window is
// built only when it is shown, with user buttons that the dialog's form shows on its toolbar.
// The toolbar and the form are the window layer's; this unit sees only what it asks of them.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/tbitmap.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdialogs.h"

#include <functional>
#include <string>

namespace tavelon::kestrel {

// A click handler; the sender is the toolbar button pressed.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TUserButton;

// A button on a form's toolbar that was made for a user button. When it is destroyed (with
// its form) the user button forgets it.
class IToolbarButton : public TObject {
public:
    IToolbarButton() = default;
    ~IToolbarButton() override;
    IToolbarButton(const IToolbarButton&) = delete;
    IToolbarButton& operator=(const IToolbarButton&) = delete;

    virtual void setButtonEnabled(bool enabled) = 0;

    // The user button it was made for, or null.
    TUserButton* userButton() const { return userButton_; }

private:
    friend class TUserButton;
    TUserButton* userButton_ = nullptr;
};

// What a dialog component asks of a toolbar.
class IToolbar {
public:
    virtual ~IToolbar() = default;

    // A new button after the last one, with the caption ("&" before the accelerator), the
    // state, a copy of the picture and the modal result given; the hint is shown only when
    // not empty. Pressing it sets the modal result of the form that holds it (a non-zero
    // result closes a modal form) and calls the handler with the button as sender. The
    // toolbar owns the button.
    virtual IToolbarButton* AddButton(const std::string& caption, bool enabled,
                                      const TBitmap& glyph, int modalResult,
                                      const std::string& hint, const TNotifyEvent& onClick) = 0;
};

// What a dialog component asks of its form: the toolbar its user buttons go on.
class IDialogForm {
public:
    virtual ~IDialogForm() = default;
    virtual IToolbar& toolbar() = 0;
};

// A button that the program adds to a dialog; its display name is the caption.
class TUserButton : public TASCollectionItem {
public:
    explicit TUserButton(TCollection* collection);
    ~TUserButton() override;

    bool Enabled() const { return enabled_; }
    // Also enables or disables the toolbar button made for it, while there is one.
    virtual void SetEnabled(bool enabled);
    const TBitmap& Glyph() const { return glyph_; }
    virtual void SetGlyph(const TBitmap& glyph) { glyph_.Assign(glyph); }

    int ModalResult = mrNone;
    std::string Hint;
    TNotifyEvent OnClick;

    // The toolbar button made for it; null before the form is built and after it is gone.
    IToolbarButton* toolbarButton() const { return toolbarButton_; }
    // Links the two both ways; a button linked before lets go.
    void setToolbarButton(IToolbarButton* button);

private:
    friend class IToolbarButton;
    bool enabled_ = true;
    TBitmap glyph_;
    IToolbarButton* toolbarButton_ = nullptr;
};

class TASDialog : public TComponent {
public:
    explicit TASDialog(TComponent* owner);
    ~TASDialog() override;

    TtASCollection<TUserButton>& UserButtons() { return *userButtons_; }
    const TtASCollection<TUserButton>& UserButtons() const { return *userButtons_; }
    // Copies the captions and aliases of the given buttons, nothing else.
    virtual void SetUserButtons(const TtASCollection<TUserButton>& buttons);

    // One toolbar button per user button, in collection order, after the form's own.
    virtual void CreateUserButtons(IDialogForm& form);

private:
    std::unique_ptr<TtASCollection<TUserButton>> userButtons_;
};

} // namespace tavelon::kestrel
