/*
 * Keeps the entries in display order next to a map from value to label. Selection goes from a
 * value to its label and on to the first entry with that label, so entries sharing a label are not
 * told apart.
 */
#include "ui/widgets/list_choice.h"

namespace tavelon::ui {

void ListChoice::fill(const wxArrayString& values, const wxArrayString& labels,
                      const Translate& translate) {
    entries_.clear();
    labelOf_.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        wxString label = labels.empty() ? values[i] : (i < labels.size() ? labels[i] : wxString());
        if (translate)
            label = translate(label);
        // Values a, a with labels X, Y leave a mapped to Y, so entryFor(a) gives 1.
        labelOf_[values[i]] = label;
        entries_.push_back({label, values[i]});
    }
}

wxArrayString ListChoice::labels() const {
    wxArrayString shown;
    for (const Entry& entry : entries_)
        shown.push_back(entry.label);
    return shown;
}

int ListChoice::entryFor(const wxString& value) {
    const wxString& label = labelOf_[value];
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].label == label)
            return static_cast<int>(i);
    return -1;
}

} // namespace tavelon::ui
