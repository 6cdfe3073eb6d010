/*
 * Keeps the tax and balance valuations as the row held them, so that derived operations can
 * recompute from the same start in each pass. onFieldValuesFilled must run before
 * restoreAndCheckEntered, because restoring an unremembered valuation throws.
 */
#include "main/register/updaters/valuation_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/balance_valuation.h"
#include "main/register/liquidation_steps.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ValuationUpdater::ValuationUpdater(kestrel::TComponent* owner, const EditOperationKind& kind,
                                   bool correction)
    : EditUpdater(owner, kind, correction)
    , balanceOn_(isBalanceDepreciationOn())
    , value_(std::string(schema::colInitialValue), std::string(schema::colAccumulated))
    , balance_(std::string(schema::colInitialValueBal), std::string(schema::colAccumulatedBal)) {
    fieldValuesFilled.connect(this, &ValuationUpdater::onFieldValuesFilled);
    setValuationColumns(*this, balanceOn_);
}

void ValuationUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u!=NULL");
    value_.remember(*u);
    // The balance pair is constructed in either case but remembered only when the table keeps it;
    // the same flag must guard each later use.
    if (balanceOn_)
        balance_.remember(*u);
}

bool ValuationUpdater::restoreAndCheckEntered() {
    value_.restore(*this);
    if (balanceOn_)
        balance_.restore(*this);
    // A null pointer leaves the balance value out of the check.
    return !enteredNegative(*this, value_, balanceOn_ ? &balance_ : nullptr);
}

} // namespace tavelon::assets
