#pragma once

// The filter dialog of a grid view: one filter panel per column of the view's SQL producer,
// filled from the column's filter settings; OK writes the panels back, "&Wyczyść" clears every
// filter, "&Anuluj" forgets the edits. It builds no SQL: the producer does.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "platform/wx/dialog_base.h"

#include <wx/button.h>

namespace tavelon::kestrel {

class ISqlProducer;
class IGridAligner;
class IFilterUnit;
class TSqlUnitDef;

// "Filtry", at least 635 x 455: the panels flowing in rows over a 50 pixels high row of "&OK",
// "&Wyczyść" and "&Anuluj".
class TFilterDialogForm : public platform::DialogBase {
public:
    explicit TFilterDialogForm(wxWindow* owner);

    IGridAligner& panelArea() const { return *panelArea_; }
    wxButton& okButton() const { return *ok_; }
    wxButton& clearButton() const { return *clear_; }
    wxButton& cancelButton() const { return *cancel_; }

    bool Layout() override;
    // Sized to show its panels, within the screen's work area (beyond it they scroll), and
    // centred on the window it was opened from.
    void fitToPanels();

private:
    TAlignedChildren aligned_;
    IGridAligner* panelArea_;
    wxButton* ok_;
    wxButton* clear_;
    wxButton* cancel_;
};

class IFilterDialog : public TASDialog {
public:
    static constexpr int kPanelWidth = 150;
    static constexpr int kPanelHeight = 180;

    explicit IFilterDialog(TComponent* owner);

    ISqlProducer* SqlProducer() const { return producer_; }
    void setSqlProducer(ISqlProducer* producer) { producer_ = producer; }

    // True when the filters were written (OK) or cleared, false when cancelled or without a
    // producer. OK with a number that breaks its restrictions says so and keeps the form open.
    bool Execute();

    // While Execute runs.
    TFilterDialogForm* form() const { return form_; }

    // The panel of one unit, filled from its filter settings; null for a kind without one.
    IFilterUnit* createPanel(wxWindow* container, int width, int height, TSqlUnitDef& unit);
    // A click in a list panel: the lists that depend on it are filled again.
    void listUnitChanged(void* sender);

private:
    ISqlProducer* producer_ = nullptr;
    TFilterDialogForm* form_ = nullptr;
};

} // namespace tavelon::kestrel
