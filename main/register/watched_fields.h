#pragma once

// The columns whose change makes a location or property change a document: their names, from
// a setting or a default, and their values before the dialog, ordered by the bytes of the
// names.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <map>
#include <string>

namespace tavelon::assets {

using WatchedFields = std::map<std::string, std::string>;

// The names of a setting split at ",", each taken exactly as it stands (blanks included); an
// empty setting gives the fallback alone, or nothing when the fallback is empty.
void watchedNames(const std::string& setting, const std::string& fallback,
                  kestrel::TStringList& names);
// Each name with the column's value as text now; "" for an unset value or a name that is no
// column of the update.
WatchedFields rememberWatched(const kestrel::ITableUpdater& update,
                              const kestrel::TStringList& names);
// Whether a watched column's value differs from the one remembered.
bool watchedChanged(const kestrel::ITableUpdater& update, const WatchedFields& watched);
// The remembered values in name order, each preceded by ", " when the text so far is not
// empty: "" and A give "A", A and "" give "A, ".
std::string previousValuesText(const WatchedFields& watched);

} // namespace tavelon::assets
