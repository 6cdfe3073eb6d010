/*
 * Records that part of an item's value leaves it: prepareModify demands lower values and scales
 * the accumulations, completeDocument stores the difference, and followUp asks for the remaining
 * document fields.
 */
#include "main/register/updaters/give_part_updater.h"

#include "Kestrel/KestrelBase/idebug.h"

namespace tavelon::assets {

GivePartUpdater::GivePartUpdater(kestrel::TComponent* owner, bool correction)
    : ValuationUpdater(owner, editOperation("GivePartUpdater"), correction) {}

bool GivePartUpdater::prepareModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return false;
    if (!restoreAndCheckEntered()) {
        result = 2;
        return false;
    }
    // Equality is refused too: with 1000 before, entering 1000 fails, while 600 passes and
    // completeDocument later stores 400.
    if (value_.entered(*this) >= value_.previous()) {
        kestrel::showInfoBox("Wpisana wartość musi być mniejsza");
        result = 2;
        return false;
    }
    value_.scale(*this);
    if (balanceOn_) {
        if (balance_.entered(*this) >= balance_.previous()) {
            kestrel::showInfoBox("Wpisana wartość bilansowa musi być mniejsza");
            result = 2;
            return false;
        }
        balance_.scale(*this);
    }
    return true;
}

bool GivePartUpdater::completeDocument() {
    return writeDocumentField("Wartosc",
                              plainAmountText(value_.previous() - value_.entered(*this)));
}

int GivePartUpdater::followUp() {
    // A dialog not confirmed gives 1, a cancel, which undoes the write already made in the
    // transaction.
    return editDocumentFields("Na podstawie\nZ dnia\nKomu") ? 0 : 1;
}

} // namespace tavelon::assets
