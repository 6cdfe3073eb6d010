/*
 * Builds the SQL texts that tie a stocktake to its committees and deletes the two together. The
 * committees' condition is written once and reused inside the DELETE statement, so a window
 * filtered by it and the deletion pick the same rows.
 */
#include "main/register/stocktake_rules.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "main/register/operation_transaction.h"

#include <cstdint>

namespace tavelon::assets {

std::string stocktakeViewName(const std::string& stocktakeName) {
    return "#SPIS_" + stocktakeName;
}

std::string committeesFilter(const std::string& stocktakeName) {
    return kestrel::Literal("Nazwa Spisu") + "=" + kestrel::sqlLiteral(stocktakeName);
}

std::string committeesDeleteStatement(const std::string& stocktakeName) {
    return "DELETE FROM " + kestrel::Literal("Komisje") + " WHERE " +
           committeesFilter(stocktakeName);
}

bool deleteStocktakeWithCommittees(kestrel::IDatabase& database, const std::string& stocktakeName,
                                   const std::string& rowCondition) {
    // The committees go first and the stocktake's row second. The early return below leaves
    // without reaching commit().
    OperationTransaction transaction;
    // Starts at -1 so that a reported count of 0 alone means that no stocktake row matched.
    std::int64_t rows = -1;
    if (!database.execQuery(committeesDeleteStatement(stocktakeName)) ||
        !database.execQuery("DELETE FROM " + kestrel::Literal("Spisy") + " " + rowCondition,
                            &rows) ||
        rows == 0) {
        KESTREL_LOG("Stocktake " + stocktakeName + " not deleted");
        return false;
    }
    return transaction.commit();
}

} // namespace tavelon::assets
