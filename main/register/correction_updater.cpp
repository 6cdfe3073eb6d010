/*
 * Prepares and runs the correction of an item. The constructor reads the current item's loan state
 * and from it decides which columns the edit covers: a borrowed item gets the two initial values
 * only, another one the accounting columns and a fixed operation type as well. The document is
 * assigned later, in the handler that runs before the modification.
 */
#include "correction_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "platform/schema_names.h"

#include <exception>
#include <memory>

namespace tavelon::assets {

namespace {

// The accounting columns of an item that is not borrowed, in the order they are set.
const char* const kAccountingColumns[] = {
    "Symbol GUS",
    "Metoda Naliczania",
    "Stawka",
    "Podstawa Degr",
    "Wspolczynnik Degr",
    "Kwota amortyzacji",
    "Limit Kosztow",
    "Amort Za Miesiac",
    "Umorz Za Miesiac",
    "Umorzenie Narast",
    "Data Peln Umorz",
    "Metoda Nal. Bil.",
    "Stawka Bil.",
    "Podstawa Degr Bil.",
    "Wspolcz. Degr Bil.",
    "Kwota amortyzacji bil.",
    "Amort Za Miesiac Bil.",
    "Umorzenie Narast Bil.",
};

} // namespace

CorrectionUpdater::CorrectionUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("CorrectionUpdater").caption));
    // Connected ahead of the early return below, so a borrowed item's correction passes through
    // the document assignment too.
    beforeModify.connect(this, &CorrectionUpdater::onOwnBeforeModify);
    setColumnModifyType(std::string(schema::colInitialValue), kestrel::mtFromTable);
    setColumnModifyType(std::string(schema::colInitialValueBal), kestrel::mtFromTable);

    std::string loan;
    if (std::unique_ptr<kestrel::TmQuery> row = openCurrentItem()) {
        try {
            // When there is no row or the reading fails, loan stays empty and the item is handled
            // as one that is not borrowed.
            loan = row->FieldByName(std::string(schema::colLoan)).AsString();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The item's loan state cannot be read: ") + e.what());
        }
    }
    if (loan == schema::loanBorrowed)
        return;
    for (const char* column : kAccountingColumns)
        setColumnModifyType(column, kestrel::mtFromTable);
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType),
                   std::string(schema::opAccountingCorrection));
}

// Sets the result to 2 when no document could be assigned and otherwise leaves it as it came.
void CorrectionUpdater::onOwnBeforeModify(kestrel::TUpdaterResult& result) {
    if (!assignItemDocument(*this, std::string(schema::opAccountingCorrection)))
        result = 2;
}

bool CorrectionUpdater::perform() {
    return performEditOperation(*this, editOperation("CorrectionUpdater"));
}

} // namespace tavelon::assets
