// The settings dialog's editors: the auxiliary tables (with changed lookup values carried into
// the assets), the label printing settings and the collector link.
#include "platform/prompter.h"
#include "ui/core/properties_dialog.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/table_picker_dialog.h"
#include "ui/labels/label_printers.h"
#include "ui/ports/comm_settings.h"
#include "ui/ports/comm_settings_dialog.h"
#include "ui/settings/lookup_propagation.h"
#include "ui/settings/settings_dialog.h"
#include "ui/users/user_manager.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <optional>
#include <string>
#include <vector>

namespace tavelon::ui {

namespace {

const wxString editorsAssetTable = "Tavelon";

// Hands the editor's updater to the propagation once the editor has made its controls.
struct EditorHook {
    // Both pointers are borrowed from the caller of the editor and must stay valid while it runs.
    // controlsCreated() uses them without a null check, so the hook is connected only when there
    // is a propagation.
    DbEditorDialog* editor = nullptr;
    LookupPropagation* propagation = nullptr;
    void controlsCreated() {
        // An editor without an updater is left alone: the table is then edited and nothing is
        // carried over.
        if (TableUpdater* updater = editor->tableUpdater())
            propagation->attach(*updater);
    }
};

// Runs one table editor until the user closes it. A null propagation means that the table is
// edited by itself, without carrying changed values into the assets.
void runTableEditor(wxWindow* parent, TableDefinition& table, LookupPropagation* propagation) {
    DbEditorDialog editor(parent, table);
    EditorHook hook{&editor, propagation};
    // Connected before execute(), as the signal would otherwise be missed. The hook lives on the
    // stack, which is enough because execute() returns before it goes out of scope.
    if (propagation)
        editor.controlsCreated.connect(&hook, &EditorHook::controlsCreated);
    editor.execute();
}

wxString currentUserName() {
    UserManager* users = UserManager::get();
    // Without a user manager the name is empty, and the propagation still runs.
    return users ? users->userName() : wxString();
}

// Edits a stored port text in the port dialog. A text that does not read (an empty one, or
// one with a warning) opens the default settings; Cancel keeps the text.
void editStoredPortText(wxWindow* parent, const std::set<CommSettingsDialog::Flags>& flags,
                        wxString& text) {
    // Works on a copy, so the stored text stays as it was unless the dialog is confirmed, even
    // when it could not be read. The parse below uses a temporary object and serves only as a
    // test.
    wxString working = text;
    if (!working.empty() && !CommSettings().fromString(working, false)) {
        wxLogWarning(_("The stored port settings \"%s\" cannot be read: the default settings "
                       "are shown."),
                     text);
        working.clear();
    }
    if (editPortSettings(parent, flags, working, true))
        text = working;
}

} // namespace

void SettingsDialog::Implementation::editTablesClicked(wxCommandEvent&) {
    // The box as shown now counts, not the stored key.
    const bool propagate = updateLookupsCheck->GetValue();
    // Needed by the picker and, further down, by the propagation. It is declared before both and
    // therefore outlives them.
    TableDefinition assets(*database, editorsAssetTable);
    wxString selected;
    {
        // The inner block destroys the picker before the editor opens, so the selected name is
        // copied out first.
        TablePickerDialog picker(dialog, database, &assets);
        if (picker.ShowModal() != wxID_OK)
            return;
        selected = picker.selectedTable();
    }
    // The picker can be confirmed without a table, and then there is nothing to edit.
    if (selected.empty())
        return;
    TableDefinition table(*database, selected);
    if (!propagate) {
        runTableEditor(dialog, table, nullptr);
        return;
    }
    // Lives for the whole run of the editor and is destroyed before the two table definitions
    // declared above it. The refresh goes through the record, which does nothing when the dialog
    // was given no callback.
    LookupPropagation propagation(assets, currentUserName(), [this] { refresh(); });
    runTableEditor(dialog, table, &propagation);
}

void SettingsDialog::Implementation::editDocumentStrategiesClicked(wxCommandEvent&) {
    TableDefinition table(*database, "StrategiaDokumentow");
    runTableEditor(dialog, table, nullptr);
}

void SettingsDialog::Implementation::editBalanceReportsClicked(wxCommandEvent&) {
    TableDefinition table(*database, "RaportyBilansowe");
    runTableEditor(dialog, table, nullptr);
}

void SettingsDialog::Implementation::labelSettingsClicked(wxCommandEvent&) {
    // Follows the device now selected in the choice, even if it is not saved yet. The case numbers
    // are the positions of the texts that the constructor puts into the choice.
    switch (labelDeviceChoice->GetSelection()) {
    case 0:
        editLabelLayout();
        break;
    case 1:
        // LPT ports stay available here, as this device may use a COM or an LPT port. The
        // collector's flags below rule them out.
        editStoredPortText(
            dialog,
            {CommSettingsDialog::standardSpeedsOnly, CommSettingsDialog::noDataBitsBelow7,
             CommSettingsDialog::noOneAndHalfStopBits, CommSettingsDialog::noMarkSpaceParity,
             CommSettingsDialog::noDualFlowControl},
            values.labelCommSettings);
        break;
    case 2:
        chooseLabelPrinter();
        break;
    default:
        // Reached when nothing is selected, which wxChoice reports as -1.
        wxLogError("%s", fromUtf8("Musisz wybrać typ urządzenia na którym odbędzie się wydruk "
                                  "etykiet."));
        break;
    }
}

void SettingsDialog::Implementation::collectorCommSettingsClicked(wxCommandEvent&) {
    editStoredPortText(
        dialog,
        {CommSettingsDialog::noLptPorts, CommSettingsDialog::standardSpeedsOnly,
         CommSettingsDialog::noDataBitsBelow7, CommSettingsDialog::noOneAndHalfStopBits,
         CommSettingsDialog::noMarkSpaceParity, CommSettingsDialog::noDualFlowControl,
         CommSettingsDialog::dtrFixed, CommSettingsDialog::infraredAvailable},
        values.collectorCommSettings);
}

void SettingsDialog::Implementation::editLabelLayout() {
    PropertiesDialog::Factory* factory = PropertiesDialog::factory();
    // With no factory, or when it creates no form, the button does nothing and the record keeps
    // its layout.
    PropertiesDialog::Owner form(factory ? factory->create(dialog) : nullptr);
    if (!form)
        return;
    form->setTitle(fromUtf8("Ustawienia wydruku etykiet"));
    wxArrayString yesNo;
    yesNo.Add("tak");
    yesNo.Add("nie");
    // Adds one numeric row to the form. Counts start at 1, since a row or page without labels
    // makes no sense, while sizes and gaps may be 0. The label is also the key by which the value
    // is found after the form closes, so the texts here and in the second half must be changed
    // together.
    const auto number = [&](const char* label, FieldType type, const wxVariant& value) {
        PropertiesDialogUnit unit(fromUtf8(label), type, value);
        if (type == ftInteger)
            unit.setNumberRestrictions(NumberRestrictions(1, 9999, 0));
        else
            unit.setNumberRestrictions(NumberRestrictions(0, 9999, 2));
        form->units().push_back(unit);
    };
    const auto flag = [&](const char* label, bool value) {
        form->units().emplace_back(fromUtf8(label), yesNo, wxArrayString(),
                                   wxVariant(wxString(value ? "tak" : "nie")));
    };
    // A reference to the record: the fields are filled from it now and assigned only after the
    // form is confirmed, so Cancel leaves the layout untouched.
    ProgramSettings& v = values;
    number("Etykiet w wierszu", ftInteger, wxVariant(v.labelsInRow));
    number("Wierszy na stronie", ftInteger, wxVariant(v.rowsInPage));
    number("Szerokość etykiety (mm)", ftFloat, wxVariant(v.labelWidth));
    number("Wysokość etykiety (mm)", ftFloat, wxVariant(v.labelHeight));
    number("Odstęp w poziomie (mm)", ftFloat, wxVariant(v.horizontalSpace));
    number("Odstęp w pionie (mm)", ftFloat, wxVariant(v.verticalSpace));
    flag("Obramowanie etykiety", v.labelBorder);
    number("Szerokość modułu kodu kreskowego (mm)", ftFloat, wxVariant(v.barcodeModuleWidth));
    number("Wysokość kodu kreskowego (mm)", ftFloat, wxVariant(v.barcodeHeight));
    flag("Kod kreskowy czytelny dla człowieka", v.barcodeHumanReadable);
    if (!form->execute())
        return;

    // Gives a null value when no row has the label. The two numeric readers below take null as
    // "keep the old number".
    const auto value = [&](const char* label) {
        const PropertiesDialogUnit* unit = findByAlias(form->units(), fromUtf8(label));
        return unit ? unit->value() : wxVariant();
    };
    // The form may hand back a whole number as a double. It is then cut to its whole part, so 3.0
    // becomes 3.
    const auto whole = [&](const char* label, long& field) {
        const wxVariant got = value(label);
        if (!got.IsNull())
            field = static_cast<long>(got.GetType() == "double" ? got.GetDouble() : got.GetLong());
    };
    // The opposite case: a size typed without decimals may arrive as a long, and 50 becomes 50.0.
    const auto real = [&](const char* label, double& field) {
        const wxVariant got = value(label);
        if (!got.IsNull())
            field = got.GetType() == "long" ? static_cast<double>(got.GetLong()) : got.GetDouble();
    };
    whole("Etykiet w wierszu", v.labelsInRow);
    whole("Wierszy na stronie", v.rowsInPage);
    real("Szerokość etykiety (mm)", v.labelWidth);
    real("Wysokość etykiety (mm)", v.labelHeight);
    real("Odstęp w poziomie (mm)", v.horizontalSpace);
    real("Odstęp w pionie (mm)", v.verticalSpace);
    // Unlike the numbers, a flag does not keep its old state when the value is missing: anything
    // but "tak" counts as no.
    v.labelBorder = value("Obramowanie etykiety").MakeString() == "tak";
    real("Szerokość modułu kodu kreskowego (mm)", v.barcodeModuleWidth);
    real("Wysokość kodu kreskowego (mm)", v.barcodeHeight);
    v.barcodeHumanReadable = value("Kod kreskowy czytelny dla człowieka").MakeString() == "tak";
}

void SettingsDialog::Implementation::chooseLabelPrinter() {
    wxArrayString printers;
    wxString problem;
    if (!listPrinters(printers, problem)) {
        wxLogError("%s", _("The list of printers cannot be read.") + "\n" + problem);
        return;
    }
    // Same order as printers, so that the position of the answer can be used in both lists.
    std::vector<std::string> names;
    for (const wxString& printer : printers)
        names.push_back(printer.utf8_string());
    std::optional<std::size_t> current;
    // Compared with regard to case. When the stored printer is not in the list, the question opens
    // without a current choice.
    if (const int found = printers.Index(values.labelPrinterName, true); found != wxNOT_FOUND)
        current = static_cast<std::size_t>(found);
    const std::optional<std::size_t> chosen = platform::Prompter::current().askChoice(
        "Wybierz drukarkę", "Wybierz drukarkę dla wydruku etykiet:", names, current);
    // No answer keeps the stored printer. The new name goes into the record only and is written
    // when the settings dialog is closed with OK.
    if (chosen && *chosen < printers.size())
        values.labelPrinterName = printers[*chosen];
}

} // namespace tavelon::ui
