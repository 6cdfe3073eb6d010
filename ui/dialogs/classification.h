#pragma once

// The classification of fixed assets read from the classification file: its tree of groups,
// subgroups and kinds, what the picker shows for a symbol, the search over it, and the rate
// texts read and written without the machine's locale.

#include <wx/string.h>

#include <map>
#include <optional>
#include <vector>

namespace tavelon::ui {

// One item of the tree: a "group" element whose id has one, two or three characters.
struct ClassificationItem {
    wxString id;
    // The id, one blank and the text of the first description.
    wxString label;
    // Index of the parent item, -1 at the top.
    int parent = -1;
};

// What the picker shows for one symbol: every description line of every group with that id
// (a later group's lines replace an earlier one's), each ended by a line feed, and the rate
// texts of all of them in file order.
struct ClassificationEntry {
    wxString description;
    std::vector<wxString> rates;
};

class Classification {
public:
    // Reads the file; false, with "Error loading file \"%s\"." and the path logged, when it is
    // missing, unreadable or not well-formed XML. A failed load leaves the classification empty.
    bool load(const wxString& path);
    bool loaded() const { return loaded_; }

    // The tree items in file order; a parent stands before its children.
    const std::vector<ClassificationItem>& items() const { return items_; }
    ClassificationEntry entry(const wxString& symbol) const;
    // The first item whose label begins with the symbol (case counts); -1 for none or an empty
    // symbol.
    int find(const wxString& symbol) const;

    // The items that match every word of the query, in file order: a word of digits is the
    // start of the symbol, any other word a part of the description, whatever the case and
    // with or without Polish diacritics. An empty query matches every item.
    std::vector<int> search(const wxString& query) const;
    // Which items to show for these matches: the matches and all their ancestors.
    std::vector<bool> shownWithAncestors(const std::vector<int>& matches) const;

private:
    bool loaded_ = false;
    std::vector<ClassificationItem> items_;
    std::map<wxString, ClassificationEntry> entries_;
    // Per item, its label and description folded for the search.
    std::vector<wxString> searchTexts_;
};

// A rate text as a number: "2,5" and "2.5" alike, the whole text (blanks around it aside);
// none for an empty text or one that is not a number.
std::optional<double> parseRate(const wxString& text);
// A rate as shown: a decimal comma and at least one decimal ("2,5", "10,0", "2,25").
wxString formatRate(double rate);
// A rate text of the file as shown: a number with the decimal comma, anything else unchanged.
wxString rateDisplay(const wxString& text);
// The first of the rate texts that reads as the same number, to the hundredth; -1 for none.
int findRate(const std::vector<wxString>& rates, double rate);

// Lower case without Polish diacritics, the same whatever the machine's locale.
wxString foldForSearch(const wxString& text);

} // namespace tavelon::ui
