/*
 * Keeps import choices in one function-local map, built on first use and keyed by the exact table
 * name; a later import overwrites the table's entry, and lookups return a copy.
 */
#include "ui/transfer/import_choices.h"

#include <map>

namespace tavelon::ui {

namespace {

std::map<wxString, ImportChoices>& kept() {
    static std::map<wxString, ImportChoices> choices;
    return choices;
}

} // namespace

std::optional<ImportChoices> lastImportChoices(const wxString& table) {
    const auto found = kept().find(table);
    if (found == kept().end())
        return std::nullopt;
    return found->second;
}

void keepImportChoices(const wxString& table, const ImportChoices& choices) {
    kept()[table] = choices;
}

void forgetImportChoices() {
    kept().clear();
}

} // namespace tavelon::ui
