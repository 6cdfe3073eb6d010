#include "value_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "helpers.h"
#include "liquidation_steps.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ValueUpdater::ValueUpdater(kestrel::TComponent* owner, bool correction)
    : ValuationUpdater(owner, correction) {
    setCaption(std::string(editOperation("ValueUpdater").caption));
    beforeModify.connect(this, &ValueUpdater::onBeforeModify);
}

// Looks at no earlier result: after a No the run is undone anyway.
void ValueUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    // Every pass starts from the row as it was, whatever an earlier pass chose.
    if (!restoreAndCheckEntered()) {
        result = 2;
        return;
    }
    std::string type(schema::opValueIncrease);
    if (value_.entered(*this) < value_.previous()) {
        type = std::string(schema::opPartialLiquidation);
        value_.scale(*this);
        // The balance accumulation follows its own ratio, up or down, only when the tax value
        // falls.
        if (balanceOn_)
            balance_.scale(*this);
    }
    setColumnValue(std::string(schema::colOperationType), type);
    if (!assignItemDocument(*this, type))
        result = 2;
}

bool ValueUpdater::perform() {
    return performEditOperation(*this, editOperation("ValueUpdater"), [this] {
        return depreciationDateStep(*this, "Aby zmienić wartość przedmiotu z określoną datą "
                                           "danych\nmusisz najpierw wyliczyć amortyzację za dany "
                                           "miesiąc!");
    });
}

} // namespace tavelon::assets
