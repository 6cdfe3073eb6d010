#pragma once

// The base form of the framework's dialogs built in code: fixed size, centred on its owner, no
// system menu, with a vertical button bar down its left side on which the dialog's buttons go
// (the form's own first, then the dialog component's user buttons).

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"

#include "platform/wx/dialog_base.h"

#include <string>

namespace tavelon::kestrel {

class TASToolbar;

class TASDialogForm : public platform::DialogBase, public IDialogForm {
public:
    static constexpr int kButtonBarWidth = 100;
    static constexpr int kButtonHeight = 53;
    // A bar too short for its buttons lays them in this many columns before it scrolls.
    static constexpr int kMostBarColumns = 2;

    explicit TASDialogForm(wxWindow* owner, const std::string& title = std::string());
    // With other window decorations than the caption alone.
    TASDialogForm(wxWindow* owner, const std::string& title, long style);

    IToolbar& toolbar() override;
    TASToolbar& ButtonBar() const { return *buttonBar_; }

    // Subclasses align their own children, or move the bar (alRight puts it on the right).
    void SetAlign(wxWindow* child, TAlign align);
    // Places the aligned children in the client area now (it also happens on every resize).
    void Realign();
    bool Layout() override;

    // Fitted to its content and centred on its owner whenever it is shown.
    bool Show(bool show = true) override;
    int ShowModal() override;

private:
    // Widens the button bar's columns to its widest caption, so that no caption is cut.
    void fitButtonBar();
    // Lays the bar's buttons in as many columns as its height needs to show them all, at most
    // kMostBarColumns, the bar as wide as its columns.
    void fitBarColumns();
    // Grows the form from its default size to show every button of the bar and the least size
    // of its other children, within the screen's work area; the bar scrolls beyond.
    void fitToContent() override;

    TAlignedChildren aligned_;
    TASToolbar* buttonBar_;
    int barColumnWidth_ = kButtonBarWidth;
};

} // namespace tavelon::kestrel
