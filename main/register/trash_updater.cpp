/*
 * Records the liquidation of an item: the constructor fixes the new status and operation type, and
 * perform() runs the shared edit operation with one extra step. The document is given in the
 * beforeModify handler, and the extra step then checks the depreciation date and asks for the
 * document's fields.
 */
#include "trash_updater.h"

#include "edit_operations.h"
#include "liquidation_steps.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

TrashUpdater::TrashUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("TrashUpdater").caption));
    beforeModify.connect(this, &TrashUpdater::onBeforeModify);
    setColumnModifyType(std::string(schema::colStatus), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colStatus), std::string(schema::statusLiquidated));
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opLiquidation));
}

void TrashUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    // Without a document the result becomes 2, so the failure reaches the updater through the
    // result and not by an exception.
    if (!assignItemDocument(*this, std::string(schema::opLiquidation)))
        result = 2;
}

bool TrashUpdater::perform() {
    return performEditOperation(*this, editOperation("TrashUpdater"), [this] {
        // A nonzero result is handed on unchanged and the document fields are not asked for.
        if (const int checked = depreciationDateStep(
                *this, "Aby zlikwidować przedmiot z określoną datą danych\nmusisz najpierw "
                       "wyliczyć amortyzację za dany miesiąc!"))
            return checked;
        // The step counts in codes, not in booleans: accepted fields give 0, refused ones 1.
        return editDocumentFields("Na podstawie\nZ dnia") ? 0 : 1;
    });
}

} // namespace tavelon::assets
