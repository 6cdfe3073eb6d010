/*
 * Hands a whole item over to another unit. The handler before the modification notes whether the
 * item is lent and to whom, then assigns the document; the callback in perform uses those notes to
 * decide whether the user or the loan names the recipient.
 */
#include "give_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "platform/schema_names.h"

#include <exception>
#include <memory>

namespace tavelon::assets {

GiveUpdater::GiveUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("GiveUpdater").caption));
    beforeModify.connect(this, &GiveUpdater::onBeforeModify);
    setColumnModifyType(std::string(schema::colStatus), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colStatus), std::string(schema::statusHandedOver));
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opHandOver));
}

void GiveUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    std::unique_ptr<kestrel::TmQuery> row = openCurrentItem();
    if (!row) {
        result = 2;
        return;
    }
    try {
        // Kept in members because the callback in perform needs both values.
        lent_ = row->FieldByName(std::string(schema::colLoan)).AsString() == schema::loanLent;
        contractor_ = row->FieldByName(std::string(schema::colContractor)).AsString();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item's loan cannot be read: ") + e.what());
        result = 2;
        return;
    }
    // Comes after the loan has been read, so that an unreadable item takes no document number.
    if (!assignItemDocument(*this, std::string(schema::opHandOver)))
        result = 2;
}

bool GiveUpdater::perform() {
    // The callback gives 0 when the dialog was confirmed, 1 when it was not and 2 when the
    // recipient cannot be written. For a lent item the dialog leaves out "Komu".
    return performEditOperation(*this, editOperation("GiveUpdater"), [this] {
        if (!lent_)
            return editDocumentFields("Na podstawie\nZ dnia\nKomu") ? 0 : 1;
        const bool confirmed = editDocumentFields("Na podstawie\nZ dnia");
        // A lent item goes to its contractor, whatever the dialog said; a cancel drops it again.
        if (!writeDocumentField("Komu", contractor_))
            return 2;
        return confirmed ? 0 : 1;
    });
}

} // namespace tavelon::assets
