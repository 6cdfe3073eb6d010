#pragma once

// The one-line strip of saved views: a bold "View:" label, the view list and two small
// buttons, Save Current View and Delete Selected View, each switched off through the functions
// mask.

#include <wx/panel.h>

namespace tavelon::ui {

class Button;
class ViewCombo;

class ViewPanel : public wxPanel {
public:
    enum Function : unsigned {
        vfSaving = 1,
        vfDeleting = 2,
    };
    enum { saveButtonId = 100, deleteButtonId = 101 };

    explicit ViewPanel(wxWindow* parent);
    ~ViewPanel() override;

    ViewCombo* viewCombo() const { return combo_; }
    Button* saveButton() const { return save_; }
    Button* deleteButton() const { return delete_; }

    unsigned functions() const { return functions_; }
    // Enables the save button exactly when vfSaving is set, the delete button when vfDeleting.
    void setFunctions(unsigned mask);
    // The list read again and the active view shown.
    void refresh();

    // Asks a name (existing ones offered) and saves the view under it.
    void saveButtonClick(wxCommandEvent& event);
    // Asks, then deletes the active view.
    void delButtonClick(wxCommandEvent& event);

private:
    ViewCombo* combo_ = nullptr;
    Button* save_ = nullptr;
    Button* delete_ = nullptr;
    unsigned functions_ = vfSaving | vfDeleting;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
