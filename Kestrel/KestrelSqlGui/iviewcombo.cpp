/*
 * Shows the views the manager lists for one table and passes the user's pick back to it. Naming a
 * table fills the list and loads its first entry. The selection is not set by that load directly:
 * it follows when the manager signals the change and the handler looks up the current view's name.
 * Signals about other tables are ignored, as are those arriving before a table is named.
 */
#include "Kestrel/KestrelSqlGui/iviewcombo.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"

namespace tavelon::kestrel {

namespace {

IViewManager& manager() {
    IViewManager* found = ViewManager.target();
    KESTREL_ASSERT(found != nullptr);
    return *found;
}

} // namespace

IViewCombo::IViewCombo(wxWindow* parent)
    : wxChoice(parent, wxID_ANY) {
    // Without a manager nothing is connected, and connected_ stays false so that the destructor
    // disconnects only what was connected here.
    if (IViewManager* views = ViewManager.target()) {
        views->AfterUpdateViews.connect(this, &IViewCombo::viewManagerViewsUpdated);
        views->AfterChangeView.connect(this, &IViewCombo::viewManagerActiveViewChanged);
        connected_ = true;
    }
    Bind(wxEVT_CHOICE, &IViewCombo::onChoice, this);
}

IViewCombo::~IViewCombo() {
    KESTREL_LOG("IViewCombo::~IViewCombo()");
    if (IViewManager* views = ViewManager.target(); views && connected_) {
        views->AfterUpdateViews.disconnect(this, &IViewCombo::viewManagerViewsUpdated);
        views->AfterChangeView.disconnect(this, &IViewCombo::viewManagerActiveViewChanged);
    }
}

void IViewCombo::setTableName(const std::string& table) {
    KESTREL_ASSERT(table != "");
    table_ = table;
    viewManagerViewsUpdated(table);
    if (GetCount() > 0)
        manager().loadView(table_, GetString(0).utf8_string());
}

void IViewCombo::viewManagerViewsUpdated(std::string table) {
    if (table != table_ || table_.empty())
        return;
    const std::unique_ptr<TStringList> views = manager().views(table_);
    Clear();
    for (int i = 0; i < views->Count(); ++i)
        Append(wxString::FromUTF8((*views)[i]));
}

void IViewCombo::viewManagerActiveViewChanged(std::string table) {
    if (table != table_ || table_.empty())
        return;
    const std::string current = manager().currentView(table_);
    // Cleared first, so a current name that is not in the list, such as the empty one after a
    // hidden view, leaves nothing selected.
    SetSelection(wxNOT_FOUND);
    for (unsigned i = 0; i < GetCount(); ++i)
        if (GetString(i).utf8_string() == current) {
            SetSelection(static_cast<int>(i));
            break;
        }
}

void IViewCombo::refresh() {
    viewManagerViewsUpdated(table_);
    viewManagerActiveViewChanged(table_);
}

void IViewCombo::onChoice(wxCommandEvent& event) {
    if (event.GetSelection() == wxNOT_FOUND)
        return;
    manager().loadView(table_,
                       GetString(static_cast<unsigned>(event.GetSelection())).utf8_string());
}

} // namespace tavelon::kestrel
