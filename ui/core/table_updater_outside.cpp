// The table updater's outside functions: the check of a record's values before it is written
// and the choice of a text and an amount for a pair of dialog fields.
#include "ui/core/outside_functions.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater_wip.h"
#include "ui/core/text_helpers.h"

#include <wx/log.h>

namespace tavelon::ui {

bool TableUpdater::ImplementationWIP::verifyValues() {
    if (!verifyWithDynLibs)
        return true;
    // The last column that names a check library decides the function; every such column
    // gives its value. The library keeps no translations, so values go as they are stored.
    wxString file;
    wxString function;
    wxString values;
    for (const TableUpdaterUnit& unit : columns) {
        const TableColumnDef* column = columnDef(unit);
        if (!column || column->verifyDynLibFile().empty())
            continue;
        file = column->verifyDynLibFile();
        function = column->verifyDynLibFunc();
        if (!values.empty())
            values += "\n";
        values += unit.value().MakeString();
    }
    if (file.empty() || function.empty())
        return true;

    OutsideFunction check(file, function);
    wxString answer;
    if (!check.check(values, answer))
        return false;
    if (answer.empty())
        return true;
    wxLogError("%s", answer);
    return false;
}

void TableUpdater::ImplementationWIP::onChooseClicked(const wxString& name) {
    if (!dialog)
        return;
    const TableColumnDef* pressed = findByAlias(tableDef->columns(), name);
    if (!pressed)
        return;
    const wxString file = pressed->chooseDynLibFile();
    const wxString function = pressed->chooseDynLibFunc();
    if (file.empty() || function.empty())
        return;

    // The first column with the same function holds the text, the second the amount.
    const TableColumnDef* pair[2] = {nullptr, nullptr};
    const TableUpdaterUnit* units[2] = {nullptr, nullptr};
    int found = 0;
    for (const TableUpdaterUnit& unit : columns) {
        const TableColumnDef* column = columnDef(unit);
        if (!column || column->chooseDynLibFile() != file || column->chooseDynLibFunc() != function)
            continue;
        pair[found] = column;
        units[found] = &unit;
        if (++found == 2)
            break;
    }
    if (found < 2 || pair[0]->type() != ftString || pair[1]->type() != ftCurrency)
        return;
    // A column that is not a field of the dialog has no text to read or set.
    for (const TableUpdaterUnit* unit : units)
        if (unit->modifyType() != mtWithDialog && unit->modifyType() != mtFromTable)
            return;

    PropertiesDialog& shown = *dialog;
    const wxString textField = pair[0]->displayName();
    const wxString amountField = pair[1]->displayName();
    double amount = 0.0;
    const wxString amountText = shown.getValue(amountField);
    if (!amountText.empty() && !stringToDouble(amountText, amount))
        amount = 0.0;
    wxString text = shown.getValue(textField);

    OutsideFunction choice(file, function);
    if (!choice.choose(amount, text))
        return;
    if (shown.isEnabled(textField))
        shown.setValue(textField, text);
    if (shown.isEnabled(amountField))
        shown.setValue(amountField, doubleToString(amount, 6));
}

} // namespace tavelon::ui
