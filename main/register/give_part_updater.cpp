/*
 * Hands over part of an item's value. Before the modification the entered amounts are checked
 * against the previous ones, the valuation is scaled, and the document is assigned with the
 * difference as its field; perform then asks for the remaining fields.
 */
#include "give_part_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "helpers.h"
#include "liquidation_steps.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

GivePartUpdater::GivePartUpdater(kestrel::TComponent* owner, bool correction)
    : ValuationUpdater(owner, correction) {
    setCaption(std::string(editOperation("GivePartUpdater").caption));
    beforeModify.connect(this, &GivePartUpdater::onBeforeModify);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opPartialHandOver));
}

void GivePartUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return;
    if (!restoreAndCheckEntered()) {
        result = 2;
        return;
    }
    const TMoney entered = value_.entered(*this);
    // An equal value is refused too, since nothing would be handed over: from 1000, 600 passes and
    // 1000 does not.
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
    // The document comes first because the field belongs to it; if it fails, the field is not
    // written. Going from 1000 to 600 stores 400 as "Wartosc".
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
