/*
 * Detects whether an edit touched certain columns: a name list is built, the columns' texts are
 * taken before the edit, and a later reading is compared with them. Both readings go through
 * valueText, so an unset value and a name that is no column both read as "" and never differ from
 * each other.
 */
#include "watched_fields.h"

#include "document_fields.h"

namespace tavelon::assets {

namespace {

bool isColumn(const kestrel::ITableUpdater& update, const std::string& name) {
    return kestrel::findByAlias(update.Columns(), name) != nullptr;
}

std::string valueText(const kestrel::ITableUpdater& update, const std::string& name) {
    // Asked only of columns: any other name would log a warning for nothing.
    if (!isColumn(update, name) || !update.columnValueAssigned(name))
        return "";
    return update.columnValueAsString(name);
}

} // namespace

void watchedNames(const std::string& setting, const std::string& fallback,
                  kestrel::TStringList& names) {
    names.Clear();
    if (setting.empty()) {
        if (!fallback.empty())
            names.Add(fallback);
        return;
    }
    std::string lines = setting;
    for (char& c : lines)
        if (c == ',')
            c = '\n';
    splitCaptions(lines, names);
}

WatchedFields rememberWatched(const kestrel::ITableUpdater& update,
                              const kestrel::TStringList& names) {
    WatchedFields watched;
    // A name listed twice lands on one map key, so it is compared and printed once.
    for (int i = 0; i < names.Count(); ++i)
        watched[names[i]] = valueText(update, names[i]);
    return watched;
}

bool watchedChanged(const kestrel::ITableUpdater& update, const WatchedFields& watched) {
    for (const auto& [name, before] : watched)
        if (valueText(update, name) != before)
            return true;
    return false;
}

std::string previousValuesText(const WatchedFields& watched) {
    std::string text;
    for (const auto& entry : watched) {
        // The test is on the text, not the position: "", "A", "", "B" gives "A, , B".
        if (!text.empty())
            text += ", ";
        text += entry.second;
    }
    return text;
}

} // namespace tavelon::assets
