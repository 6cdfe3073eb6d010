#pragma once

// An editable combo box that only takes texts beginning one of its entries: what the user types
// is completed to the shortest entry it begins (the caret stays where the typing left it), and
// a keystroke that begins none is undone with a beep. Every change of its value is reported
// through valueChanged.

#include "Kestrel/KestrelBase/ilink.h"

#include <wx/combobox.h>

#include <string>
#include <vector>

namespace tavelon::kestrel {

class TRestrictedComboBox : public wxComboBox {
public:
    explicit TRestrictedComboBox(wxWindow* parent, wxWindowID id = wxID_ANY);

    std::vector<std::string> Items() const;
    // The entries become these; the text and the selection are left to the caller, and nothing
    // is reported.
    void SetItems(const std::vector<std::string>& items);

    // The index of the entry equal to the text, letter case ignored; -1 when none is.
    virtual int ItemIndex() const;
    // Selects the entry; a negative index also empties the text. Reports valueChanged, also
    // when nothing changed.
    virtual void SetItemIndex(int index);

    std::string text() const;
    // Puts a text in as it is, in the list or not (a value the field opens with), and reports
    // valueChanged.
    void SetText(const std::string& text);

    signal valueChanged;

private:
    void onChar(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    // Puts a text and a caret in without a change event.
    void putText(const std::string& text, long selectionStart, long selectionLength);
    void emitValueChanged();

    std::vector<std::string> items_;
    std::string savedText_;
    long savedStart_ = 0;
    long savedLength_ = 0;
    bool typed_ = false;
    // Set while the box changes its own text.
    bool quiet_ = false;
};

} // namespace tavelon::kestrel
