#include "calcs_dialog.h"

#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelSqlGui/boxlayout.h"
#include "Kestrel/KestrelSqlGui/ibox.h"
#include "main/accounting/balance_reports.h"
#include "main/accounting/calcs_dialog_rules.h"
#include "main/accounting/depreciation_run.h"
#include "main/register/balance_valuation.h"
#include "platform/memory_return.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"
#include "platform/wx/date_picker.h"
#include "platform/wx/date_picker_text.h"
#include "platform/wx/wx_utf8.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>

namespace tavelon::accounting {

namespace {

using kestrel::IBox;
using kestrel::IHBox;
using kestrel::IVBox;
using platform::fromUtf8;

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

void fill(wxChoice& choice, const std::vector<std::string>& items) {
    choice.Clear();
    for (const std::string& item : items)
        choice.Append(fromUtf8(item));
    if (!items.empty())
        choice.SetSelection(0);
}

// A framed group whose contents are laid out by a vertical box filling the frame's inside.
IVBox* framedBox(IBox& parent, const char* caption, float stretch, wxStaticBox** frame) {
    auto* box = new wxStaticBox(&parent, wxID_ANY, fromUtf8(caption));
    parent.setStretch(box, stretch);
    auto* inner = new IVBox(box);
    box->Bind(wxEVT_SIZE, [box, inner](wxSizeEvent& event) {
        int top = 0, other = 0;
        box->GetBordersForSizer(&top, &other);
        const wxSize size = box->GetClientSize();
        // The toolkit puts the frame's children inside its frame, below the caption already:
        // the inside starts at the origin, only its size leaves the frame out.
        inner->SetSize(0, 0, std::max(0, size.x - 2 * other), std::max(0, size.y - top - other));
        event.Skip();
    });
    if (frame)
        *frame = box;
    return inner;
}

wxStaticText* label(IBox& box, const char* text) {
    auto* l = new wxStaticText(&box, wxID_ANY, fromUtf8(text));
    // A label takes the room its words need; the lists beside it share the rest.
    box.setKeepWidth(l, true);
    box.setKeepHeight(l, true);
    return l;
}

// What a window of this dialog needs to show whole: a row shares its width evenly among its
// children and is as tall as the tallest; a column stacks its children; a framed group holds its
// inside and its frame; a control its best size. Each column fixes its children's heights to
// what they need, so that the layout gives no row less.
wxSize neededSize(wxWindow& window) {
    using kestrel::kBoxSpacing;
    if (auto* box = dynamic_cast<IBox*>(&window)) {
        int count = 0;
        wxSize widest;
        int height = 0;
        for (wxWindow* child : box->GetChildren()) {
            const wxSize need = neededSize(*child);
            if (box->vertical())
                box->setFixedHeight(child, need.y);
            widest.IncTo(need);
            height += need.y;
            ++count;
        }
        if (box->vertical())
            return {widest.x + 2 * kBoxSpacing, height + (count + 1) * kBoxSpacing};
        return {count * widest.x + (count + 1) * kBoxSpacing, widest.y + 2 * kBoxSpacing};
    }
    if (auto* frame = dynamic_cast<wxStaticBox*>(&window)) {
        int top = 0, other = 0;
        frame->GetBordersForSizer(&top, &other);
        wxSize inside;
        for (wxWindow* child : frame->GetChildren())
            inside.IncTo(neededSize(*child));
        return {std::max(inside.x + 2 * other, frame->GetBestSize().x), inside.y + top + other};
    }
    return window.GetBestSize();
}

kestrel::TDateTime dateOf(const wxDatePickerCtrl& picker) {
    const wxDateTime d = picker.GetValue();
    return kestrel::TDateTime::fromDate(d.GetYear(), static_cast<int>(d.GetMonth()) + 1,
                                        d.GetDay());
}

wxDateTime wxDateOf(const kestrel::TDateTime& date) {
    int year = 0, month = 0, day = 0;
    date.decodeDate(year, month, day);
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                      static_cast<wxDateTime::Month>(month - 1), year);
}

} // namespace

CalcsDialog::CalcsDialog(wxWindow* owner, kestrel::IDatabase& database,
                         const assets::DialogLibraryFunctions& library,
                         assets::RegisterContext& context)
    : DialogBase(owner, wxID_ANY, fromUtf8(kFormCaption), wxDefaultPosition, wxSize(450, 350),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    , database_(database)
    , library_(library)
    , context_(context) {
    auto* main = new IVBox(this);
    main_ = main;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(main, 1, wxEXPAND);
    SetSizer(sizer);
    main->DisableAlign();

    IVBox* depreciation = framedBox(*main, "Amortyzacja", 1.0f, nullptr);
    lblCalcDate =
        new wxStaticText(depreciation, wxID_ANY, fromUtf8("Data Naliczania"), wxDefaultPosition,
                         wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    lblCalcDate->SetFont(lblCalcDate->GetFont().Bold());
    depreciation->setKeepHeight(lblCalcDate, true);
    btnCalculate = new wxButton(depreciation, wxID_ANY, fromUtf8("&Nalicz amortyzację"));
    if (const wxBitmap glyph = kestrel::loadImage("calc_16.png"); glyph.IsOk()) {
        btnCalculate->SetBitmap(glyph);
        btnCalculate->SetBitmapPosition(wxTOP);
    }
    depreciation->setStretch(btnCalculate, 2.0f);
    btnCalculate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (const auto turn = running_.enter())
            calculateClicked();
    });

    IVBox* reports = framedBox(*main, "Raporty Bilansowe", 2.0f, &reportGroup);

    auto* kinds = new IHBox(reports);
    cbCategory = new wxChoice(kinds, wxID_ANY);
    cbReportKind = new wxChoice(kinds, wxID_ANY);
    // Drop-down lists squeezed below their own height lose their text.
    kinds->setKeepHeight(cbCategory, true);
    kinds->setKeepHeight(cbReportKind, true);
    const auto categories = categoryChoices(context_.tavelonDef());
    // Without the columns the reports need, the reports are switched off; the month and its
    // run still work.
    bool reportsPossible = categories.has_value();
    if (reportsPossible)
        reportsPossible =
            enabledFor(context_.tavelonDef(), std::string(schema::colClassSymbol), "") &&
            enabledFor(context_.tavelonDef(), std::string(schema::colAccumulated), "");
    if (categories)
        fill(*cbCategory, *categories);
    cbCategory->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { categoryClicked(); });
    cbReportKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { reportKindClicked(); });

    auto* filters = new IHBox(reports);
    lblGroup = label(*filters, "Raport dla grupy:");
    cbGroup = new wxChoice(filters, wxID_ANY);
    filters->setKeepHeight(cbGroup, true);
    lblDepartment = label(*filters, "Raport dla wydziału:");
    cbDepartment = new wxChoice(filters, wxID_ANY);
    filters->setKeepHeight(cbDepartment, true);
    fill(*cbGroup, {kAllChoices});
    fill(*cbDepartment, {kAllChoices});
    if (reportsPossible)
        categoryClicked();

    auto* period = new IHBox(reports);
    period->DisableAlign();
    label(*period, "Od (włącznie):");
    dtpFrom = new platform::DatePicker(period, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                       wxDefaultSize, wxDP_DROPDOWN);
    period->setKeepHeight(dtpFrom, true);
    label(*period, "Do (włącznie):");
    dtpTo = new platform::DatePicker(period, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                     wxDefaultSize, wxDP_DROPDOWN);
    period->setKeepHeight(dtpTo, true);
    // The workstation's year until the first showing, which learns the server's with the month
    // due: the form is made at the program's start, before the login, and shown later if ever.
    setPeriodOfYear(wxDateTime::Today().GetYear());
    dtpFrom->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { periodChanged(); });
    dtpTo->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { periodChanged(); });
    // A date left halfway typed is read by the picker as it leaves; order the period then.
    for (wxDatePickerCtrl* picker : {dtpFrom, dtpTo})
        if (wxTextCtrl* text = platform::datePickerText(*picker))
            text->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                event.Skip();
                CallAfter([this] { periodChanged(); });
            });
    period->EnableAlign();

    auto* valuation = new IHBox(reports);
    label(*valuation, "Rodzaj amortyzacji:");
    cbDeprKind = new wxChoice(valuation, wxID_ANY);
    valuation->setKeepHeight(cbDeprKind, true);
    fill(*cbDeprKind, {"podatkowa", "bilansowa", "porównanie"});
    // Without the balance columns only the tax valuation can be reported.
    cbDeprKind->Enable(assets::isBalanceDepreciationOn(context_.tavelonDef()));

    auto* planned = new IHBox(reports);
    // As wide as its caption needs: a narrower check box is cut, and the toolkit complains.
    chkPlanned =
        new wxCheckBox(planned, wxID_ANY, fromUtf8("Uwzględnij planowaną amort. na koniec okresu"));
    planned->setKeepWidth(chkPlanned, true);
    planned->setKeepHeight(chkPlanned, true);

    btnGenerate = new wxButton(reports, wxID_ANY, fromUtf8("&Generuj Raport"));
    reports->setKeepHeight(btnGenerate, true);
    btnGenerate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (const auto turn = running_.enter())
            generateReportClicked();
    });

    reportGroup->Enable(reportsPossible);
    main->EnableAlign();
}

CalcsDialog::~CalcsDialog() = default;

void CalcsDialog::fitToContent() {
    wxSize need = neededSize(*main_);
    const wxSize frame = GetSize() - GetClientSize();
    need.DecTo(wxDisplay(this).GetClientArea().GetSize() - frame);
    SetMinClientSize(need);
    wxSize client = GetClientSize();
    client.IncTo(need);
    SetClientSize(client);
    main_->Realign();
}

bool CalcsDialog::Show(bool show) {
    if (show) {
        formShow();
        // Once shown, where the toolkit gives the controls their sizes.
        CallAfter([this] { growUntilNothingCut(); });
    }
    return DialogBase::Show(show);
}

void CalcsDialog::formShow() {
    updateCalculationDate();
    // The period as the server dates it, unless it was chosen already.
    if (!periodDated_ && serverYear_ > 0) {
        periodDated_ = true;
        if (const std::optional<int> year =
                periodYearAtShowing(dateOf(*dtpFrom), dateOf(*dtpTo), periodYear_, serverYear_))
            setPeriodOfYear(*year);
    }
    fill(*cbGroup, groupChoices());
    fill(*cbDepartment, departmentChoices(database_));
}

void CalcsDialog::updateCalculationDate() {
    const CalculationMonth next = nextCalculationMonth(database_);
    calcYear = next.year;
    calcMonth = next.month;
    lblCalcDate->SetLabel(fromUtf8(next.label));
    serverYear_ = next.serverYear;
    btnCalculate->Enable(next.due);
}

void CalcsDialog::setPeriodOfYear(int year) {
    periodYear_ = year;
    dtpFrom->SetValue(wxDateTime(1, wxDateTime::Jan, year));
    dtpTo->SetValue(wxDateTime(31, wxDateTime::Dec, year));
}

void CalcsDialog::calculateClicked() {
    if (!btnCalculate->IsEnabled())
        return;
    DepreciationRun run(database_, library_, context_);
    run.run(calcYear, calcMonth);
    updateCalculationDate();
}

bool CalcsDialog::otherBalancesChosen() const {
    const int count = static_cast<int>(cbCategory->GetCount());
    return count > 0 && cbCategory->GetSelection() == count - 1;
}

bool CalcsDialog::gusOnFor(const std::string& category) const {
    return enabledFor(context_.tavelonDef(), std::string(schema::colClassSymbol), category)
        .value_or(false);
}

void CalcsDialog::categoryClicked() {
    const bool other = otherBalancesChosen();
    const bool gusOn = !other && gusOnFor(utf8(cbCategory->GetStringSelection()));
    fill(*cbReportKind, reportKinds(other, gusOn));
    reportKindClicked();
}

void CalcsDialog::reportKindClicked() {
    const bool other = otherBalancesChosen();
    const bool gusOn = !other && gusOnFor(utf8(cbCategory->GetStringSelection()));
    const bool enabled = groupChoiceEnabled(other, gusOn, cbReportKind->GetSelection());
    cbGroup->Enable(enabled);
    if (!enabled && cbGroup->GetCount() > 0)
        cbGroup->SetSelection(0);
}

void CalcsDialog::periodChanged() {
    // The picker reads "31.03.202" as a date of the year 202 while the year is being typed; moving
    // the end then would rewrite the text under the user's fingers.
    if (!platform::datePickerTextWhole(*dtpFrom) || !platform::datePickerTextWhole(*dtpTo))
        return;
    const kestrel::TDateTime to = orderedPeriodEnd(dateOf(*dtpFrom), dateOf(*dtpTo));
    if (!(to == dateOf(*dtpTo)))
        dtpTo->SetValue(wxDateOf(to));
}

void CalcsDialog::generateReportClicked() {
    const platform::FreedMemoryReturn atEnd;
    if (cbCategory->GetSelection() == wxNOT_FOUND || cbReportKind->GetSelection() == wxNOT_FOUND)
        return;
    // A period typed and not readable is refused, never reported over the dates shown before.
    for (auto* picker : {dtpFrom, dtpTo}) {
        const std::string reason = platform::datePickerRefusal(*picker);
        if (reason.empty())
            continue;
        platform::Prompter::current().message(
            platform::MessageKind::Warning, kFormCaption,
            "Data „" + static_cast<platform::DatePicker*>(picker)->text().utf8_string() +
                "” w polu „" + (picker == dtpFrom ? "Od" : "Do") + "” " + reason + ".");
        picker->SetFocus();
        return;
    }
    kestrel::ITableDefinition& definition = context_.tavelonDef();
    BalanceReports reports(
        context_.settings(), library_, *database_.sqlUnifier(),
        [&definition](const std::string& name) { return definition.resolveAlias(name); });
    reports.setGroup(std::max(0, cbGroup->GetSelection()));
    reports.setDepartment(cbDepartment->GetSelection() <= 0
                              ? std::string()
                              : utf8(cbDepartment->GetStringSelection()));
    reports.setFrom(dateOf(*dtpFrom));
    reports.setTo(dateOf(*dtpTo));
    reports.setKind(valuationKind(cbDeprKind->GetSelection()));
    reports.setPlanned(chkPlanned->GetValue());
    // The progress window is on the screen before the first statement.
    const BalanceReports::RunGuard run = reports.openRun();

    const std::string category = utf8(cbCategory->GetStringSelection());
    std::optional<std::string> stored;
    try {
        stored = storedTitle(database_, category, [&](const std::string& sql) {
            return reports.offWindow(
                [&](const std::atomic<bool>&) { return database_.openRowQuery(sql); });
        });
    } catch (const ReportStopped&) {
        return;
    }
    if (!stored)
        return;
    const bool other = otherBalancesChosen();
    bool gusOn = false, depreciationOn = false;
    if (!other) {
        const auto gus = enabledFor(definition, std::string(schema::colClassSymbol), category);
        const auto depreciation =
            enabledFor(definition, std::string(schema::colAccumulated), category);
        if (!gus || !depreciation)
            return;
        gusOn = *gus;
        depreciationOn = *depreciation;
    }
    runReport(reports,
              chooseReport(other, cbReportKind->GetSelection(), gusOn, depreciationOn,
                           reportTitle(stored, category)),
              category);
}

} // namespace tavelon::accounting
