#include "give_part_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "helpers.h"
#include "liquidation_steps.h"
#include "ui/core/schema_names.h"

namespace tavelon::assets {

GivePartUpdater::GivePartUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction)
    , balanceOn_(isBalanceDepreciationOn())
    , value_(std::string(schema::colInitialValue), std::string(schema::colAccumulated))
    , balance_(std::string(schema::colInitialValueBal), std::string(schema::colAccumulatedBal)) {
    setCaption(std::string(editOperation("GivePartUpdater").caption));
    fieldValuesFilled.connect(this, &GivePartUpdater::onFieldValuesFilled);
    beforeModify.connect(this, &GivePartUpdater::onBeforeModify);
    setValuationColumns(*this, balanceOn_);
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opPartialHandOver));
}

void GivePartUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u!=NULL");
    value_.remember(*u);
    if (balanceOn_)
        balance_.remember(*u);
}

void GivePartUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return;
    value_.restore(*this);
    if (balanceOn_)
        balance_.restore(*this);
    if (enteredNegative(*this, value_, balanceOn_ ? &balance_ : nullptr)) {
        result = 2;
        return;
    }
    const TMoney entered = value_.entered(*this);
    if (entered >= value_.previous()) {
        kestrel::showInfoBox("Wpisana wartość musi być mniejsza");
        result = 2;
        return;
    }
    value_.scale(*this);
    if (balanceOn_) {
        if (balance_.entered(*this) >= balance_.previous()) {
            kestrel::showInfoBox("Wpisana wartość bilansowa musi być mniejsza");
            result = 2;
            return;
        }
        balance_.scale(*this);
    }
    const std::string type(schema::opPartialHandOver);
    if (!assignItemDocument(*this, type) ||
        !writeDocumentField("Wartosc", plainAmountText(value_.previous() - entered)))
        result = 2;
}

bool GivePartUpdater::perform() {
    return performEditOperation(*this, editOperation("GivePartUpdater"), [this] {
        return editDocumentFields("Na podstawie\nZ dnia\nKomu") ? 0 : 1;
    });
}

} // namespace tavelon::assets
