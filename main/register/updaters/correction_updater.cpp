/*
 * Sets up the accounting correction by choosing which columns the dialog offers, starting from
 * their stored values. The base constructor first turns the columns off, then this one opens the
 * two initial values and, unless the item is borrowed, the accounting columns. The course of the
 * operation itself comes from the base class.
 */
#include "main/register/updaters/correction_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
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
    : EditUpdater(owner, editOperation("CorrectionUpdater"), correction) {
    setColumnModifyType(std::string(schema::colInitialValue), kestrel::mtFromTable);
    setColumnModifyType(std::string(schema::colInitialValueBal), kestrel::mtFromTable);

    std::string loan;
    // The choice is made once, at construction, from the row selected then. An unreadable row
    // leaves the loan text empty, and the item is treated as not borrowed.
    if (std::unique_ptr<kestrel::TmQuery> row = openCurrentItem()) {
        try {
            loan = row->FieldByName(std::string(schema::colLoan)).AsString();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The item's loan state cannot be read: ") + e.what());
        }
    }
    if (loan == schema::loanBorrowed) {
        // The borrowed item keeps its operation type (its document is still the correction's).
        setColumnModifyType(std::string(schema::colOperationType), kestrel::mtNone);
        return;
    }
    for (const char* column : kAccountingColumns)
        setColumnModifyType(column, kestrel::mtFromTable);
}

} // namespace tavelon::assets
