#pragma once

// The picker of a fixed asset's classification symbol and depreciation rate, over the
// classification file.

#include "platform/wx/dialog_base.h"
#include "ui/dialogs/classification.h"

#include <wx/treebase.h>

#include <vector>

class wxListBox;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace tavelon::ui {

class Button;

// The classification file beside the program.
wxString classificationPath();

class GusDialog : public platform::DialogBase {
public:
    // Loads the classification and selects the first item that begins with the symbol, then
    // the given rate (0: the item's first rate). A file that cannot be loaded leaves the tree
    // empty, with the reason logged.
    GusDialog(wxWindow* parent, const wxString& symbol, double rate,
              const wxString& path = classificationPath());
    ~GusDialog() override;

    // After OK, three characters.
    wxString symbol() const;
    // The chosen rate; 0 when the field holds no number.
    double rate() const;

    // Fills the description, the rates and the rate field for the symbol.
    void showGroup(const wxString& symbol);

private:
    void treeSelectionChanged(wxTreeEvent& event);
    void treeKeyDown(wxTreeEvent& event);
    void rateSelected(wxCommandEvent& event);
    void searchChanged(wxCommandEvent& event);
    // Shows the items the search matches with their ancestors (all for an empty search) and
    // selects the given item, else the first match.
    void fillTree(int select);

    Classification classification_;
    std::vector<wxTreeItemId> treeItems_;
    // The rate texts of the file behind the entries of the rate list.
    std::vector<wxString> rateTexts_;
    wxTextCtrl* search_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxListBox* rates_ = nullptr;
    wxTextCtrl* rateField_ = nullptr;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    wxTextCtrl* symbolField_ = nullptr;
};

} // namespace tavelon::ui
