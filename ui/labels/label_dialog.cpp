/*
 * Asks which labels to print and passes the answer to the label run. The constructor builds the
 * choices and, when the stored printer type is the page printer, two fields for the first label's
 * place on the sheet. The OK button leads to printLabels, which ends the dialog, turns the
 * controls into a LabelRunRequest and calls runLabels with a factory for the printer. A sheet made
 * by that printer appears in a report window while the handler is still running, so the dialog
 * object must outlive the whole run.
 */
#include "ui/labels/label_dialog.h"

#include "platform/wx/reentry_guard.h"
#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/labels/label.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_helpers.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/group_box.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/window_helpers.h"

#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace tavelon::ui {

// Holds the controls the constructor makes and receives the OK event, so it has to live as long as
// the dialog can send that event.
class LabelDialog::ImplementationWIP : public wxEvtHandler,
                                       public ImplementationWIPBase<LabelDialog> {
public:
    ImplementationWIP(LabelDialog* owner, const wxString& viewSql, int itemId)
        : ImplementationWIPBase<LabelDialog>(owner)
        , viewSql(viewSql)
        , itemId(itemId) {}

    void printLabels(wxCommandEvent& event);

    wxString viewSql;
    int itemId;
    platform::ReentryGuard printing;
    wxRadioButton* singleItemRadio = nullptr;
    wxRadioButton* viewItemsRadio = nullptr;
    wxRadioButton* singleLocationRadio = nullptr;
    // Both stay null when the constructor leaves the position box out; printLabels then takes 1
    // for each.
    wxSpinCtrl* firstRowSpin = nullptr;
    wxSpinCtrl* firstColumnSpin = nullptr;
};

namespace {

wxSpinCtrl* addSpinRow(wxStaticBoxSizer* box, const wxString& label, int maximum,
                       const wxString& name) {
    wxWindow* parent = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The upper limit is held at 1 or more, as a stored count of 0 would put it below the lower
    // one: 0 gives the range 1 to 1, while 6 gives 1 to 6.
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, std::max(1, maximum), 1, name);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    return spin;
}

} // namespace

LabelDialog::LabelDialog(wxWindow* parent, const wxString& viewSql, int itemId,
                         const wxPoint& position)
    : DialogBase(parent, wxID_ANY, fromUtf8("Wydruk etykiet"), position, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE) {
    ImplementationWIP& d = d_.create(this, viewSql, itemId);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("label_64.png"), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmapCtrl"),
             0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* kind = groupBox(this, wxVERTICAL, fromUtf8("Rodzaj wydruku"));
    // wxRB_GROUP starts a new group here; the next two buttons come without it and so join this
    // one, which makes the three exclude each other.
    d.singleItemRadio =
        addChoice(kind, fromUtf8("Pojedyncza etykieta &przedmiotu"),
                  fromUtf8("Wydrukuj etykietę dla wybranego przedmiotu."), wxRB_GROUP);
    d.viewItemsRadio =
        addChoice(kind, fromUtf8("Etykiety &wybranych przedmiotów"),
                  fromUtf8("Wydrukuj etykiety dla wszystkich przedmiotów w bieżącym widoku."), 0);
    d.singleLocationRadio = addChoice(kind, fromUtf8("Pojedyncza etykieta &lokalizacji"),
                                      fromUtf8("Wydrukuj etykietę dla wybranej lokalizacji."), 0);
    d.singleItemRadio->SetValue(true);
    column->Add(kind, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    if (Database* database = Database::get()) {
        TableIni settings(*database, "_SETTINGS");
        // A type that was never stored counts as the page printer. For the other types, or without
        // a database, the box is left out, since a position on a sheet means nothing to them.
        if (settings.Read("/Labels/Label comm type", "ink_laser") == "ink_laser") {
            // The fallbacks 3 and 6 are the same as the defaults in LabelSheetLayout; keep them in
            // step.
            const long labelsInRow = settings.ReadLong("/Labels/Labels in row", 3);
            const long rowsInPage = settings.ReadLong("/Labels/Rows in page", 6);
            auto* position = groupBox(this, wxVERTICAL, fromUtf8("Pozycja pierwszej etykiety"));
            d.firstRowSpin = addSpinRow(position, fromUtf8("Rozpocznij od wiersza:"),
                                        static_cast<int>(rowsInPage), "firstRowSpin");
            d.firstColumnSpin = addSpinRow(position, fromUtf8("Rozpocznij od kolumny:"),
                                           static_cast<int>(labelsInRow), "firstColumnSpin");
            column->Add(position, 0, wxEXPAND | wxALL, 2);
        }
    }

    column->Add(okCancelRow(this), 1, wxEXPAND);
    top->Add(column, 1, wxEXPAND | wxALL, 5);
    Bind(wxEVT_BUTTON, &ImplementationWIP::printLabels, &d, wxID_OK);

    SetSizer(top);
    fitToContent();
}

void LabelDialog::ImplementationWIP::printLabels(wxCommandEvent&) {
    LabelDialog* owner = interfaceObject();
    const auto turn = printing.enter(owner->FindWindow(wxID_OK));
    // The turn is held until the handler returns, so a second OK during a run ends here instead of
    // starting another one.
    if (!turn)
        return;
    // The handler does not skip the event, so the dialog's own OK handling does not run and the
    // modal loop must be ended here. ShowModal returns only after this handler does, which keeps
    // the controls readable below.
    owner->EndModal(wxID_OK);
    Database* database = Database::get();
    if (!database) {
        wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
        return;
    }
    LabelRunRequest request;
    // Location is tested first, then view; the single item is what remains, which is also the
    // choice set at the start.
    request.kind = singleLocationRadio->GetValue() ? LabelRunKind::location
                   : viewItemsRadio->GetValue()    ? LabelRunKind::view
                                                   : LabelRunKind::item;
    request.viewSql = viewSql;
    request.itemId = itemId;
    request.firstRow = firstRowSpin ? firstRowSpin->GetValue() : 1;
    request.firstColumn = firstColumnSpin ? firstColumnSpin->GetValue() : 1;
    request.programDir = applicationDir();
    runLabels(*database, request, [owner](const LabelSettings& settings) {
        // Copied out of the settings because the inner function is kept by the printer and called
        // at the end of the run, when the reference may no longer be valid.
        const bool sysPrintDialog = settings.sysPrintDialog;
        return makeLabelPrinter(settings, [owner, sysPrintDialog](const wxString& page) {
            ReportDialog report(owner, 0);
            report.SetTitle(fromUtf8("Wydruk etykiet"));
            report.setShowSysPrintDialog(sysPrintDialog);
            // Nothing is printed on the stock outside the labels: no page header line.
            report.setPageHeader(wxString());
            // A sheet must meet its stock: never printed at another scale.
            report.setPrintScaling(PrintScaling::none);
            // Printed to a file: the labels' own name, never the report's file to replace.
            report.setPrintedFileKind(platform::FileKind::Label);
            report.setPage(page);
            // Blocks until the user closes the window, and with it the printer's finish and the
            // run.
            report.ShowModal();
        });
    });
}

} // namespace tavelon::ui
