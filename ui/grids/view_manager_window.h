#pragma once

// The saved views' windows over the view manager: the one-line strip of saved views (a bold
// "View:" label, the view list and two small buttons, Save Current View and Delete Selected
// View, each switched off through the functions mask) and the view list itself, a read-only
// drop-down of one producer's saved views.

#include <wx/combobox.h>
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

class SqlProducer;
class ViewManager;

// A read-only drop-down list of the saved views of one producer. It follows the process-wide
// view manager (which must exist when the combo is made), shows the producer's active view and
// applies the view the user picks. Inert until bound to a producer.
class ViewCombo : public wxComboBox {
public:
    explicit ViewCombo(wxWindow* parent);
    ~ViewCombo() override;

    SqlProducer* sqlProducer() const { return producer_; }
    // Binds the combo (the producer is not owned), fills the list and applies its first view.
    void setSqlProducer(SqlProducer* producer);

    // The manager's signals; those for another producer are ignored.
    void viewManagerViewsUpdated(SqlProducer* producer);
    void viewManagerActiveViewChanged(SqlProducer* producer);
    // Reads the list again and shows the active view.
    void refresh();

    void onSelect(wxCommandEvent& event);

private:
    void managerDestroyed();

    ViewManager* manager_ = nullptr;
    SqlProducer* producer_ = nullptr;
};

} // namespace tavelon::ui
