#pragma once

// The saved views of one table in a drop-down list that follows the view manager (through the
// link ViewManager) and loads the view the user picks.

#include "Kestrel/KestrelBase/tobject.h"

#include <wx/choice.h>

#include <string>

namespace tavelon::kestrel {

class IViewCombo : public wxChoice, public TObject {
public:
    explicit IViewCombo(wxWindow* parent);
    ~IViewCombo() override;

    // Fills the list and loads its first view.
    void setTableName(const std::string& table);
    const std::string& tableName() const { return table_; }

    void viewManagerViewsUpdated(std::string table);
    void viewManagerActiveViewChanged(std::string table);
    // Refills the list and selects the current view.
    void refresh();

private:
    void onChoice(wxCommandEvent& event);

    std::string table_;
    bool connected_ = false;
};

} // namespace tavelon::kestrel
