/*
 * Shows the saved views of one producer as a strip with a drop-down, a save button and a delete
 * button, and keeps the drop-down in step with the view manager. A pick or a button click becomes
 * a call on the manager. Its signals then come back to the combo, which reads the list again or
 * moves its selection. The button handlers take the producer from the combo, so they do nothing
 * until setSqlProducer has bound one. The panel asks for the manager at each click, while the
 * combo keeps the pointer it got when made and drops it on the destroyed signal.
 */
#include "ui/grids/view_manager_window.h"

#include "platform/prompter.h"
#include "platform/wx/picture_key.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/view_manager.h"
#include "ui/widgets/bold_static_text.h"
#include "ui/widgets/button.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/select_item_dialog.h"
#include "ui/windows/picture_file.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tavelon::ui {

// The ids here must be the ones the constructor gives the two buttons; a button's click reaches
// the panel because command events travel up to the parent window.
wxBEGIN_EVENT_TABLE(ViewPanel, wxPanel)
    EVT_BUTTON(ViewPanel::saveButtonId, ViewPanel::saveButtonClick)
        EVT_BUTTON(ViewPanel::deleteButtonId, ViewPanel::delButtonClick) wxEND_EVENT_TABLE()

            ViewPanel::ViewPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    box->Add(new BoldStaticText(this, _("View:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    combo_ = new ViewCombo(this);
    box->Add(combo_, 0, wxALIGN_CENTER_VERTICAL);
    save_ = new Button(this, saveButtonId, wxString(), loadPicture("export_16.png"),
                       Button::Alignment::PictureLeft);
    // The button is made with an empty label, so its wording is handed over here together with
    // Ctrl+S.
    platform::givePictureKey(*save_, _("Save Current View"), {'S', wxMOD_CONTROL});
    box->Add(save_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    delete_ = new Button(this, deleteButtonId, wxString(), loadPicture("trash_16.png"),
                         Button::Alignment::PictureLeft);
    platform::givePictureKey(*delete_, _("Delete Selected View"), {'D', wxMOD_CONTROL});
    box->Add(delete_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    // No fixed minimum: the owner's sizer asks the strip for its size each time, so that a
    // face measured again once shown still fits.
    SetSizer(box);
    Fit();
    // Has to come after both buttons are made, since it enables them through save_ and delete_.
    setFunctions(vfSaving | vfDeleting);
}

// Nothing to free here: the combo and the buttons are child windows, which wxWidgets destroys with
// the panel.
ViewPanel::~ViewPanel() = default;

// The mask is kept whole and returned by functions(), but just two bits act: a mask of 1 enables
// saving and greys out deleting.
void ViewPanel::setFunctions(unsigned mask) {
    functions_ = mask;
    save_->Enable((mask & vfSaving) != 0);
    delete_->Enable((mask & vfDeleting) != 0);
}

void ViewPanel::refresh() {
    combo_->refresh();
}

void ViewPanel::saveButtonClick(wxCommandEvent&) {
    ViewManager* manager = ViewManager::get();
    SqlProducer* producer = combo_->sqlProducer();
    // The manager is null once destroyGlobal() has run, and the producer is null until the combo
    // is bound.
    if (!manager || !producer)
        return;
    SelectItemDialog dialog(this);
    dialog.SetTitle(_("Save View As"));
    dialog.setPrompt(_("View name:"));
    dialog.setItems(manager->views(producer));
    StringRestrictions restrictions;
    restrictions.setMaxLength(ViewManager::kNameLength);
    dialog.setRestrictions(restrictions);
    // Ahead of the dialog's own OK: a name that cannot be a listed view keeps it open.
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent& event) {
            const wxString problem = manager->saveNameProblem(producer, dialog.entry()->GetValue());
            if (problem.empty()) {
                // Skip() passes the click on to the dialog's own handling of OK. Without it the
                // event ends here, so after the warning the user can correct the name.
                event.Skip();
                return;
            }
            platform::Prompter::current().message(platform::MessageKind::Warning, std::string(),
                                                  toUtf8(problem));
        },
        wxID_OK);
    // The list is not refreshed here: saving a visible view emits viewsUpdated, which the combo
    // follows. The handler above captures locals by reference, which holds because the dialog is
    // modal and ends with this function.
    if (dialog.ShowModal() == wxID_OK)
        manager->saveView(producer, dialog.selectedItem());
}

void ViewPanel::delButtonClick(wxCommandEvent&) {
    ViewManager* manager = ViewManager::get();
    SqlProducer* producer = combo_->sqlProducer();
    if (!manager || !producer)
        return;
    // Names the manager's active view, the one removeCurrentView deletes, rather than the text
    // selected in the combo.
    const wxString question = wxString::Format(
        _("View \"%s \" is going to be removed. Are you sure?"), manager->currentView(producer));
    const platform::Answer answer = platform::Prompter::current().question(
        platform::MessageKind::Question, std::string(), toUtf8(question),
        platform::ButtonYes | platform::ButtonNo, platform::Answer::No);
    // Any answer other than Yes keeps the view.
    if (answer == platform::Answer::Yes)
        manager->removeCurrentView(producer);
}

ViewCombo::ViewCombo(wxWindow* parent)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 wxCB_READONLY | wxCB_DROPDOWN)
    , manager_(ViewManager::get()) {
    // The manager is looked up once, above; a combo made without one stays without signals and its
    // methods do nothing.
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

// The signals hold this combo's address, so a living manager must forget it before the combo goes.
ViewCombo::~ViewCombo() {
    if (manager_) {
        manager_->viewsUpdated.disconnect(this, &ViewCombo::viewManagerViewsUpdated);
        manager_->activeViewChanged.disconnect(this, &ViewCombo::viewManagerActiveViewChanged);
        manager_->destroyed.disconnect(this, &ViewCombo::managerDestroyed);
    }
}

// Every later use tests manager_, the destructor's disconnects included.
void ViewCombo::managerDestroyed() {
    manager_ = nullptr;
}

void ViewCombo::setSqlProducer(SqlProducer* producer) {
    producer_ = producer;
    // producer_ is set first because the handler ignores any producer but the bound one. The list
    // is then filled before its first entry is read and applied.
    viewManagerViewsUpdated(producer);
    if (manager_ && producer_ && GetCount() > 0)
        manager_->setCurrentView(producer_, GetString(0));
}

void ViewCombo::viewManagerViewsUpdated(SqlProducer* producer) {
    if (!manager_ || !producer_ || producer != producer_)
        return;
    const wxArrayString names = manager_->views(producer_);
    // The selection is remembered by name, since Clear() drops it and positions may shift:
    // "Weekly" at 0 is selected again at 1 when "Daily" now comes first.
    const wxString selected =
        GetSelection() == wxNOT_FOUND ? wxString() : GetString(GetSelection());
    Clear();
    if (!names.empty())
        Append(names);
    // The match is case-sensitive, so "Stock" does not select "stock".
    const int again = selected.empty() ? wxNOT_FOUND : FindString(selected, true);
    if (again != wxNOT_FOUND)
        SetSelection(again);
}

// SetSelection sends no wxEVT_COMBOBOX, so showing the active view does not call onSelect and
// apply it again.
void ViewCombo::viewManagerActiveViewChanged(SqlProducer* producer) {
    if (!manager_ || !producer_ || producer != producer_)
        return;
    // A name the list lacks (none, a hidden view) leaves the selection as it was.
    const int index = FindString(manager_->currentView(producer_), true);
    if (index != wxNOT_FOUND)
        SetSelection(index);
}

// The list comes first, so that the active view's name can be found in it.
void ViewCombo::refresh() {
    viewManagerViewsUpdated(producer_);
    viewManagerActiveViewChanged(producer_);
}

void ViewCombo::onSelect(wxCommandEvent&) {
    if (manager_ && producer_ && GetSelection() != wxNOT_FOUND)
        manager_->setCurrentView(producer_, GetString(GetSelection()));
}

} // namespace tavelon::ui
