#pragma once

// The purchase of a new item: its depreciation state computed from its method, a one-off or
// 30 % method depreciating at once, the inventory number and a document of type "zakup".

#include "main/register/updaters/add_updater.h"

#include <string>
#include <vector>

namespace tavelon::assets {

class NewItemUpdater : public AddUpdater {
public:
    NewItemUpdater(kestrel::TComponent* owner, bool correction);

    // Records the purchase once; true when written.
    bool perform();
    void onBeforeModify(kestrel::TUpdaterResult& result);

protected:
    // The low-value categories, which the purchase writes off at once.
    std::vector<std::string> oneOffCategories() const override;
};

} // namespace tavelon::assets
