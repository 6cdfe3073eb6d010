#pragma once

// The entries of a list row without the control: each entry shows a label and carries a value,
// and a map gives the label of every value seen.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

namespace tavelon::ui {

class ListChoice {
public:
    struct Entry {
        wxString label;
        wxString value;
    };
    // The text shown for a label (the translation catalogue in the row).
    using Translate = std::function<wxString(const wxString&)>;

    // Replaces entries and map: per value in order, the label of the same index, or the value
    // itself when there are no labels (a missing label counts as ""), translated; a repeated
    // value keeps its last label in the map.
    void fill(const wxArrayString& values, const wxArrayString& labels, const Translate& translate);

    const std::vector<Entry>& entries() const { return entries_; }
    wxArrayString labels() const;

    // The entry to select for a value put into the row: the first entry showing the value's
    // label; a value the map does not know enters it with an empty label. -1 when no entry
    // shows the label.
    int entryFor(const wxString& value);
    bool knows(const wxString& value) const { return labelOf_.count(value) != 0; }

private:
    std::vector<Entry> entries_;
    std::map<wxString, wxString> labelOf_;
};

} // namespace tavelon::ui
