/*
 * Hands an item over to another unit: prepareModify takes the loan state and contractor from the
 * row before the write, and followUp uses them to decide whether the recipient is asked for or
 * filled in.
 */
#include "main/register/updaters/give_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/schema_names.h"

#include <exception>
#include <memory>

namespace tavelon::assets {

GiveUpdater::GiveUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("GiveUpdater"), correction) {}

bool GiveUpdater::prepareModify(kestrel::TUpdaterResult& result) {
    std::unique_ptr<kestrel::TmQuery> row = openCurrentItem();
    if (!row) {
        result = 2;
        return false;
    }
    try {
        // Both are kept in members because followUp runs after the write and needs the state from
        // before it.
        lent_ = row->FieldByName(std::string(schema::colLoan)).AsString() == schema::loanLent;
        contractor_ = row->FieldByName(std::string(schema::colContractor)).AsString();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item's loan cannot be read: ") + e.what());
        result = 2;
        return false;
    }
    return true;
}

int GiveUpdater::followUp() {
    if (!lent_)
        return editDocumentFields("Na podstawie\nZ dnia\nKomu") ? 0 : 1;
    // The answer waits until "Komu" is stored, so a failed store gives 2 even after a cancel.
    const bool confirmed = editDocumentFields("Na podstawie\nZ dnia");
    // A lent item goes to its contractor, whatever the dialog said; a cancel drops it again.
    if (!writeDocumentField("Komu", contractor_))
        return 2;
    return confirmed ? 0 : 1;
}

} // namespace tavelon::assets
