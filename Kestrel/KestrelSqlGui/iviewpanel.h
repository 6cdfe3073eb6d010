#pragma once

// The strip at the bottom of a record window: the label "Widok:", the view list and two small
// buttons that save the grid's state as a named view and delete the current view.

#include "Kestrel/KestrelSqlGui/iviewcombo.h"

#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <cstdint>

namespace tavelon::kestrel {

enum IViewPanelFunc : std::uint8_t { vfSaving = 1, vfDeleting = 2 };
using IViewPanelFuncs = std::uint8_t;

class IViewPanel : public wxPanel, public TObject {
public:
    explicit IViewPanel(wxWindow* parent);
    ~IViewPanel() override;

    IViewPanelFuncs Functions() const { return functions_; }
    void SetFunctions(IViewPanelFuncs functions);
    IViewCombo* viewCombo() const { return combo_; }
    void refresh() { combo_->refresh(); }

    // Handler of the access manager's accessChanged.
    void applyAccess();
    void saveButtonClick();
    void delButtonClick();

    wxStaticText* label() const { return label_; }
    wxBitmapButton* saveButton() const { return save_; }
    wxBitmapButton* deleteButton() const { return delete_; }

    // Places the children for the strip's size (viewPanelLayout).
    void AlignControls();

private:
    IViewPanelFuncs functions_ = 0;
    wxStaticText* label_;
    IViewCombo* combo_;
    wxBitmapButton* save_;
    wxBitmapButton* delete_;
    bool accessConnected_ = false;
    // The window whose keys reach the save button (Ctrl+S), unbound when the strip goes.
    wxWindow* keysWindow_ = nullptr;
    void onWindowKey(wxKeyEvent& event);
};

} // namespace tavelon::kestrel
