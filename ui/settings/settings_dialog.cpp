/*
 * Builds the program settings dialog and saves what the user chooses in it. The constructor reads
 * the stored settings into the record's values, fills the controls of three notebook pages from
 * them and binds the buttons to the record. On OK, collect() overlays a copy of values with the
 * state of the controls, and only a successful write ends the dialog. The control pointers in the
 * record don't own their windows, which belong to their parents. collect() uses them without null
 * checks, so every control must exist before OK can run.
 */
#include "ui/settings/settings_dialog.h"

#include "platform/polish_number.h"
#include "platform/wx/page_letters.h"
#include "ui/core/file_helpers.h"
#include "ui/windows/host_window.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"
#include "ui/core/unit_def.h"
#include "ui/core/wx_utf8.h"
#include "ui/settings/settings.h"
#include "ui/widgets/button.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/hot_key_ctrl.h"
#include "ui/widgets/number_validator.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

namespace {

const wxString settingsTable = "_SETTINGS";
const wxString assetTable = "Tavelon";
constexpr int border = 5;

// A number as the user reads it, whatever the machine's locale.
wxString shownNumber(long value) {
    return fromUtf8(platform::polishDisplayNumber(std::to_string(value)));
}

// The box is a child of the page, while the controls of the group are created as children of the
// box itself, which callers get through GetStaticBox(). The sizer lays its items out in a row, so
// a group that needs a column puts a vertical sizer inside it.
wxStaticBoxSizer* addGroup(wxWindow* page, wxSizer* pageSizer, const char* title) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, page, fromUtf8(title));
    pageSizer->Add(group, 0, wxEXPAND | wxALL, border);
    return group;
}

wxCheckBox* addCheck(wxWindow* parent, wxSizer* sizer, const char* label, const char* name,
                     bool checked) {
    auto* box = new wxCheckBox(parent, wxID_ANY, fromUtf8(label), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, name);
    box->SetValue(checked);
    // The sizer item gets only a border flag here. Callers that need an alignment replace the flag
    // afterwards through GetItem().
    sizer->Add(box, 0, wxALL, 3);
    return box;
}

wxChoice* makeChoice(wxWindow* parent, const wxArrayString& items, int selected, const char* name) {
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0,
                                wxDefaultValidator, name);
    // A position outside the items leaves the choice without a selection. This is how the -1 of
    // labelTemplateIndex() arrives here when the stored template is not in the folder.
    if (selected >= 0 && selected < static_cast<int>(items.size()))
        choice->SetSelection(selected);
    return choice;
}

// One of the five editor buttons: picture above its label, no border.
Button* toolButton(wxWindow* parent, const char* label, const char* picture, const char* name) {
    auto* button =
        new Button(parent, wxID_ANY, fromUtf8(label), loadPicture(picture),
                   Button::Alignment::PictureAbove, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    button->SetName(name);
    return button;
}

wxStaticText* text(wxWindow* parent, const wxString& label) {
    return new wxStaticText(parent, wxID_ANY, label);
}

// A text over its control.
wxSizer* labelled(wxWindow* parent, const wxString& label, wxWindow* control) {
    // The column is returned without being added anywhere: the caller puts it into a sizer, which
    // then owns it, and may append more below the control first.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text(parent, label), 0, wxBOTTOM, 2);
    column->Add(control, 0, wxEXPAND);
    return column;
}

} // namespace

// Defined here and not in the header because the record owns a TableIni, which the header only
// declares. Destroying the unique_ptr needs the complete type.
SettingsDialog::Implementation::~Implementation() = default;

void SettingsDialog::Implementation::refresh() const {
    if (refreshCallback)
        refreshCallback();
}

wxArrayString SettingsDialog::Implementation::columnsWithAttribute(wxChar letter) const {
    wxArrayString names;
    const TableDefinition assets(*database, assetTable);
    // The display names collected here are what the check lists show and what OK stores. Renaming
    // a column's display name therefore makes an already stored list miss that column, since
    // markedColumns() passes over names it does not find.
    for (const TableColumnDef& column : assets.columns())
        if (column.attribs().Find(letter) != wxNOT_FOUND)
            names.Add(column.displayName());
    return names;
}

wxCheckListBox* SettingsDialog::Implementation::addColumnCheckList(wxWindow* page, wxSizer* group,
                                                                   const wxString& label,
                                                                   const wxArrayString& names,
                                                                   const wxString& stored,
                                                                   const wxString& name) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL),
                0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 3);
    auto* list = new wxCheckListBox(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, names, 0,
                                    wxDefaultValidator, name);
    // There is one mark for each name, so the positions of the marks are also those of the list's
    // items. An empty stored list arrives with the first item marked.
    const std::vector<bool> marked = markedColumns(names, stored);
    for (std::size_t i = 0; i < marked.size(); ++i)
        list->Check(static_cast<unsigned>(i), marked[i]);
    column->Add(list, 1, wxEXPAND);
    group->Add(column, 1, wxEXPAND | wxALL, border);
    return list;
}

ProgramSettings SettingsDialog::Implementation::collect() const {
    // Starting from a copy keeps the settings that have no control here, such as the label layout,
    // the printer name and the port texts. Their editors change values directly, so their edits
    // reach the write through this copy. A new setting with a control needs its own line below, or
    // its old value is written again.
    ProgramSettings s = values;
    s.inventNoId = inventNoIdCheck->GetValue();
    // The untranslated name is stored, not the translated text that the choice shows, so the
    // stored value does not depend on the interface language.
    s.confirmationMethod = confirmationMethodName(confirmationMethodChoice->GetSelection());
    s.sysPrintDialog = sysPrintDialogCheck->GetValue();
    s.sortedLookups = sortedLookupsCheck->GetValue();
    s.caseSensitiveFilters = caseSensitiveFiltersCheck->GetValue();
    s.updateLookups = updateLookupsCheck->GetValue();
    s.checkUpdates = checkUpdatesCheck->GetValue();
    s.labelCommType = labelCommTypeCode(labelDeviceChoice->GetSelection());
    // Templates are stored by name and not by position, because the position depends on which
    // files the folder holds. A choice without a selection gives an empty text.
    s.itemLabelType = itemLabelTypeChoice->GetStringSelection();
    s.placeLabelType = placeLabelTypeChoice->GetStringSelection();
    s.collectorType = collectorTypeValue(collectorTypeChoice->GetSelection());
    s.collectorLeadingZeros = collectorLeadingZerosCheck->GetValue();
    s.scannerPrefix = scannerPrefixCtrl->keyCode;
    s.itemCodePrefix = itemCodePrefixText->GetValue();
    s.placeCodePrefix = placeCodePrefixText->GetValue();
    s.scannerLeadingZeros = scannerLeadingZerosCheck->GetValue();
    // Positions count from 0 and days from 1: position 14 is day 15. With nothing selected the
    // position is -1 and the day becomes 0, which the constructor shows again as no selection.
    s.calculationDay = calculationDayChoice->GetSelection() + 1;
    long months = 0;
    // The validator on the control limits what can be typed, but the text is still checked here.
    // An empty or unreadable text or a number outside 0 to 12 leaves the setting without a value,
    // which is not the same as 0 months.
    if (monthsOf(onceDeprMonthsText->GetValue(), months))
        s.onceDeprMonths = months;
    else
        s.onceDeprMonths.reset();
    s.valChangeOnlyAfterCalc = valChangeOnlyAfterCalcCheck->GetValue();
    // Rebuilds the names from the list itself, so that names and checks have the same length and
    // order. For items A, B and C with A and C checked the result is "A,C". With nothing checked
    // the result is empty, which markedColumns() turns into a mark on the first name when the
    // dialog opens again.
    const auto marked = [](wxCheckListBox* list) {
        wxArrayString names;
        std::vector<bool> checks;
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            names.Add(list->GetString(i));
            checks.push_back(list->IsChecked(i));
        }
        return joinMarkedColumns(names, checks);
    };
    s.changeLocDocFields = marked(changeLocDocFieldsList);
    s.changeOtherDocFields = marked(changeOtherDocFieldsList);
    s.showDocAfterGen = showDocAfterGenCheck->GetValue();
    return s;
}

void SettingsDialog::Implementation::okClicked(wxCommandEvent&) {
    // The object returned here has to live until the handler ends, so it is kept in a variable.
    // When it tests as false, an OK is already being handled and this one is dropped.
    const auto turn = saving.enter(dialog->FindWindow(wxID_OK));
    if (!turn)
        return;
    // The controls are read once, and the same copy is written, handed to the sink and kept as the
    // new values, so the three cannot differ.
    const ProgramSettings chosen = collect();
    const SettingsWriteResult result = writeProgramSettings(*settings, chosen);
    if (!result.saved) {
        // Nothing was kept: the user sees why at once and may try again or cancel.
        flushLog();
        return;
    }
    // Runs only after a successful write, so the receiver never gets a state that was not saved.
    // An empty std::function throws when called, hence the test.
    if (sysPrintDialogSink)
        sysPrintDialogSink(chosen.sysPrintDialog);
    // Replaced only now: after a failed write values still holds what was read at opening plus the
    // edits made through the label and collector editors, and the next OK collects from that
    // again.
    values = chosen;
    dialog->EndModal(wxID_OK);
}

SettingsDialog::SettingsDialog(wxWindow* parent, Database& database, RefreshCallback refresh,
                               SysPrintDialogSink sysPrintDialogSink)
    : DialogBase(parent, wxID_ANY, fromUtf8("Ustawienia programu"), wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
    , d_(std::make_unique<Implementation>()) {
    // The title bar icon is optional: when the picture does not load, the dialog keeps the default
    // icon and the rest is built as usual.
    const wxBitmap icon = loadPicture("sett_32.png");
    if (icon.IsOk()) {
        wxIcon shown;
        shown.CopyFromBitmap(icon);
        SetIcon(shown);
    }
    Implementation& d = *d_;
    d.dialog = this;
    // Only the address is kept, so the database must outlive the dialog. The editor buttons and
    // columnsWithAttribute() use it later.
    d.database = &database;
    d.refreshCallback = refresh;
    d.sysPrintDialogSink = std::move(sysPrintDialogSink);
    // The table object must exist before the settings are read and stays open as long as the
    // dialog, because okClicked() writes through the same object.
    d.settings = std::make_unique<TableIni>(database, settingsTable);
    d.values = readProgramSettings(*d.settings);
    // A reference to the record's values and not a copy: the controls below all start from what
    // was just read.
    const ProgramSettings& v = d.values;

    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("sett_64.png"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticBitmapCtrl"),
              0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    auto* right = new wxBoxSizer(wxVERTICAL);
    main->Add(right, 1, wxEXPAND | wxALL, border);
    auto* book = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    right->Add(book, 1, wxEXPAND);

    // Collects the editor buttons in the order they are created. The handlers at the end of the
    // constructor are matched by position, so a button added or moved on a page needs the same
    // change in that array.
    std::vector<Button*> editors;

    // "Podstawowe"
    {
        auto* page = new wxPanel(book);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxStaticBoxSizer* reports = addGroup(page, sizer, "Raporty bilansowe");
        wxWindow* box = reports->GetStaticBox();
        d.inventNoIdCheck = addCheck(box, reports, "Ozn. &inwent. zamiast ID w bilansach",
                                     "inventNoIdCheck", v.inventNoId);
        // SetFlag() replaces all flags of the item, so wxALL is given again: without it the border
        // set by addCheck() would be lost.
        reports->GetItem(d.inventNoIdCheck)->SetFlag(wxALIGN_CENTER_VERTICAL | wxALL);
        // Takes up the free width, which pushes the editor button to the right edge of the group.
        reports->AddStretchSpacer();
        editors.push_back(toolButton(box, "Tytuły &raportów bilansowych", "docs_16.png",
                                     "editBalanceReportsButton"));
        reports->Add(editors.back(), 0, wxALL, 3);

        wxStaticBoxSizer* other = addGroup(page, sizer, "Pozostałe ustawienia");
        // The variable box is set to the static box of each new group before its controls are
        // made. Left unchanged, the controls would become children of the previous group's box.
        box = other->GetStaticBox();
        auto* left = new wxBoxSizer(wxVERTICAL);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        editors.push_back(
            toolButton(box, "Edycja &tabel pomocniczych", "table_16.png", "editTablesButton"));
        buttons->Add(editors.back(), 1, wxALL, 3);
        editors.push_back(toolButton(box, "Strategia wyst. &dokumentów", "docs_16.png",
                                     "editDocumentStrategiesButton"));
        buttons->Add(editors.back(), 1, wxALL, 3);
        left->Add(buttons, 0, wxEXPAND);
        wxArrayString methods;
        // Shown translated but kept in the order of confirmationMethodNames, because collect()
        // turns the selected position back into a name from that array.
        for (const char* name : confirmationMethodNames)
            methods.Add(wxGetTranslation(name));
        d.confirmationMethodChoice =
            makeChoice(box, methods, confirmationMethodIndex(v.confirmationMethod),
                       "confirmationMethodChoice");
        left->Add(labelled(box, wxGetTranslation("Operations confirmation method:"),
                           d.confirmationMethodChoice),
                  0, wxEXPAND | wxALL, 3);
        other->Add(left, 0, wxEXPAND | wxRIGHT, border);
        auto* checks = new wxBoxSizer(wxVERTICAL);
        d.sysPrintDialogCheck = addCheck(box, checks, "Pokaż systemowe okno &wydruku",
                                         "sysPrintDialogCheck", v.sysPrintDialog);
        d.sortedLookupsCheck =
            addCheck(box, checks, "&Sortowane listy wyboru", "sortedLookupsCheck", v.sortedLookups);
        d.caseSensitiveFiltersCheck =
            addCheck(box, checks, "&Uwzględnij wielkość liter w filtrach danych przedmiotów",
                     "caseSensitiveFiltersCheck", v.caseSensitiveFilters);
        d.updateLookupsCheck = addCheck(box, checks, "A&ktualizuj dane po edycji tabeli pom.",
                                        "updateLookupsCheck", v.updateLookups);
        d.checkUpdatesCheck = addCheck(box, checks, "Sprawdzaj dostępność aktualizacji",
                                       "checkUpdatesCheck", v.checkUpdates);
        d.checkUpdatesCheck->SetToolTip(
            fromUtf8("Sprawdzaj dostępność aktualizacji przy uruchomieniu programu"));
        other->Add(checks, 1, wxEXPAND);
        page->SetSizer(sizer);
        // The page is added with an empty caption, and the caption is set in the next step. That
        // step addresses the page by its index, so it has to come after AddPage(): the newest page
        // is the last one, the page count less 1.
        book->AddPage(page, wxString());
        platform::setPageCaption(*book, book->GetPageCount() - 1, fromUtf8("&Podstawowe"));
    }

    // "Urządzenia"
    {
        auto* page = new wxPanel(book);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxStaticBoxSizer* labels = addGroup(page, sizer, "Wydruk etykiet");
        wxWindow* box = labels->GetStaticBox();
        // Two columns with gaps of 3 between rows and 6 between columns. Only the second one,
        // which holds the choices, grows with the dialog.
        auto* grid = new wxFlexGridSizer(2, 3, 6);
        grid->AddGrowableCol(1);
        // The order of these three texts carries meaning: the position is translated by
        // labelCommTypeIndex() and labelCommTypeCode(), and labelSettingsClicked() picks the
        // editor to open from it.
        wxArrayString devices;
        for (const char* item : {"Klasyczna drukarka atramentowa lub laserowa",
                                 "Drukarka kodów kreskowych - port COM lub LPT",
                                 "Drukarka kodów kreskowych - sterownik drukarki"})
            devices.Add(fromUtf8(item));
        d.labelDeviceChoice =
            makeChoice(box, devices, labelCommTypeIndex(v.labelCommType), "labelDeviceChoice");
        const wxString programDir = applicationDir();
        // The folders are read once, while the dialog is built, so templates added later appear
        // when it is opened again. Each list is used both as the items and for finding the stored
        // name, which keeps the positions in step.
        const wxArrayString itemTemplates = labelTemplateNames(itemLabelFolder(programDir));
        const wxArrayString placeTemplates = labelTemplateNames(placeLabelFolder(programDir));
        d.itemLabelTypeChoice =
            makeChoice(box, itemTemplates, labelTemplateIndex(itemTemplates, v.itemLabelType),
                       "itemLabelTypeChoice");
        d.placeLabelTypeChoice =
            makeChoice(box, placeTemplates, labelTemplateIndex(placeTemplates, v.placeLabelType),
                       "placeLabelTypeChoice");
        const std::pair<const char*, wxChoice*> rows[] = {
            {"Typ urządzenia:", d.labelDeviceChoice},
            {"Rodzaj etykiety dla przedmiotu:", d.itemLabelTypeChoice},
            {"Rodzaj etykiety dla lokalizacji:", d.placeLabelTypeChoice}};
        // Text and choice are added in turn, since the grid fills its two columns from left to
        // right.
        for (const auto& [label, choice] : rows) {
            grid->Add(text(box, fromUtf8(label)), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(choice, 1, wxEXPAND);
        }
        labels->Add(grid, 1, wxEXPAND | wxALL, 3);
        editors.push_back(
            toolButton(box, "Ustawienia wydruku &etykiet", "label_16.png", "labelSettingsButton"));
        labels->Add(editors.back(), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

        wxStaticBoxSizer* collector = addGroup(page, sizer, "Komunikacja z kolektorem");
        box = collector->GetStaticBox();
        auto* left = new wxBoxSizer(wxVERTICAL);
        auto* kind = new wxBoxSizer(wxHORIZONTAL);
        kind->Add(text(box, fromUtf8("Rodzaj kolektora:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  border);
        d.collectorTypeChoice = makeChoice(
            box, collectorTypeItems(), collectorTypeIndex(v.collectorType), "collectorTypeChoice");
        kind->Add(d.collectorTypeChoice, 1);
        left->Add(kind, 0, wxEXPAND | wxALL, 3);
        d.collectorLeadingZerosCheck =
            addCheck(box, left, "Obsługa wiodącego zera", "collectorLeadingZerosCheck",
                     v.collectorLeadingZeros);
        collector->Add(left, 1, wxEXPAND);
        editors.push_back(toolButton(box, "&Kolektor - parametry transmisji", "comm_16.png",
                                     "collectorCommSettingsButton"));
        collector->Add(editors.back(), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

        wxStaticBoxSizer* scanner = addGroup(page, sizer, "Skaner kodów kreskowych");
        box = scanner->GetStaticBox();
        d.scannerPrefixCtrl = new HotKeyCtrl(box, wxID_ANY, static_cast<int>(v.scannerPrefix));
        d.scannerPrefixCtrl->SetName("scannerPrefixCtrl");
        scanner->Add(labelled(box, fromUtf8("Prefiks czytnika:"), d.scannerPrefixCtrl), 1, wxALL,
                     3);
        d.itemCodePrefixText =
            new wxTextCtrl(box, wxID_ANY, v.itemCodePrefix, wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "itemCodePrefixText");
        scanner->Add(labelled(box, fromUtf8("Prefiks kodu przedmiotu:"), d.itemCodePrefixText), 1,
                     wxALL, 3);
        d.placeCodePrefixText =
            new wxTextCtrl(box, wxID_ANY, v.placeCodePrefix, wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "placeCodePrefixText");
        scanner->Add(labelled(box, fromUtf8("Prefiks kodu lokalizacji:"), d.placeCodePrefixText), 1,
                     wxALL, 3);
        d.scannerLeadingZerosCheck = addCheck(box, scanner, "Obsługa wiodącego zera",
                                              "scannerLeadingZerosCheck", v.scannerLeadingZeros);
        // Lines the box up with the bottom of the group, beside the text fields that stand under
        // their labels. wxALL is repeated to keep the border.
        scanner->GetItem(d.scannerLeadingZerosCheck)->SetFlag(wxALIGN_BOTTOM | wxALL);
        page->SetSizer(sizer);
        book->AddPage(page, wxString());
        platform::setPageCaption(*book, book->GetPageCount() - 1, fromUtf8("Urządze&nia"));
    }

    // "Księgowość i dokumenty"
    {
        auto* page = new wxPanel(book);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxStaticBoxSizer* depreciation = addGroup(page, sizer, "Naliczanie amortyzacji");
        wxWindow* box = depreciation->GetStaticBox();
        wxArrayString days;
        // Position 0 is day 1, so the stored day is reduced by 1 for the selection and collect()
        // adds it back: 31 selects position 30. A stored day outside 1 to 31 selects nothing.
        for (long day = 1; day <= 31; ++day)
            days.Add(shownNumber(day));
        d.calculationDayChoice =
            makeChoice(box, days, static_cast<int>(v.calculationDay - 1), "calculationDayChoice");
        depreciation->Add(labelled(box, fromUtf8("Dzień wstawiany w pole Data Ost Obliczeń:"),
                                   d.calculationDayChoice),
                          0, wxALL, 3);
        // Whole months from 0 to 12 only.
        d.onceDeprMonthsText = new wxTextCtrl(
            box, wxID_ANY, shownNumber(v.onceDeprMonths.value_or(0)), wxDefaultPosition,
            wxDefaultSize, 0, NumberValidator(NumberRestrictions(0, 12, 0)), "onceDeprMonthsText");
        auto* months =
            labelled(box, fromUtf8("Naliczenie amortyzacji jednorazowej:"), d.onceDeprMonthsText);
        // Continues the column that labelled() returned, so the unit stands directly under the
        // number field.
        months->Add(text(box, fromUtf8("miesięcy/miesiąc/miesiące\npo rozpoczęciu użytkowania")), 0,
                    wxTOP, 2);
        depreciation->Add(months, 0, wxALL, 3);
        auto* change = new wxBoxSizer(wxVERTICAL);
        d.valChangeOnlyAfterCalcCheck =
            addCheck(box, change, "Likwidacja lub zmiana wartości", "valChangeOnlyAfterCalcCheck",
                     v.valChangeOnlyAfterCalc);
        // The rest of the check box's sentence, kept as a separate text so that it can run over
        // several lines under the box.
        change->Add(
            text(box, fromUtf8("środki trwałe lub wart. niemat. i praw.\ntylko po naliczeniu "
                               "amortyzacji\nza dany miesiąc")),
            0, wxLEFT, 3);
        depreciation->Add(change, 0, wxALL, 3);

        wxStaticBoxSizer* documents = addGroup(page, sizer, "Generowanie dokumentów");
        box = documents->GetStaticBox();
        // The two lists differ in the attribute letter that selects their columns, 'L' here and
        // 'E' below. A column with both letters appears in both lists, and each list is stored
        // under its own setting.
        d.changeLocDocFieldsList = d.addColumnCheckList(
            box, documents,
            fromUtf8(
                "Generuj dokument zmiany lokalizacji tylko\ngdy zmieniono przynajmniej jedno z "
                "pól:"),
            d.columnsWithAttribute('L'), v.changeLocDocFields, "changeLocDocFieldsList");
        d.changeOtherDocFieldsList = d.addColumnCheckList(
            box, documents,
            fromUtf8(
                "Generuj dokument edycji właściwości tylko\ngdy zmieniono przynajmniej jedno z "
                "pól:"),
            d.columnsWithAttribute('E'), v.changeOtherDocFields, "changeOtherDocFieldsList");
        d.showDocAfterGenCheck = addCheck(box, documents, "Pokaż dokument po wykonaniu operacji",
                                          "showDocAfterGenCheck", v.showDocAfterGen);
        documents->GetItem(d.showDocAfterGenCheck)->SetFlag(wxALIGN_CENTER_VERTICAL | wxALL);
        page->SetSizer(sizer);
        book->AddPage(page, wxString());
        platform::setPageCaption(*book, book->GetPageCount() - 1,
                                 fromUtf8("Księ&gowość i dokumenty"));
    }

    right->Add(okCancelRow(this), 0, wxEXPAND | wxTOP, border);
    // The row of buttons must have been added before, as FindWindow() looks among the existing
    // children. The handler does not skip the event, so the dialog's default handling of OK does
    // not run and the dialog stays open when the write fails.
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &Implementation::okClicked, d_.get());
    using Handler = void (Implementation::*)(wxCommandEvent&);
    // In the order in which the buttons were put into editors: balance reports, auxiliary tables,
    // document strategies, labels, collector. The record is a wxEvtHandler, so wxWidgets drops
    // these bindings by itself when the record is destroyed before the buttons.
    const Handler handlers[] = {
        &Implementation::editBalanceReportsClicked, &Implementation::editTablesClicked,
        &Implementation::editDocumentStrategiesClicked, &Implementation::labelSettingsClicked,
        &Implementation::collectorCommSettingsClicked};
    for (std::size_t i = 0; i < editors.size() && i < std::size(handlers); ++i)
        editors[i]->Bind(wxEVT_BUTTON, handlers[i], d_.get());
    SetSizer(main);
    // Comes last, because the size depends on the sizers of all pages and on the button row.
    fitToContent();
}

SettingsDialog::~SettingsDialog() {
    // The table first, then the record with the controls' pointers; the window goes last.
    if (d_)
        d_->settings.reset();
}

} // namespace tavelon::ui
