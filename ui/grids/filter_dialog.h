#pragma once

// The filter dialog of a grid view: one filter panel per column of the view's producer in a
// scrolled grid that wraps with the dialog's width. OK writes the panels back into the columns'
// filters, Clear switches every filter off, Cancel changes nothing. The rules are in
// ui/grids/filter.h; the dialog never runs the producer.

#include "platform/wx/dialog_base.h"

#include <vector>

class wxFlexGridSizer;
class wxScrolledWindow;

namespace tavelon::ui {

class FilterUnit;
class SqlProducer;
class SqlUnitDef;

class FilterDialog : public platform::DialogBase {
public:
    static constexpr int kPanelWidth = 170;
    static constexpr int kPanelHeight = 220;
    static constexpr int kClientWidth = 715;
    static constexpr int kClientHeight = 455;

    FilterDialog(wxWindow* parent, wxWindowID id);
    ~FilterDialog() override;

    // The producer whose columns the dialog edits (not owned).
    void setSqlProducer(SqlProducer& producer) { producer_ = &producer; }

    // Makes the panels, shows the dialog modally and applies the result: true after OK or
    // Clear, false after Cancel or without a producer. The panels are gone when it returns.
    bool execute();

    // The panel of one column, filled from its filter and registered; null for a column whose
    // type has no panel.
    FilterUnit* createFilterPanel(wxWindow* parent, int width, int height, SqlUnitDef& unit);
    // A list panel's choice changed: the lists that depend on its column are rebuilt.
    void listPanelValueChanged(FilterUnit* panel);
    // The panel's state into the column's filter, by the panel's kind.
    static void setFilterFromFilterPanel(const FilterUnit& panel, SqlUnitDef& unit);

    // The panels of the run under way, in column order.
    const std::vector<FilterUnit*>& panels() const { return panels_; }
    wxScrolledWindow* scrolledArea() const { return scrolled_; }
    wxFlexGridSizer* panelGrid() const { return grid_; }

private:
    void onSize(wxSizeEvent& event);
    void onOk(wxCommandEvent& event);
    void onAbort(wxCommandEvent& event);

    SqlProducer* producer_ = nullptr;
    wxScrolledWindow* scrolled_;
    wxFlexGridSizer* grid_;
    std::vector<FilterUnit*> panels_;
};

} // namespace tavelon::ui
