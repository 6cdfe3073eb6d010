// The table updater's properties dialog: built from the units that need input, values taken
// back after OK.
#include "ui/core/properties_dialog.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater_wip.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

// Makes one field for each unit whose modify type is mtWithDialog or mtFromTable, in the order of
// columns. The result is empty, after an error message, when there is no factory or it makes no
// dialog, so a caller has to test it.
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
        // May be null: the field then has type ftNone, no restrictions and no list.
        const TableColumnDef* column = columnDef(unit);
        PropertiesDialogUnit field(unit.displayName(), column ? column->type() : ftNone,
                                   wxVariant());
        if (column) {
            field.setRequired(column->required());
            field.setNumberRestrictions(column->numberRestrictions());
            field.setStringRestrictions(column->stringRestrictions());
        }
        field.valueChanged.connect(this, &ImplementationWIP::onDialogUnitValueChanged);
        if (column && column->HasLookup()) {
            field.setList();
            wxString suffix;
            // The suffix is the value the other unit holds while the dialog is being built; it
            // stays empty when either name is empty or no unit matches.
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
        // A value the unit already has wins over the column's default. A null unit without a
        // column keeps the null variant given to the constructor.
        if (!unit.value().IsNull())
            field.setValue(unit.value());
        else if (column)
            field.setValue(column->defaultValue());
        made->addProperty(field);
    }
    return made;
}

// Fields and units are paired by display name; a field that matches no unit is passed over.
void TableUpdater::ImplementationWIP::takeDialogValues(PropertiesDialog& shown) {
    for (const PropertiesDialogUnit& field : shown.units())
        if (TableUpdaterUnit* unit = findByAlias(columns, field.displayName()))
            unit->setValue(field.value());
}

void TableUpdater::ImplementationWIP::onDialogCreated() {
    // The member is tested, not the dialog createPropDialog is still building, so a signal that
    // arrives before it is stored does nothing.
    if (!dialog)
        return;
    for (const PropertiesDialogUnit& field : dialog->units())
        onDialogUnitValueChanged(field.displayName());
}

// Listeners get the whole dialog, not the changed field. Changes reported before created() holds
// are dropped.
void TableUpdater::ImplementationWIP::onDialogUnitValueChanged(const wxString&) {
    if (!dialog || !dialog->created())
        return;
    owner->dialogUnitValueChanged.emit(dialog.get());
}

// Stops at the first column that names both a check file and a function, and gives 2.
int TableUpdater::ImplementationWIP::verifyValues() {
    if (!verifyWithDynLibs)
        return 0;
    for (const TableUpdaterUnit& unit : columns) {
        const TableColumnDef* column = columnDef(unit);
        if (column && !column->verifyDynLibFile().empty() && !column->verifyDynLibFunc().empty()) {
            // Nothing unchecked is written.
            wxLogError(_("The values of \"%s\" cannot be checked: checks through outside "
                         "libraries are not available."),
                       unit.displayName());
            return 2;
        }
    }
    return 0;
}

} // namespace tavelon::ui
