#include "main/register/updaters/value_updater.h"

#include "main/register/liquidation_steps.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ValueUpdater::ValueUpdater(kestrel::TComponent* owner, bool correction)
    : ValuationUpdater(owner, editOperation("ValueUpdater"), correction) {
    // The type is chosen in each pass.
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
}

// Looks at no earlier result: after a No the run is undone anyway.
bool ValueUpdater::prepareModify(kestrel::TUpdaterResult& result) {
    // Every pass starts from the row as it was, whatever an earlier pass chose.
    if (!restoreAndCheckEntered()) {
        result = 2;
        return false;
    }
    operationType_ = std::string(schema::opValueIncrease);
    if (value_.entered(*this) < value_.previous()) {
        operationType_ = std::string(schema::opPartialLiquidation);
        value_.scale(*this);
        // The balance accumulation follows its own ratio, up or down, only when the tax value
        // falls.
        if (balanceOn_)
            balance_.scale(*this);
    }
    setColumnValue(std::string(schema::colOperationType), operationType_);
    return true;
}

int ValueUpdater::followUp() {
    return depreciationDateStep(*this, "Aby zmienić wartość przedmiotu z określoną datą "
                                       "danych\nmusisz najpierw wyliczyć amortyzację za dany "
                                       "miesiąc!");
}

} // namespace tavelon::assets
