#pragma once

// The import page's choices a user made last for a table, kept for the session: the next import
// of the same table starts from them (a file with a header line usually comes again with one).

#include <wx/string.h>

#include <optional>

namespace tavelon::ui {

struct ImportChoices {
    // The delimiter's position in its choice.
    int delimiter = 0;
    bool headers = false;
    bool operator==(const ImportChoices&) const = default;
};

// What was chosen at the table's last import in this session; none before the first.
std::optional<ImportChoices> lastImportChoices(const wxString& table);
void keepImportChoices(const wxString& table, const ImportChoices& choices);
// The library's stop: the next session starts afresh.
void forgetImportChoices();

} // namespace tavelon::ui
