/*
 * Liquidates an item in two follow-up steps: the depreciation-date check, whose nonzero result is
 * passed on unchanged, then the document's fields, where a refusal returns 1 and cancels the
 * operation.
 */
#include "main/register/updaters/trash_updater.h"

#include "main/register/liquidation_steps.h"

namespace tavelon::assets {

TrashUpdater::TrashUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("TrashUpdater"), correction) {}

int TrashUpdater::followUp() {
    if (const int checked = depreciationDateStep(
            *this, "Aby zlikwidować przedmiot z określoną datą danych\nmusisz najpierw "
                   "wyliczyć amortyzację za dany miesiąc!"))
        return checked;
    return editDocumentFields("Na podstawie\nZ dnia") ? 0 : 1;
}

} // namespace tavelon::assets
