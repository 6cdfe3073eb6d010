/*
 * Shows one producer's views in a drop-down list and passes the user's choice to the ViewManager.
 * Control runs in a circle: a pick calls setCurrentView(), the manager applies the view and emits
 * activeViewChanged, and the handler here selects the name in the list. Both signal handlers do
 * nothing without a manager or a bound producer.
 */
#include "ui/grids/view_combo.h"

#include "ui/grids/view_manager.h"

namespace tavelon::ui {

ViewCombo::ViewCombo(wxWindow* parent)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 wxCB_READONLY | wxCB_DROPDOWN)
    , manager_(ViewManager::get()) {
    if (manager_) {
        manager_->viewsUpdated.connect(this, &ViewCombo::viewManagerViewsUpdated);
        manager_->activeViewChanged.connect(this, &ViewCombo::viewManagerActiveViewChanged);
        // A combo that outlives the manager must not reach it again.
        manager_->destroyed.connect(this, &ViewCombo::managerDestroyed);
    }
    Bind(wxEVT_COMBOBOX, &ViewCombo::onSelect, this, GetId());
    // Room for the longest name the save dialog takes, whatever the list holds now.
    SetMinSize(wxSize(GetSizeFromTextSize(GetCharWidth() * ViewManager::kNameLength).x, -1));
}

// A manager that is still there must forget this combo, or its next signal would call a destroyed
// window.
ViewCombo::~ViewCombo() {
    if (manager_) {
        manager_->viewsUpdated.disconnect(this, &ViewCombo::viewManagerViewsUpdated);
        manager_->activeViewChanged.disconnect(this, &ViewCombo::viewManagerActiveViewChanged);
        manager_->destroyed.disconnect(this, &ViewCombo::managerDestroyed);
    }
}

void ViewCombo::managerDestroyed() {
    manager_ = nullptr;
}

// The list is filled first, since the view to apply is its first entry. With an empty list no view
// is applied.
void ViewCombo::setSqlProducer(SqlProducer* producer) {
    producer_ = producer;
    viewManagerViewsUpdated(producer);
    if (manager_ && producer_ && GetCount() > 0)
        manager_->setCurrentView(producer_, GetString(0));
}

void ViewCombo::viewManagerViewsUpdated(SqlProducer* producer) {
    if (!manager_ || !producer_ || producer != producer_)
        return;
    const wxArrayString names = manager_->views(producer_);
    // Kept by name and not by index, because views added or removed may shift the positions.
    // SetSelection() sends no wxEVT_COMBOBOX, so restoring the name does not apply the view again.
    const wxString selected =
        GetSelection() == wxNOT_FOUND ? wxString() : GetString(GetSelection());
    Clear();
    if (!names.empty())
        Append(names);
    const int again = selected.empty() ? wxNOT_FOUND : FindString(selected, true);
    if (again != wxNOT_FOUND)
        SetSelection(again);
}

void ViewCombo::viewManagerActiveViewChanged(SqlProducer* producer) {
    if (!manager_ || !producer_ || producer != producer_)
        return;
    // A name the list lacks (none, a hidden view) leaves the selection as it was.
    const int index = FindString(manager_->currentView(producer_), true);
    if (index != wxNOT_FOUND)
        SetSelection(index);
}

// The list comes first: the active view can only be selected once its name is in it.
void ViewCombo::refresh() {
    viewManagerViewsUpdated(producer_);
    viewManagerActiveViewChanged(producer_);
}

void ViewCombo::onSelect(wxCommandEvent&) {
    if (manager_ && producer_ && GetSelection() != wxNOT_FOUND)
        manager_->setCurrentView(producer_, GetString(GetSelection()));
}

} // namespace tavelon::ui
