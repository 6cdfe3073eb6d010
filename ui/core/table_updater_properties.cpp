// The table updater's properties dialog: built from the units that need input, fields that
// depend on another kept up to date while the user types, values taken back after OK.
#include "ui/core/properties_dialog.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater_wip.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <vector>

namespace tavelon::ui {

PropertiesDialog::Owner TableUpdater::ImplementationWIP::createPropDialog(wxWindow* parent) {
    PropertiesDialog::Factory* factory = PropertiesDialog::factory();
    PropertiesDialog::Owner made(factory ? factory->create(parent) : nullptr);
    if (!made) {
        wxLogError(_("The properties dialog cannot be shown."));
        return made;
    }
    made->setTitle(dialogCaption());
    made->dialogCreated.connect(this, &ImplementationWIP::onDialogCreated);
    made->units().reserve(columns.size());
    for (const TableUpdaterUnit& unit : columns) {
        if (unit.modifyType() != mtWithDialog && unit.modifyType() != mtFromTable)
            continue;
        const TableColumnDef* column = columnDef(unit);
        PropertiesDialogUnit field(unit.displayName(), column ? column->type() : ftNone,
                                   wxVariant());
        if (column) {
            field.setRequired(column->required());
            field.setNumberRestrictions(column->numberRestrictions());
            field.setStringRestrictions(column->stringRestrictions());
        }
        field.valueChanged.connect(this, &ImplementationWIP::onDialogUnitValueChanged);
        // The dialog shows the "..." button of a field only when it has a handler.
        if (column && !column->chooseDynLibFile().empty() && !column->chooseDynLibFunc().empty())
            field.chooseClicked.connect(this, &ImplementationWIP::onChooseClicked);
        if (column && column->HasLookup()) {
            field.setList();
            wxString suffix;
            if (!column->lookupTable().empty() && !column->lookupTableSuffixField().empty())
                if (const TableUpdaterUnit* source =
                        findByAlias(columns, column->lookupTableSuffixField()))
                    suffix = source->value().MakeString();
            wxArrayString values;
            wxArrayString labels;
            column->GetLookupList(values, labels, suffix);
            field.setValues(values);
            field.setLabels(labels);
        }
        if (!unit.value().IsNull())
            field.setValue(unit.value());
        else if (column)
            field.setValue(column->defaultValue());
        made->addProperty(field);
    }
    return made;
}

void TableUpdater::ImplementationWIP::takeDialogValues(PropertiesDialog& shown) {
    for (const PropertiesDialogUnit& field : shown.units())
        if (TableUpdaterUnit* unit = findByAlias(columns, field.displayName()))
            unit->setValue(field.value());
}

void TableUpdater::ImplementationWIP::onDialogCreated() {
    if (!dialog)
        return;
    std::vector<wxString> names;
    for (const PropertiesDialogUnit& field : dialog->units())
        names.push_back(field.displayName());
    for (const wxString& name : names)
        onDialogUnitValueChanged(name);
}

void TableUpdater::ImplementationWIP::onDialogUnitValueChanged(const wxString& name) {
    if (!dialog || !dialog->created())
        return;
    // A rule that puts a text or a list into a field can make that field's panel report a
    // change, which runs the rules again: a field whose change is being handled is not handled
    // a second time inside it, so fields that depend on each other cannot loop.
    if (std::find(changingFields.begin(), changingFields.end(), name) != changingFields.end())
        return;
    changingFields.push_back(name);
    struct Leave {
        std::vector<wxString>& fields;
        ~Leave() { fields.pop_back(); }
    } leave{changingFields};

    PropertiesDialog& shown = *dialog;
    const wxString value = shown.getValue(name);
    for (const TableUpdaterUnit& unit : columns) {
        if (unit.modifyType() != mtWithDialog && unit.modifyType() != mtFromTable)
            continue;
        const TableColumnDef* column = columnDef(unit);
        if (!column)
            continue;
        const wxString field = column->displayName();
        if (column->condEnblField() == name) {
            const bool enabled = column->condEnblVal().Index(value, true) != wxNOT_FOUND;
            shown.setEnabled(field, enabled);
            if (!enabled)
                shown.setValue(field, wxString());
        }
        if (column->condReqField() == name)
            shown.setRequired(field, column->condReqVal().Index(value, true) != wxNOT_FOUND);
        if (!column->lookupTable().empty() && column->lookupTableSuffixField() == name) {
            wxArrayString values;
            wxArrayString labels;
            column->GetLookupList(values, labels, value);
            const wxString shownText = shown.getValue(field);
            shown.SetValues(field, values, labels);
            shown.setValue(field, shownText);
        }
    }
    owner->dialogUnitValueChanged.emit(dialog.get());
}

} // namespace tavelon::ui
