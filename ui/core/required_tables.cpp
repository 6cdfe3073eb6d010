/*
 * Builds CREATE TABLE statements and creates tables along with the settings tables that go with
 * them. createRequiredTables makes _SYSTEM and _VIEWS and stores the version; createTable makes
 * the described table, then its description table, and fills that through a TableIni. Both run
 * each CREATE through runCreate and return false at the first step that fails, without dropping
 * what was already made.
 */
#include "ui/core/required_tables.h"

#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_ini.h"
#include "ui/core/text_helpers.h"

namespace tavelon::ui {

namespace {

// Section and Key hold the setting's place and Value its text; the sizes differ by table, and
// primaryKey is SQL text with the names already quoted.
Database::TableDef settingsTable(const wxString& name, int sectionSize, int keySize, int valueSize,
                                 const wxString& primaryKey) {
    Database::TableDef def;
    def.name = name;
    def.primaryKey = primaryKey;
    def.columns.emplace_back("Section", ftString, sectionSize);
    def.columns.emplace_back("Key", ftString, keySize);
    def.columns.emplace_back("Value", ftString, valueSize);
    return def;
}

// Some servers fail a CREATE that worked and only had something to say: a failure whose new
// diagnostic is a notice still counts as done.
bool runCreate(Database& database, const Database::TableDef& def) {
    const SqlUnifier* unifier = database.sqlUnifier();
    if (!unifier)
        return false;
    // Taken before the statement runs, since an older notice could otherwise excuse a failure that
    // recorded nothing new.
    const wxArrayString before = database.errorHistory();
    if (database.execQuery(createTableStatement(def, *unifier)))
        return true;
    return database.errorHistory() != before && database.lastError().Contains("NOTICE:");
}

wxString path(const wxString& section, const wxString& key) {
    return "/" + section + "/" + key;
}

// Writes the members that differ from their defaults, in the order the readers expect them.
bool writeColumn(TableIni& ini, const Database::ColumnDef& c) {
    // Built from the same name, type and size, so min, max and precision are compared with what
    // the constructor gives for this very column.
    const Database::ColumnDef defaults(c.name, c.type, c.size);
    auto text = [&](const char* key, const wxString& value) {
        // A value left out counts as success, so the chain below goes on; it stops at the first
        // write that fails. Alias of column Total goes to /Total/Alias.
        return value.empty() || ini.Write(path(c.name, key), value);
    };
    auto flag = [&](const char* key, bool value) {
        return !value || ini.Write(path(c.name, key), true);
    };
    auto real = [&](const char* key, float value, float unset) {
        return value == unset || ini.Write(path(c.name, key), static_cast<double>(value));
    };
    return flag("PrimaryKey", c.primaryKeyFlag) && text("Alias", c.alias) &&
           text("CharRestr", c.charRestr) && flag("Required", c.required) &&
           text("Attributes", c.attributes) && real("Min", c.min, defaults.min) &&
           real("Max", c.max, defaults.max) &&
           (c.precision == defaults.precision ||
            ini.Write(path(c.name, "Precision"), static_cast<long>(c.precision))) &&
           text("Default", c.defaultValue) && text("LookupTable", c.lookupTable) &&
           text("LookupTableSuffixField", c.lookupTableSuffixField) &&
           text("LookupFallbackTable", c.lookupFallbackTable) && flag("Calculated", c.calculated) &&
           text("ChooseDllFile", c.chooseDllFile) && text("ChooseDllFunc", c.chooseDllFunc) &&
           text("VerifyDllFile", c.verifyDllFile) && text("VerifyDllFunc", c.verifyDllFunc) &&
           text("CondEnblField", c.condEnblField) && text("CondEnblVal", c.condEnblVal) &&
           text("CondReqField", c.condReqField) && text("CondReqVal", c.condReqVal) &&
           text("Type", c.typeText);
}

} // namespace

wxString createTableStatement(const Database::TableDef& def, const SqlUnifier& unifier) {
    wxString columns;
    for (const Database::ColumnDef& c : def.columns) {
        if (!columns.empty())
            columns += ", ";
        columns += Literal(c.name) + " " + unifier.typeName(c.type, c.size);
        // The quotes are part of the search: with the key text "Section", "Key" both those columns
        // become NOT NULL and Value does not, and a column Key is not found inside "SubKey".
        if (def.primaryKey.Contains(Literal(c.name)))
            columns += " NOT NULL";
    }
    wxString sql = "CREATE TABLE " + Literal(def.name) + " ( " + columns;
    if (!def.primaryKey.empty())
        sql += ", PRIMARY KEY(" + def.primaryKey + ") ";
    return sql + " )";
}

bool Database::createRequiredTables(const wxString& version) {
    if (!runCreate(*this, settingsTable("_SYSTEM", 30, 30, 30, "\"Section\", \"Key\"")))
        return false;
    if (!runCreate(*this, settingsTable("_VIEWS", 50, 30, 64, "\"Section\",\"Key\"")))
        return false;
    // The version is written last, as its table has to exist first.
    TableIni ini(*this, "_SYSTEM");
    return ini.Write("/Application/Version", version);
}

bool Database::createTable(const TableDef* def) {
    if (!def || !runCreate(*this, *def))
        return false;
    // A table named Orders is described in _OrdersD.
    const wxString descriptionTable = "_" + def->name + "D";
    if (!runCreate(*this, settingsTable(descriptionTable, 32, 32, 200, "\"Section\",\"Key\"")))
        return false;
    TableIni ini(*this, descriptionTable);
    // Settings of the whole table go under the section #, those of a column under the column's own
    // name.
    if (!def->historyTable.empty() && !ini.Write("/#/HistoryTable", def->historyTable))
        return false;
    // Only the exception is stored: an editable table gets no entry.
    if (!def->editable && !ini.Write("/#/EditableTable", wxString("0")))
        return false;
    for (const ColumnDef& column : def->columns)
        if (!writeColumn(ini, column))
            return false;
    return true;
}

} // namespace tavelon::ui
