/*
 * Runs the filter dialog as one modal round: execute builds a panel per filterable column, shows
 * them, applies the button's result to the producer and destroys the panels. The panel windows
 * belong to the scrolled area, while panels_ only points to them, so both are emptied together.
 * During the round a changed list panel calls back to rebuild the lists that depend on it. OK
 * closes the dialog only after the dates and then the numbers pass their checks; writing happens
 * afterwards in execute, so the columns' filters stay untouched while the dialog is open.
 */
#include "ui/grids/filter_dialog.h"

#include "platform/wx/date_picker.h"
#include "ui/grids/filter.h"
#include "ui/grids/filter_units.h"
#include "ui/grids/sql_producer.h"
#include "ui/widgets/button.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/log.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include <algorithm>
#include <string>
#include <utility>

namespace tavelon::ui {

namespace {

constexpr int kButtonHeight = 50;
constexpr int kBorder = 5;

// Copies the pointers as the rules' read-only interface and keeps column order, so the first
// refused panel is also the first one on screen.
std::vector<const FilterPanel*> readings(const std::vector<FilterUnit*>& panels) {
    return {panels.begin(), panels.end()};
}

// A field of the panel whose ticked text is refused: the lower one when it is, else the upper.
RestrictedTextCtrl* refusedField(const FilterPanel& panel) {
    const auto* range = dynamic_cast<const FilterRangeUnit*>(&panel);
    if (!range)
        return nullptr;
    // The upper field is returned without a test of its own. That holds because the caller passes
    // a panel firstRefusedPanel has picked, where at least one ticked text is refused.
    if (range->fromChecked() && range->fromField()->refused())
        return range->fromField();
    return range->toField();
}

// A date or time panel filled from the filter: each box as its flag, and a ticked bound's
// control showing the bound.
template <class Panel>
Panel* withDates(Panel* panel, const UnitDefFilterSettings& settings) {
    panel->setFromChecked(settings.fromChecked());
    if (settings.fromChecked())
        panel->setDateFrom(settings.dateFrom());
    panel->setToChecked(settings.toChecked());
    if (settings.toChecked())
        panel->setDateTo(settings.dateTo());
    return panel;
}

} // namespace

// The grid starts with four columns, which is what the initial client width holds (715 / 170 = 4);
// onSize sets the number from then on.
FilterDialog::FilterDialog(wxWindow* parent, wxWindowID id)
    : DialogBase(parent, id, wxGetTranslation("Filters"), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN |
                     wxMAXIMIZE_BOX | wxSUNKEN_BORDER)
    , scrolled_(new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxHSCROLL | wxVSCROLL | wxCLIP_CHILDREN))
    , grid_(new wxFlexGridSizer(4, 0, 0)) {
    // A scrolled window does not scroll until it has a rate; one step here is 10 pixels.
    scrolled_->SetScrollRate(10, 10);
    scrolled_->SetSizer(grid_);

    auto* buttons = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxRAISED_BORDER | wxTAB_TRAVERSAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        const char* caption;
        const char* picture;
    } kinds[] = {
        {wxID_OK, "&OK", "ok_16.png"},
        {wxID_CLEAR, "C&lear", "del_16.png"},
        {wxID_CANCEL, "&Cancel", "cancel_16.png"},
    };
    for (const auto& kind : kinds) {
        auto* button =
            new Button(buttons, kind.id, wxGetTranslation(kind.caption), loadPicture(kind.picture));
        // The -1 leaves the width to the button's default; the equal proportions below then share
        // the row's width among the three.
        button->SetMinSize(wxSize(-1, kButtonHeight));
        button->SetSize(wxSize(-1, kButtonHeight));
        row->Add(button, 1, wxEXPAND | wxALL, kBorder);
    }
    buttons->SetSizer(row);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // The panel area has proportion 1 and takes all extra height, while the button row keeps its
    // own.
    column->Add(scrolled_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kBorder);
    column->Add(buttons, 0, wxEXPAND | wxALL, kBorder);
    SetSizer(column);

    Bind(wxEVT_SIZE, &FilterDialog::onSize, this);
    // The buttons sit on an inner panel, but command events travel up to the dialog, so binding
    // here catches them. Cancel has no handler of its own and is left to the dialog's standard
    // handling.
    Bind(wxEVT_BUTTON, &FilterDialog::onOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &FilterDialog::onAbort, this, wxID_CLEAR);
}

FilterDialog::~FilterDialog() = default;

bool FilterDialog::execute() {
    if (!producer_)
        return false;
    panels_.clear();
    // createFilterPanel registers the panel in panels_ itself; this loop only places it. Columns
    // without a panel leave no gap in the grid.
    for (SqlUnitDef& unit : producer_->units())
        if (FilterUnit* panel = createFilterPanel(scrolled_, kPanelWidth, kPanelHeight, unit))
            grid_->Add(panel, 0, wxFIXED_MINSIZE);
    // Recomputes the scrollable size from the sizer, now that the panels are in it.
    scrolled_->FitInside();
    scrolled_->Layout();
    SetClientSize(kClientWidth, kClientHeight);

    const int result = ShowModal();
    // Clear ignores whatever the panels hold. Any result other than Clear and Cancel is applied as
    // OK.
    if (result == wxID_CLEAR)
        clearFilters(*producer_);
    else if (result != wxID_CANCEL)
        writeFilterPanels(*producer_, readings(panels_));

    // Must follow the writing, which still reads the panels. Destroyed windows leave their sizer,
    // so the next run starts with an empty grid, and clearing panels_ drops pointers that would
    // otherwise dangle.
    scrolled_->DestroyChildren();
    panels_.clear();
    return result != wxID_CANCEL;
}

// Needs a producer set beforehand, since a list panel's items are read from it. The panel belongs
// to the parent window, not to the caller.
FilterUnit* FilterDialog::createFilterPanel(wxWindow* parent, int width, int height,
                                            SqlUnitDef& unit) {
    const UnitDefFilterSettings& settings = *unit.filterSettings();
    FilterUnit* made = nullptr;
    switch (filterPanelKind(unit)) {
    case FilterPanelKind::List: {
        auto* panel = new FilterListUnit(parent, width, height);
        panel->setTranslate(true);
        const FilterListItems items = filterListItems(*producer_, unit);
        panel->replaceItems(items);
        // The positions are indexes into the items just handed to the panel, so both calls have to
        // use the same list.
        panel->selectPositions(selectedItemPositions(items, settings.listSelected()));
        // Connected only after the list is filled and selected, so setting the panel up cannot
        // start a rebuild while later panels are still missing.
        panel->valueChanged.connect(this, &FilterDialog::listPanelValueChanged);
        made = panel;
        break;
    }
    case FilterPanelKind::String: {
        auto* panel = new FilterStringUnit(parent, width, height);
        panel->setMasks(settings.listSelected());
        made = panel;
        break;
    }
    case FilterPanelKind::Date:
        made = withDates(new FilterDateUnit(parent, width, height), settings);
        break;
    case FilterPanelKind::Time:
        made = withDates(new FilterTimeUnit(parent, width, height), settings);
        break;
    case FilterPanelKind::Range: {
        auto* panel = new FilterRangeUnit(parent, width, height);
        panel->setRestrictions(unit.numberRestrictions());
        panel->setFromChecked(settings.fromChecked());
        if (settings.fromChecked())
            panel->setRangeFrom(settings.rangeFrom());
        panel->setToChecked(settings.toChecked());
        if (settings.toChecked())
            panel->setRangeTo(settings.rangeTo());
        made = panel;
        break;
    }
    // Returns before the registration below, so panels_ never holds null.
    case FilterPanelKind::None:
        return nullptr;
    }
    // This id is how the rules find the column again, both when dependent lists are rebuilt and
    // when OK writes the filters.
    made->setId(unit.displayName());
    panels_.push_back(made);
    return made;
}

// The changed panel serves as the master; the stored filters are not touched here.
void FilterDialog::listPanelValueChanged(FilterUnit* panel) {
    if (!producer_ || !panel)
        return;
    rebuildDependentLists(*producer_, *panel, {panels_.begin(), panels_.end()});
}

// Writes one panel directly, without the checks that onOk makes first.
void FilterDialog::setFilterFromFilterPanel(const FilterUnit& panel, SqlUnitDef& unit) {
    writeFilterPanel(panel, *unit.filterSettings());
}

void FilterDialog::onSize(wxSizeEvent&) {
    const int width = GetClientSize().x;
    // Whole panels only: a width of 500 gives 2 columns. A width of 120 divides to 0, and the
    // minimum of 1 keeps a column to lay out. The count is set before FitInside because the
    // scrollable size depends on it.
    grid_->SetCols(std::max(1, width / kPanelWidth));
    scrolled_->SetSize(width, scrolled_->GetSize().y);
    scrolled_->FitInside();
    scrolled_->Layout();
    Layout();
    Refresh();
}

// A number that breaks its field's restrictions (a pasted "12abc") keeps the dialog open and
// writes nothing, as the field itself would have refused it.
void FilterDialog::onOk(wxCommandEvent&) {
    // EndModal is valid only while the dialog runs modally.
    if (!IsModal())
        return;
    // A ticked date bound whose text names no date is refused with the reason, never read as
    // the date the picker showed before.
    for (FilterUnit* panel : panels_) {
        const auto* dates = dynamic_cast<const FilterDateUnit*>(panel);
        if (!dates)
            continue;
        // The lower bound is looked at before the upper, and the first refusal ends the check, so
        // the user gets one message at a time with the focus on the field it names.
        for (const auto& [ticked, field] : {std::pair{dates->fromChecked(), dates->fromPicker()},
                                            std::pair{dates->toChecked(), dates->toPicker()}}) {
            const std::string reason = platform::datePickerRefusal(*field);
            // An empty reason means the picker accepts its text; a reason on an unticked bound is
            // ignored.
            if (!ticked || reason.empty())
                continue;
            wxLogError(wxGetTranslation("The date %s in the field %s %s."),
                       static_cast<const platform::DatePicker*>(field)->text(),
                       wxGetTranslation(panel->unitId()), wxString::FromUTF8(reason));
            field->SetFocus();
            return;
        }
    }
    if (producer_) {
        // The result points to a panel, not into the temporary list, so it stays valid after this
        // call.
        if (const FilterPanel* refused = firstRefusedPanel(*producer_, readings(panels_))) {
            wxLogError("%s", wxGetTranslation("Entered value is incorrect."));
            if (RestrictedTextCtrl* field = refusedField(*refused))
                field->SetFocus();
            return;
        }
    }
    // Makes ShowModal in execute return, which is where the panels are then written.
    EndModal(wxID_OK);
}

// Skips the checks of onOk, so Clear works even while a field holds a refused number or date.
void FilterDialog::onAbort(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_CLEAR);
}

} // namespace tavelon::ui
