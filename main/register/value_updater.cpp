#include "value_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "helpers.h"
#include "liquidation_steps.h"
#include "ui/core/schema_names.h"

namespace tavelon::assets {

ValueUpdater::ValueUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction)
    , balanceOn_(isBalanceDepreciationOn())
    , value_(std::string(schema::colInitialValue), std::string(schema::colAccumulated))
    , balance_(std::string(schema::colInitialValueBal), std::string(schema::colAccumulatedBal)) {
    setCaption(std::string(editOperation("ValueUpdater").caption));
    fieldValuesFilled.connect(this, &ValueUpdater::onFieldValuesFilled);
    beforeModify.connect(this, &ValueUpdater::onBeforeModify);
    setValuationColumns(*this, balanceOn_);
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
}

void ValueUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u!=NULL");
    value_.remember(*u);
    if (balanceOn_)
        balance_.remember(*u);
}

// Looks at no earlier result: after a No the run is undone anyway.
void ValueUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    // Every pass starts from the row as it was, whatever an earlier pass chose.
    value_.restore(*this);
    if (balanceOn_)
        balance_.restore(*this);
    if (enteredNegative(*this, value_, balanceOn_ ? &balance_ : nullptr)) {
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
