/*
 * Stands in for a filter panel: a test writes the public fields, the filter rules read them
 * through the FilterPanel overrides, and a rebuild ends in replaceItems(). What is shown as chosen
 * and what the list holds are kept apart, since values() returns shownValues while allValues() is
 * derived from items. The two helpers at the end convert string arrays from and to UTF-8, so that
 * expectations can be plain literals.
 */
#pragma once

// A filter panel without a window: what the rules read of a panel, set by the test, and the
// items a rebuild gives it.

#include "ui/grids/filter.h"

#include <string>
#include <vector>

namespace tavelon::test {

struct FakeFilterPanel : ui::FilterPanel {
    FakeFilterPanel(ui::FilterPanelKind panelKind, const char* id)
        : panelKind(panelKind)
        , id(wxString::FromUTF8(id)) {}

    ui::FilterPanelKind kind() const override { return panelKind; }
    wxString unitId() const override { return id; }
    wxArrayString values() const override { return shownValues; }
    bool fromChecked() const override { return from; }
    bool toChecked() const override { return to; }
    wxDateTime dateFrom() const override { return fromDate; }
    wxDateTime dateTo() const override { return toDate; }
    // The bounds stay text and are not parsed here, so a test can also supply something that is no
    // number.
    wxString fromText() const override { return wxString::FromUTF8(fromNumber); }
    wxString toText() const override { return wxString::FromUTF8(toNumber); }
    wxArrayString allValues() const override {
        wxArrayString all;
        for (const ui::FilterListItem& item : items)
            all.Add(item.value);
        return all;
    }
    // A rebuild also drops the chosen values, so values() is empty until the test sets shownValues
    // again. The counter reveals a rebuild even when the new items equal the old.
    void replaceItems(const ui::FilterListItems& replaced) override {
        items = replaced;
        shownValues.Clear();
        ++rebuilds;
    }

    std::vector<std::string> labels() const {
        std::vector<std::string> shown;
        for (const ui::FilterListItem& item : items)
            shown.push_back(item.label.utf8_string());
        return shown;
    }

    ui::FilterPanelKind panelKind;
    wxString id;
    wxArrayString shownValues;
    bool from = false;
    bool to = false;
    wxDateTime fromDate;
    wxDateTime toDate;
    std::string fromNumber;
    std::string toNumber;
    ui::FilterListItems items;
    int rebuilds = 0;
};

inline std::vector<std::string> utf8Strings(const wxArrayString& array) {
    std::vector<std::string> result;
    for (const wxString& text : array)
        result.push_back(text.utf8_string());
    return result;
}

inline wxArrayString strings(std::initializer_list<const char*> texts) {
    wxArrayString array;
    for (const char* text : texts)
        array.Add(wxString::FromUTF8(text));
    return array;
}

} // namespace tavelon::test
