#pragma once

// The texts that tie a stocktake to its committees and its saved view of the asset table.

#include <string>

namespace tavelon::kestrel {
class IDatabase;
}

namespace tavelon::assets {

// The saved view of the asset table that a stocktake is tied to: "#SPIS_" and its name.
std::string stocktakeViewName(const std::string& stocktakeName);
// The committees window's condition: the stocktake's committees only.
std::string committeesFilter(const std::string& stocktakeName);
// Deletes the stocktake's committees.
std::string committeesDeleteStatement(const std::string& stocktakeName);

// Deletes the stocktake's committees, then the row of "Spisy" that the condition ("WHERE ...",
// from its key) names, in one transaction: false, with nothing deleted, when a statement fails,
// no row was deleted or the commit is refused. Raises kestrel::Exception inside a transaction.
bool deleteStocktakeWithCommittees(kestrel::IDatabase& database, const std::string& stocktakeName,
                                   const std::string& rowCondition);

} // namespace tavelon::assets
