#pragma once

// The move of an item to another set (the items that share one "Ozn Inwent"): allowed into a
// new set, or into one whose first item has the same depreciation parameters.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

#include <string>

namespace tavelon::assets {

class SetUpdater : public EditUpdater {
public:
    SetUpdater(kestrel::TComponent* owner, bool correction);

    // Whether the item may join the set: the set has no item yet, or its first item (by "ID
    // Przedmiotu") has the item's depreciation method, rate, coefficient, amount (and their
    // balance counterparts when the table keeps the balance valuation) and cost limit. False,
    // logged, also when either row cannot be read.
    bool sameDepreciationParameters(const std::string& itemId, const std::string& targetSet);

private:
    // Refuses a set whose first item has other depreciation parameters.
    bool prepareModify(kestrel::TUpdaterResult& result) override;
};

// The statements that read the item and the first item of the set.
std::string setItemSql(const std::string& itemId);
std::string setMembersSql(const std::string& setColumn, const std::string& targetSet);

} // namespace tavelon::assets
