// The table updater's properties dialog: built from the units that need input, fields that
// depend on another kept up to date while the user types, and new lookup values inserted on
// the way.
#include "itableupdater.h"
#include "itableupdater_internal.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "platform/logged_statement.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tavelon::kestrel {

using updater_detail::inDialog;
using updater_detail::sameValue;

namespace {

// Clears the updater's dialog reference however Dialog is left.
class DialogReference {
public:
    // Writes through to the updater's own pointer. CreatePropDialog is virtual, so the pointer is
    // set here whichever override built the dialog.
    DialogReference(IPropertiesDialog*& reference, IPropertiesDialog* dialog)
        : reference_(reference) {
        reference_ = dialog;
    }
    ~DialogReference() { reference_ = nullptr; }
    // A copy would clear the shared pointer when it died, while the dialog is still running.
    DialogReference(const DialogReference&) = delete;
    DialogReference& operator=(const DialogReference&) = delete;

private:
    IPropertiesDialog*& reference_;
};

// Marks a unit as being worked on for the life of the object, unless it was already.
class Applying {
public:
    // insert().second is true only when the name was not yet in the set. An inner object for the
    // same name therefore removes nothing, and the mark stays until the outermost one ends.
    Applying(std::set<std::string>& units, const std::string& name)
        : units_(units)
        , name_(name)
        , inserted_(units.insert(name).second) {}
    ~Applying() {
        if (inserted_)
            units_.erase(name_);
    }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    std::set<std::string>& units_;
    std::string name_;
    bool inserted_;
};

const char* const kLookupRight = "Uzupełnianie tabel pomocnicznych";

} // namespace

// True only when the user confirmed. A dialog that could not be made and a cancelled one both give
// false, and then no value is copied to the columns here.
bool ITableUpdater::Dialog() {
    if (!tableDef_)
        throw Exception("ITableUpdater::Dialog: TableDef is NULL");
    // With true the fields start from the columns' current values, so a dialog shown again offers
    // what was entered before.
    std::unique_ptr<IPropertiesDialog> built = CreatePropDialog(true);
    if (!built)
        return false;
    // Declared after built and so destroyed before it: dialog_ is null again by the time the
    // dialog is freed.
    DialogReference reference(dialog_, built.get());
    // What each field showed as the dialog opened: a field that comes back otherwise is the
    // user's change, kept should another user's version have to be taken in.
    std::vector<TASValue> shown(static_cast<std::size_t>(built->Units().Count()));
    for (int i = 0; i < built->Units().Count(); ++i)
        shown[static_cast<std::size_t>(i)].Assign(built->Units().Items(i)->Val());
    const bool confirmed = built->Execute();
    if (confirmed) {
        for (int i = 0; i < built->Units().Count(); ++i) {
            const IPropertiesDialogUnit& unit = *built->Units().Items(i);
            // Only the opening and final values count: 5 changed to 7 and back to 5 is no change.
            // Units are matched by position, so none may be added or removed while the dialog
            // runs. Names are only added here, so a field changed in an earlier round stays marked
            // when the dialog is shown again.
            if (!sameValue(shown[static_cast<std::size_t>(i)], unit.Val(), unit.type))
                userChanged_.insert(unit.DisplayName());
        }
        GetDialogValues(built.get());
    }
    return confirmed;
}

// Builds one unit per dialog column, in column order. The display name is the link back: the
// signal handlers and GetDialogValues find the column or definition by it.
std::unique_ptr<IPropertiesDialog> ITableUpdater::CreatePropDialog(bool useCurrentValues) {
    IPropertiesDialogFactory* factory = IPropertiesDialogFactory::current();
    std::unique_ptr<IPropertiesDialog> built = factory ? factory->create() : nullptr;
    if (!built) {
        KESTREL_LOG("No properties dialog can be made");
        return nullptr;
    }
    dialog_ = built.get();
    built->Caption = caption_;
    built->dialogCreated.connect(this, &ITableUpdater::RefreshDialogUnits);
    // The raw pointer is captured because built itself moves to the caller. The function is stored
    // in the dialog it points to, so the two go together.
    built->checkValues = [this, dialog = built.get()] { return CheckDialogValues(*dialog); };
    // Rights fail closed: without an access manager nobody may add lookup values.
    const bool mayAddValues = IAccessManager::allowed(kLookupRight);
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* column = columns_->Items(i);
        if (!inDialog(column->ModifyType))
            continue;
        TASTableColumnDef* du = definitionOf(*column);
        // Type, restrictions and lookup data all come from the definition, so a dialog column
        // without one is a programming error, unlike in DialogValueChanged, which skips it.
        if (!du)
            assertionFailed(__FILE__, __LINE__, "du!=NULL");
        IPropertiesDialogUnit* unit = built->Units().Add();
        unit->setDisplayName(column->DisplayName());
        unit->type = du->type;
        unit->required = du->required;
        unit->setNumberRestrictions(du->numberRestrictions());
        unit->setStringRestrictions(du->stringRestrictions());
        unit->valueChanged.connect(this, &ITableUpdater::DialogValueChanged);
        if (!du->chooseDllFile().empty() && !du->chooseDllFunc().empty())
            unit->chooseClicked.connect(this, &ITableUpdater::ChooseDialog);
        if (!du->LookupTable.empty()) {
            unit->setList(true);
            unit->ListSource = du->LookupTable;
            std::string suffix;
            if (!du->lookupTableSuffixField().empty()) {
                // The first list goes by the suffix column's stored value, as the dialog shows
                // nothing yet. If that column is a dialog field too, RefreshDialogUnits fills the
                // list again from the text shown.
                const TTableUpdaterUnit* suffixColumn =
                    findByAlias(*columns_, du->lookupTableSuffixField());
                if (suffixColumn)
                    suffix = suffixColumn->Value().asString();
                else
                    KESTREL_LOG("Lookup suffix field " + du->lookupTableSuffixField() +
                                " is no column of the updater");
            }
            du->GetLookupList(&unit->Items, suffix);
            if (mayAddValues)
                unit->newValueClicked.connect(this, &ITableUpdater::AddLookupValue);
        }
        // With a column value of 5 and a default of 1, true shows 5 and false shows 1; an unset
        // column shows the default either way.
        unit->SetVal(useCurrentValues && column->Value().isSet() ? column->Value()
                                                                 : du->DefaultValue);
    }
    return built;
}

// Matches by name, not position, since columns outside the dialog have no unit. A unit without a
// column is passed over.
void ITableUpdater::GetDialogValues(IPropertiesDialog* dialog) {
    for (int i = 0; i < dialog->Units().Count(); ++i) {
        const IPropertiesDialogUnit* unit = dialog->Units().Items(i);
        if (TTableUpdaterUnit* column = findByAlias(*columns_, unit->DisplayName()))
            column->SetValue(unit->Val());
    }
}

TPropertyRefusal ITableUpdater::CheckDialogValues(IPropertiesDialog&) {
    return {};
}

bool ITableUpdater::isDialogUnit(const std::string& name) const {
    if (!dialog_)
        return false;
    for (int i = 0; i < dialog_->Units().Count(); ++i)
        if (dialog_->Units().Items(i)->DisplayName() == name)
            return true;
    return false;
}

// Each call also emits dialogUnitValueChanged, so that signal's handlers run as the dialog opens,
// before the user has typed anything.
void ITableUpdater::RefreshDialogUnits() {
    if (!dialog_ || !dialog_->executing())
        return;
    // The names are copied first because the rules change values and lists of the units while the
    // loop runs.
    std::vector<std::string> names;
    for (int i = 0; i < dialog_->Units().Count(); ++i)
        names.push_back(dialog_->Units().Items(i)->DisplayName());
    for (const std::string& name : names)
        DialogValueChanged(name);
}

// Searches the dialog columns for those whose definition names the changed field. One field may
// govern several columns, and one column may match all three rules. Setting a target can start the
// target's own rules in turn; applying_ ends a chain such as A, B, A at the second A.
void ITableUpdater::DialogValueChanged(const std::string& name) {
    if (!dialog_ || !dialog_->executing())
        return;
    if (applying_.count(name)) {
        // A list that one of its own rules refilled, or fields that depend on each other.
        KESTREL_LOG("Rules of property " + name + " are running already");
        return;
    }
    Applying applying(applying_, name);
    KESTREL_LOG("Properties dialog value changed: " + name);
    const std::string value = dialog_->getValue(name);
    // A password typed into the form is nothing for the log.
    KESTREL_LOG("New property value: " + (platform::isPasswordColumn(name) ? "***" : value));

    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* column = columns_->Items(i);
        if (!inDialog(column->ModifyType))
            continue;
        TASTableColumnDef* definition = definitionOf(*column);
        if (!definition)
            continue;
        const std::string target = definition->DisplayName();
        if (definition->condEnblField() == name) {
            // With the values "A" and "B" listed, "B" is found at 1 and enables the target; "C"
            // gives -1 and disables it.
            const bool enabled = definition->condEnblVal().IndexOf(value) >= 0;
            dialog_->setEnabled(target, enabled);
            // GetDialogValues takes disabled units too, so text left in one would still reach its
            // column.
            if (!enabled)
                dialog_->setValue(target, "");
        }
        if (definition->condReqField() == name)
            dialog_->setRequired(target, definition->condReqVal().IndexOf(value) >= 0);
        if (!definition->LookupTable.empty() && definition->lookupTableSuffixField() == name) {
            KESTREL_LOG("Property " + target +
                        " has conditional lookup list depending on changed field");
            TStringList list;
            definition->GetLookupList(&list, value);
            relist(target, list);
        }
    }
    // Comes after the rules, so handlers see their outcome. The unit is still marked, so a handler
    // that sets this same field does not start its rules again.
    KESTREL_EMIT_1(dialogUnitValueChanged, dialog_);
}

void ITableUpdater::relist(const std::string& name, const TStringList& items) {
    const std::string kept = dialog_->getValue(name);
    // Has to be read before Applying below, which puts the name into the set itself.
    const bool quiet = applying_.count(name) == 0;
    {
        // The refilled list reports its own changes; its rules wait for the outcome.
        Applying applying(applying_, name);
        dialog_->setItems(name, items);
        dialog_->setValue(name, kept);
    }
    // The mark is gone by now, so the call is not turned away. If "Y" was shown and the new list
    // still has it, nothing runs; if it was lost, the fields depending on this one must follow.
    if (quiet && dialog_->getValue(name) != kept)
        DialogValueChanged(name);
}

// Once a lookup definition is found, each way of failing, cancelling included, leaves the field
// empty.
void ITableUpdater::AddLookupValue(const std::string& name) {
    if (!dialog_ || !dialog_->executing() || !tableDef_)
        return;
    TASTableColumnDef* definition = findByAlias(tableDef_->columns(), name);
    if (!definition || definition->LookupTable.empty())
        return;

    std::string table = definition->LookupTable;
    std::string suffix;
    const std::string& suffixField = definition->lookupTableSuffixField();
    if (!suffixField.empty()) {
        // The suffix is read from the dialog, not from the column, which gets the typed text only
        // after the dialog is confirmed.
        if (!isDialogUnit(suffixField)) {
            KESTREL_LOG("Lookup suffix field " + suffixField + " is no field of the dialog");
            dialog_->setValue(name, "");
            return;
        }
        suffix = dialog_->getValue(suffixField);
        // Only the table name uses the changed text: table "T" with suffix "a b.c" gives
        // "T_a_b_c". The list is read again below with the suffix as typed.
        std::string changed = suffix;
        replaceAll(changed, " ", "_");
        replaceAll(changed, ".", "_");
        table = definition->LookupTable + "_" + changed;
        if (!tableExists(table)) {
            if (definition->lookupFallbackTable().empty()) {
                dialog_->setValue(name, "");
                return;
            }
            // The fallback table is used under its own name, without the suffix.
            table = definition->lookupFallbackTable();
        }
    }

    // The nested updater refers to the definition: it goes first.
    auto lookup = std::make_unique<ITableDefinition>(nullptr);
    lookup->setTableName(table);
    if (!lookup->editable()) {
        lookup.reset();
        dialog_->setValue(name, "");
        showInfoBox("Powiązana tabela z wartościami nie może być modyfikowana przez użytkownika.");
        return;
    }
    auto nested = std::make_unique<ITableUpdater>(nullptr);
    // The nested updater has no columns yet, so this makes them in the definition's order, which
    // lookupIndex below relies on. Its dialog and rule marks are its own, apart from those of the
    // open dialog.
    nested->SetTableDef(lookup.get());
    nested->UpdateKind = ukInsert;
    nested->setCaption(name + " - nowa wartość");
    // Starts as an error, so an exception from Execute is handled like a failed insert.
    int result = 2;
    try {
        result = nested->Execute(true);
    } catch (const std::exception& e) {
        // Raised inside a dialog's event: it ends here, with the value not added.
        KESTREL_LOG(std::string("Adding a lookup value failed: ") + e.what());
        showInfoBox(e.what());
    }
    if (result != 0) {
        dialog_->setValue(name, "");
        return;
    }
    // Read again after the insert so that the new row is among the entries before it is selected.
    TStringList list;
    definition->GetLookupList(&list, suffixField.empty() ? std::string() : suffix);
    dialog_->setItems(name, list);
    // A position among the lookup table's columns: with three columns, 1 takes the second one's
    // written value, while -1 or 3 selects nothing and empties the field.
    const int index = definition->lookupIndex();
    const std::string added = index >= 0 && index < nested->Columns().Count()
                                  ? nested->Columns().Items(index)->Value().asString()
                                  : std::string();
    dialog_->setValue(name, added);
}

} // namespace tavelon::kestrel
