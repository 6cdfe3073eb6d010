/*
 * Lets the user pick a classification symbol and a rate from a searchable tree. The constructor
 * builds the controls, binds the events and only then loads the file and fills the tree. Selecting
 * a tree item drives the rest: treeSelectionChanged writes the symbol, and showGroup refills the
 * description, the rates and the rate field. A change of the search text rebuilds the tree through
 * fillTree, which selects an item again and so takes the same path. The two read-only fields hold
 * the result, which symbol() and rate() read back.
 */
#include "ui/dialogs/classification_dialog.h"
#include "ui/core/wx_utf8.h"

#include "ui/core/file_helpers.h"
#include "ui/widgets/bold_static_text.h"
#include "ui/widgets/button.h"
#include "ui/windows/picture_file.h"

#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace tavelon::ui {

namespace {} // namespace

wxString classificationPath() {
    return resourcePath("resources/gus.xml");
}

GusDialog::GusDialog(wxWindow* parent, const wxString& symbol, double rate, const wxString& path)
    : DialogBase(parent, wxID_ANY, fromUtf8("Klasyfikacja i stawki amortyzacji środków trwałych"),
                 wxPoint(162, 87), wxSize(548, 423), wxDEFAULT_DIALOG_STYLE) {
    const wxBitmap icon = loadPicture("docs_16.png");
    if (icon.IsOk()) {
        wxIcon shown;
        shown.CopyFromBitmap(icon);
        SetIcon(shown);
    }

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->Add(new BoldStaticText(this, "Szukaj:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    search_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "search");
    searchRow->Add(search_, 1, wxALIGN_CENTER_VERTICAL);
    main->Add(searchRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE,
                           wxDefaultValidator, "classification");
    tree_->SetIndent(19);
    tree_->SetWindowStyle(wxTR_HIDE_ROOT);
    // The tree scrolls: it needs not the height of all its groups, which would leave the
    // description and the rates no room at all.
    tree_->SetMinSize(wxSize(-1, 120));
    // The tree and the row with the description share the spare height 3 to 2: of 500 pixels the
    // tree gets 300.
    main->Add(tree_, 3, wxEXPAND | wxALL, 5);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    description_ =
        new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "description");
    description_->SetMinSize(wxSize(-1, 60));
    middle->Add(description_, 5, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* rateColumn = new wxBoxSizer(wxVERTICAL);
    rateColumn->Add(new BoldStaticText(this, "Stawki:"), 0);
    rates_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxLB_SINGLE, wxDefaultValidator, "rates");
    rateColumn->Add(rates_, 1, wxEXPAND);
    middle->Add(rateColumn, 1, wxEXPAND | wxRIGHT, 5);
    main->Add(middle, 2, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ =
        new Button(this, wxID_OK, wxGetTranslation("&OK"), loadPicture("ok_32.png"),
                   Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    ok_->Disable();
    cancel_ =
        new Button(this, wxID_CANCEL, wxGetTranslation("&Cancel"), loadPicture("cancel_32.png"),
                   Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    buttons->Add(ok_, 1, wxALIGN_CENTER_VERTICAL);
    buttons->Add(cancel_, 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(buttons, 1, wxEXPAND);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new BoldStaticText(this, "GUS:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    symbolField_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY, wxDefaultValidator, "symbol");
    fields->Add(symbolField_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    fields->Add(new BoldStaticText(this, "Stawka:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rateField_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY, wxDefaultValidator, "rate");
    fields->Add(rateField_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(fields, 0, wxEXPAND);
    main->Add(bottom, 0, wxEXPAND | wxALL, 5);
    SetSizer(main);
    Layout();

    // Bound before the tree is filled: fillTree relies on the selection event to set the symbol,
    // the rates and the state of OK.
    tree_->Bind(wxEVT_TREE_SEL_CHANGED, &GusDialog::treeSelectionChanged, this);
    tree_->Bind(wxEVT_TREE_KEY_DOWN, &GusDialog::treeKeyDown, this);
    rates_->Bind(wxEVT_LISTBOX, &GusDialog::rateSelected, this);
    search_->Bind(wxEVT_TEXT, &GusDialog::searchChanged, this);

    if (!classification_.load(path))
        return;
    const int found = classification_.find(symbol);
    fillTree(found);
    // fillTree has already chosen the item's first rate, so the given rate must be set after it. A
    // rate that the item does not list still goes into the field, while the list keeps its first
    // entry marked.
    if (found >= 0 && rate != 0) {
        const int entry = findRate(rateTexts_, rate);
        if (entry >= 0)
            rates_->SetSelection(entry);
        // Selecting a list entry from code sends no event, so rateSelected does not run and the
        // field is set here.
        rateField_->SetValue(formatRate(rate));
    }
    // The group is chosen first, before the search above it.
    setInitialFocus(tree_);
}

GusDialog::~GusDialog() = default;

wxString GusDialog::symbol() const {
    return symbolField_->GetValue();
}

double GusDialog::rate() const {
    return parseRate(rateField_->GetValue()).value_or(0.0);
}

// Rebuilds the tree from scratch. treeItems_ runs parallel to the classification's items: index i
// holds the tree item of items()[i], or an invalid id when the search hides it.
void GusDialog::fillTree(int select) {
    const std::vector<int> matches = classification_.search(search_->GetValue());
    const std::vector<bool> shown = classification_.shownWithAncestors(matches);
    // A search of blanks alone counts as none, so it neither unfolds the tree nor picks a first
    // match.
    const bool filtered = !search_->GetValue().Strip(wxString::both).empty();
    tree_->DeleteAllItems();
    treeItems_.assign(classification_.items().size(), wxTreeItemId());
    const wxTreeItemId root = tree_->AddRoot("root");
    const auto& items = classification_.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!shown[i])
            continue;
        // The parent's tree item must exist already, so parents have to come before their children
        // in items(). A negative parent index marks a top-level item, which hangs from the hidden
        // root.
        const wxTreeItemId parent = items[i].parent < 0 ? root : treeItems_[items[i].parent];
        treeItems_[i] = tree_->AppendItem(parent, items[i].label);
    }
    if (select < 0 && !matches.empty() && filtered)
        select = matches.front();
    // Unfolds the branches above each match. This comes before the scrolling below, because
    // unfolding moves the rows.
    if (filtered)
        for (int match : matches)
            tree_->EnsureVisible(treeItems_[match]);
    // SelectItem raises the change event, which fills the fields. With no item to select, or one
    // the search hides, no such event comes, so the other branch clears the fields and disables
    // OK.
    if (select >= 0 && treeItems_[select].IsOk()) {
        tree_->ScrollTo(treeItems_[select]);
        tree_->SelectItem(treeItems_[select]);
    } else {
        symbolField_->Clear();
        showGroup(wxString());
        ok_->Disable();
    }
}

// Clears the controls before the early return, so an empty symbol or an unloaded classification
// leaves them blank. rates_ and rateTexts_ are filled in the same order, which lets rateSelected
// use one index for both.
void GusDialog::showGroup(const wxString& symbol) {
    rateField_->Clear();
    description_->Clear();
    rates_->Clear();
    rateTexts_.clear();
    if (!classification_.loaded() || symbol.empty())
        return;
    const ClassificationEntry entry = classification_.entry(symbol);
    description_->SetValue(entry.description);
    rateTexts_ = entry.rates;
    for (const wxString& text : rateTexts_)
        rates_->Append(rateDisplay(text));
    if (!rateTexts_.empty()) {
        rates_->SetSelection(0);
        rateField_->SetValue(rateDisplay(rateTexts_.front()));
    }
}

void GusDialog::treeSelectionChanged(wxTreeEvent&) {
    const wxTreeItemId selected = tree_->GetSelection();
    if (!selected.IsOk())
        return;
    const wxString label = tree_->GetItemText(selected);
    // The symbol is the label up to its first blank: "491 Computers" gives "491" and enables OK,
    // while "49 Machines" gives "49" and leaves it disabled.
    const int blank = label.Find(' ');
    if (blank == wxNOT_FOUND)
        return;
    const wxString symbol = label.Left(blank);
    symbolField_->SetValue(symbol);
    showGroup(symbol);
    ok_->Enable(symbol.length() == 3);
}

// Enter in the tree acts as OK, but does nothing while OK is disabled. Other keys are passed on so
// that the tree still handles its own navigation.
void GusDialog::treeKeyDown(wxTreeEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        EndModal(wxID_CANCEL);
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (ok_->IsEnabled())
            EndModal(wxID_OK);
    } else {
        event.Skip();
    }
}

void GusDialog::rateSelected(wxCommandEvent&) {
    const int entry = rates_->GetSelection();
    if (entry == wxNOT_FOUND || entry >= static_cast<int>(rateTexts_.size()))
        return;
    rateField_->SetValue(rateDisplay(rateTexts_[entry]));
}

void GusDialog::searchChanged(wxCommandEvent&) {
    // Without a search the whole tree comes back with the symbol chosen before.
    const bool searching = !search_->GetValue().Strip(wxString::both).empty();
    // The symbol is read before fillTree runs, as that call can clear the field. While searching,
    // -1 makes fillTree take the first match.
    fillTree(searching ? -1 : classification_.find(symbolField_->GetValue()));
}

} // namespace tavelon::ui
