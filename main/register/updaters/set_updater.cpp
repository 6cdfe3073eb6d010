/*
 * Moves an item to another set after comparing its depreciation parameters with those of the set's
 * first item. prepareModify takes the target from the entered inventory mark and the item from the
 * row's key, and turns a refusal into result 2. Both rows are read from the database, so the
 * comparison uses stored values and not those in the form.
 */
#include "main/register/updaters/set_updater.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "main/register/asset_form_rules.h"
#include "main/register/balance_valuation.h"
#include "main/register/register_context.h"
#include "platform/schema_names.h"

#include <exception>
#include <memory>
#include <vector>

namespace tavelon::assets {

std::string setItemSql(const std::string& itemId) {
    return "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + kestrel::sqlLiteral(itemId);
}

// The column name is quoted as an identifier by Literal and the set as a value by sqlLiteral; the
// two are not interchangeable.
std::string setMembersSql(const std::string& setColumn, const std::string& targetSet) {
    // Ordered, so that the same item speaks for the set every time.
    return "SELECT * FROM \"Tavelon\" WHERE " + kestrel::Literal(setColumn) + "=" +
           kestrel::sqlLiteral(targetSet) + " ORDER BY \"ID Przedmiotu\"";
}

SetUpdater::SetUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("SetUpdater"), correction) {
    setColumnModifyType(std::string(schema::colInventoryNumber), kestrel::mtFromTable);
}

bool SetUpdater::prepareModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return false;
    const std::string target = columnValueAsString(std::string(schema::colInventoryNumber));
    const std::string itemId = keyValueAsString(std::string(schema::colItemId));
    if (!sameDepreciationParameters(itemId, target)) {
        result = 2;
        return false;
    }
    return true;
}

bool SetUpdater::sameDepreciationParameters(const std::string& itemId,
                                            const std::string& targetSet) {
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (!database)
        return false;
    std::unique_ptr<kestrel::TmQuery> item = database->openRowQuery(setItemSql(itemId));
    if (!item) {
        KESTREL_LOG("sameDepreciationParameters: the item cannot be read");
        return false;
    }
    // The constant is a display name, so the table definition must resolve it before it can stand
    // in the statement.
    const std::string setColumn = TableDef()->resolveAlias(std::string(schema::colInventoryNumber));
    std::unique_ptr<kestrel::TmQuery> set =
        database->openQuery(setMembersSql(setColumn, targetSet));
    if (!set) {
        KESTREL_LOG("sameDepreciationParameters: the set cannot be read");
        return false;
    }
    // No row means the item opens a new set, so there is nothing to compare. This is settled
    // before the item's own row is looked at.
    if (set->Eof())
        return true;
    if (item->Eof()) {
        KESTREL_LOG("sameDepreciationParameters: the item " + itemId + " is gone");
        return false;
    }

    try {
        // Only the set's first row is read. Values are compared as text and the first difference
        // refuses the move; an item that is itself that first row matches itself.
        for (std::string_view parameter : setParameters(isBalanceDepreciationOn(*TableDef()))) {
            const std::string column(parameter);
            if (set->FieldByName(column).AsString() != item->FieldByName(column).AsString())
                return false;
        }
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("sameDepreciationParameters: ") + e.what());
        return false;
    }
    return true;
}

} // namespace tavelon::assets
