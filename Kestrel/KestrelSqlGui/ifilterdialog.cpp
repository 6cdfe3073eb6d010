/*
 * Runs the filter dialog: builds a form with panels for the producer's columns, sizes it to them,
 * and loops until the answer is accepted or dropped. Execute() owns the form on its stack and
 * lends it to the other methods through form_, which listUnitChanged() needs. The panels hold the
 * edits; when a round ends they are read as IFilterPanelReading, and finishFilterDialog() decides
 * whether the outcome is written, cleared, cancelled or refused. A refusal shows the same form
 * again, with the edits still in it.
 */
#include "ifilterdialog.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/filterdialoglogic.h"
#include "Kestrel/KestrelSqlGui/gridalignerlayout.h"
#include "Kestrel/KestrelSqlGui/ibox.h"
#include "Kestrel/KestrelSqlGui/ifilterpanels.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/prompter.h"
#include "platform/window_size.h"
#include "platform/wx/date_picker.h"
#include "platform/wx/owner_window.h"

#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

namespace {

wxButton* bitButton(wxWindow* parent, const char* caption, const char* glyph, int modalResult) {
    auto* button = new wxButton(parent, wxID_ANY, wxString::FromUTF8(caption));
    if (const wxBitmap picture = loadImage(glyph); picture.IsOk())
        button->SetBitmap(picture);
    button->Bind(wxEVT_BUTTON, [button, modalResult](wxCommandEvent&) {
        // EndModal may be called on a modal dialog only, so a click while the form is shown
        // otherwise does nothing.
        if (auto* form = dynamic_cast<wxDialog*>(wxGetTopLevelParent(button));
            form && form->IsModal())
            form->EndModal(modalResult);
    });
    return button;
}

// Finds the panels among the area's children instead of keeping a second list, so children of
// other types are passed over. The result is a copy: a caller can change or realign panels while
// it loops.
std::vector<IFilterUnit*> panelsOf(const IGridAligner& area) {
    std::vector<IFilterUnit*> panels;
    for (wxWindow* child : area.GetChildren())
        if (auto* panel = dynamic_cast<IFilterUnit*>(child))
            panels.push_back(panel);
    return panels;
}

} // namespace

TFilterDialogForm::TFilterDialogForm(wxWindow* owner)
    : DialogBase(owner, wxID_ANY, wxString::FromUTF8("Filtry"), wxDefaultPosition, wxSize(635, 455),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER) {
    auto* box = new IVBox(this);
    box->DisableAlign();
    panelArea_ = new IVGridAligner(box);
    auto* buttons = new wxPanel(box);
    box->setFixedHeight(buttons, 50);
    auto* row = new IHBox(buttons);
    ok_ = bitButton(row, "&OK", "kestrel/ok_16.bmp", mrOk);
    // A ticked date bound whose text names no date is refused with the reason, never read as
    // the date the picker showed before (bound after the button's own, so it comes first).
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        for (IFilterUnit* panel : panelsOf(*panelArea_)) {
            const auto* dates = dynamic_cast<const IFilterDateUnit*>(panel);
            // A time panel is an IFilterDateUnit too, but its pickers are not
            // platform::DatePicker, so without the test on kind() the static_cast below would be
            // wrong.
            if (!dates || dates->kind() != TFilterPanelKind::Date)
                continue;
            for (const auto& [ticked, picker] :
                 {std::pair{dates->fromChecked(), &dates->fromPicker()},
                  std::pair{dates->toChecked(), &dates->toPicker()}}) {
                const std::string reason = platform::datePickerRefusal(*picker);
                if (!ticked || reason.empty())
                    continue;
                platform::Prompter::current().message(
                    platform::MessageKind::Warning, "Filtry",
                    "Data „" +
                        static_cast<const platform::DatePicker*>(picker)->text().utf8_string() +
                        "” w polu „" + panel->captionLabel().GetLabel().utf8_string() + "” " +
                        reason + ".");
                // Leaving without Skip() keeps the click from the handler set in bitButton, so the
                // form stays open; the first refused bound ends the check.
                return;
            }
        }
        event.Skip();
    });
    clear_ = bitButton(row, "&Wyczyść", "kestrel/del_16.bmp", mrAbort);
    cancel_ = bitButton(row, "&Anuluj", "kestrel/cancel_16.bmp", mrCancel);
    // Escape is "Anuluj", as in every dialog.
    SetEscapeId(cancel_->GetId());
    buttons->Bind(wxEVT_SIZE, [buttons, row](wxSizeEvent& event) {
        row->SetSize(buttons->GetClientSize());
        event.Skip();
    });
    aligned_.setAlign(box, alClient);
    box->EnableAlign();
    Layout();
}

bool TFilterDialogForm::Layout() {
    aligned_.arrange(*this);
    return true;
}

void TFilterDialogForm::fitToPanels() {
    std::vector<TLayoutSize> sizes;
    int widest = 0;
    for (IFilterUnit* panel : panelsOf(*panelArea_)) {
        const wxSize size = panel->GetSize();
        sizes.push_back({size.x, size.y});
        widest = std::max(widest, size.x);
    }
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxSize frame = GetSize() - GetClientSize();
    const int scrollBar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 0);
    const wxSize client = GetClientSize();
    // What the client area holds besides the panels, such as the button row: 420 high with a 370
    // high panel area leaves 50.
    const int rowsBelow = client.y - panelArea_->GetClientSize().y;
    const platform::Extent room{area.width - frame.x, area.height - frame.y};
    // Every panel in one row if the screen has the room, else as many as it holds.
    int oneRow = 0;
    for (const TLayoutRect& bounds : gridAlignerLayout(INT_MAX / 2, 0, sizes).bounds)
        oneRow = std::max(oneRow, bounds.left + bounds.width);
    // Width is settled before height, because it decides how many rows there are. With oneRow at
    // 900 and a 17 pixel scroll bar, 917 is asked for; if that is granted, the rows are then
    // worked out for 900, and if 800 is granted, for 783.
    const int width =
        platform::sizeForContent({client.x, 0}, {std::max(oneRow, widest) + scrollBar, 0}, room)
            .width;
    const int rows = gridAlignerLayout(width - scrollBar, 0, sizes).contentHeight;
    const platform::Extent size =
        platform::sizeForContent({client.x, client.y}, {width, rows + rowsBelow}, room);
    // Grown by what the panels lack: the frame around the inside stays as the toolkit has it.
    if (size.width != client.x || size.height != client.y) {
        SetSize(GetSize() + wxSize(size.width - client.x, size.height - client.y));
        Layout();
    }
}

IFilterDialog::IFilterDialog(TComponent* owner)
    : TASDialog(owner) {}

// Makes the panel as a child of container, which owns it from then on. A List unit reads
// producer_, so that must be set before the call.
IFilterUnit* IFilterDialog::createPanel(wxWindow* container, int width, int height,
                                        TSqlUnitDef& unit) {
    TUnitDefFilterSettings& settings = unit.FilterSettings();
    IFilterUnit* made = nullptr;
    switch (filterPanelKind(unit)) {
    case TFilterPanelKind::List: {
        auto* panel = new IFilterListUnit(container, width, height);
        panel->setEntries(filterListEntries(*producer_, unit));
        // Exactly equal entries only: "meble" chose nothing when the list says "Meble".
        const std::vector<std::string> entries = panel->allEntries();
        const TStringList& chosen = settings.ListSelected();
        for (std::size_t i = 0; i < entries.size(); ++i)
            for (int c = 0; c < chosen.Count(); ++c)
                if (chosen[c] == entries[i])
                    panel->select(static_cast<int>(i));
        // Selecting from code raises no list event in wxWidgets, so the choices restored above do
        // not refill dependent lists; clicks do.
        panel->valueChanged.connect(this, &IFilterDialog::listUnitChanged);
        made = panel;
        break;
    }
    case TFilterPanelKind::String: {
        auto* panel = new IFilterStringUnit(container, width, height);
        std::vector<std::string> patterns;
        for (int i = 0; i < settings.ListSelected().Count(); ++i)
            patterns.push_back(settings.ListSelected()[i]);
        panel->setEntries(patterns);
        made = panel;
        break;
    }
    case TFilterPanelKind::Range: {
        auto* panel = new IFilterRangeUnit(container, width, height);
        // Both edits get the same restrictions, as the panel's restrictions() answers for the pair
        // from the first edit alone.
        panel->fromEdit().SetRestrictions(unit.numberRestrictions());
        panel->toEdit().SetRestrictions(unit.numberRestrictions());
        panel->setFromChecked(settings.FromChecked);
        if (settings.FromChecked)
            panel->fromEdit().setDoubleValue(settings.RangeFrom);
        panel->setToChecked(settings.ToChecked);
        if (settings.ToChecked)
            panel->toEdit().setDoubleValue(settings.RangeTo);
        made = panel;
        break;
    }
    case TFilterPanelKind::Date:
    case TFilterPanelKind::Time: {
        IFilterDateUnit* panel = filterPanelKind(unit) == TFilterPanelKind::Date
                                     ? new IFilterDateUnit(container, width, height)
                                     : new IFilterTimeUnit(container, width, height);
        panel->setFromChecked(settings.FromChecked);
        if (settings.FromChecked)
            panel->setDateFrom(settings.DateFrom);
        panel->setToChecked(settings.ToChecked);
        if (settings.ToChecked)
            panel->setDateTo(settings.DateTo);
        made = panel;
        break;
    }
    case TFilterPanelKind::None:
        return nullptr;
    }
    // The name is more than a caption: listUnitChanged looks the unit up by it and compares it
    // with lookupTableSuffixField(). It can also widen the panel, so a width measured before this
    // call may be out of date.
    made->setUnitName(unit.DisplayName());
    return made;
}

void IFilterDialog::listUnitChanged(void* sender) {
    // A cast from void* adjusts nothing, so the sender has to arrive as a pointer to IFilterUnit;
    // the dynamic_cast then narrows it to a list panel.
    auto* senderPanel = dynamic_cast<IFilterListUnit*>(static_cast<IFilterUnit*>(sender));
    if (senderPanel == nullptr)
        assertionFailed(__FILE__, __LINE__, "sender_panel != NULL");
    if (form_ == nullptr)
        assertionFailed(__FILE__, __LINE__, "Form != NULL");
    // The values chosen in the sender, or all of them when none is.
    std::vector<std::string> masterValues = senderPanel->entries();
    if (masterValues.empty())
        masterValues = senderPanel->allEntries();
    for (IFilterUnit* panel : panelsOf(form_->panelArea())) {
        auto* list = dynamic_cast<IFilterListUnit*>(panel);
        if (!list)
            continue;
        TSqlUnitDef* unit = findByAlias(producer_->Units(), list->unitName());
        if (unit == nullptr)
            assertionFailed(__FILE__, __LINE__, "unit != NULL");
        // A list depends on the sender when its suffix field names the sender's unit: a click in
        // "Marka" refills a "Model" list whose suffix field is "Marka".
        if (unit->lookupTableSuffixField() != senderPanel->unitName())
            continue;
        // setEntries drops the selection in the dependent list and emits no valueChanged, so this
        // handler is not entered again from here.
        list->setEntries(dependentLookupValues(*producer_, *unit, masterValues));
    }
}

bool IFilterDialog::Execute() {
    if (!producer_) {
        platform::Prompter::current().message(platform::MessageKind::Information, "",
                                              "IFilterDialog: SqlProducer not assigned.");
        return false;
    }
    TFilterDialogForm form(platform::dialogOwnerWindow());
    // Clears form_ on whichever way Execute is left, exceptions included. Declared after form, it
    // is destroyed first, so form_ does not outlive the object it points to.
    struct Running {
        TFilterDialogForm*& form;
        ~Running() { form = nullptr; }
    } running{form_};
    form_ = &form;
    for (int i = 0; i < producer_->Units().Count(); ++i)
        createPanel(&form.panelArea(), kPanelWidth, kPanelHeight, *producer_->Units().Items(i));
    form.panelArea().Realign();
    // The sizes are read once the panels all exist, since captions and entries may have made some
    // wider than kPanelWidth.
    form.fitToPanels();

    for (;;) {
        const int result = form.ShowModal();
        std::vector<const IFilterPanelReading*> readings;
        for (IFilterUnit* panel : panelsOf(form.panelArea()))
            readings.push_back(panel);
        std::string refusal;
        switch (finishFilterDialog(result, *producer_, readings, refusal)) {
        case TFilterOutcome::Written:
        case TFilterOutcome::Cleared:
            return true;
        case TFilterOutcome::Cancelled:
            return false;
        case TFilterOutcome::Refused:
            showInfoBox(refusal);
            break;
        }
    }
}

} // namespace tavelon::kestrel
