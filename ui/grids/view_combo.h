#pragma once

// A read-only drop-down list of the saved views of one producer. It follows the process-wide
// view manager (which must exist when the combo is made), shows the producer's active view and
// applies the view the user picks. Inert until bound to a producer.

#include <wx/combobox.h>

namespace tavelon::ui {

class SqlProducer;
class ViewManager;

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
