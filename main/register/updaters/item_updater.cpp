/*
 * Carries what the register's updaters share: the confirmation before a write, the limits and
 * checks of the form, and the transaction around the write. CheckDialogValues tests the entered
 * values against the dates storedStart reads from the database, and the beforeModify handler may
 * still cancel. executeInTransaction joins the write and its follow-up, so both are stored or
 * neither. Results mean the same throughout: 0 goes on, 1 is a cancel, 2 a failure.
 */
#include "main/register/updaters/item_updater.h"

#include "main/register/asset_form_rules.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/texception.h"
#include "main/register/operation_transaction.h"
#include "main/register/register_context.h"
#include "platform/item_title.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <exception>

namespace tavelon::assets {

const char* const kCalculatedColumns[8] = {
    "Podstawa Degr",     "Amort Za Miesiac",   "Umorz Za Miesiac",      "Umorzenie Narast",
    "Data Ost Obliczen", "Podstawa Degr Bil.", "Amort Za Miesiac Bil.", "Umorzenie Narast Bil.",
};

bool confirmationAsked(const std::string& method) {
    return method == kConfirmationDialog;
}

// Both known methods give yes, whether or not a question is asked; any other text, including the
// empty default of confirmationMethod, gives no.
std::string confirmedDataValue(const std::string& method) {
    return std::string(method == kConfirmationDialog || method == kNoConfirmation
                           ? schema::valueYes
                           : schema::valueNo);
}

std::string confirmationQuestion(const std::string& caption) {
    return "Czy jesteś pewny, że chcesz wykonać operację\n\"" + caption + "\"?";
}

std::string itemFormTitle(const std::string& caption, const std::string& inventoryMark,
                          const std::string& name) {
    return platform::itemTitle(caption, inventoryMark, name);
}

std::string confirmationMethod() {
    RegisterContext* context = registerContext();
    if (!context)
        throw kestrel::Exception("confirmationMethod: no register context");
    return context->settings().ReadString(kConfirmationSection, kConfirmationKey, "");
}

ItemUpdater::ItemUpdater(kestrel::TComponent* owner, bool correction)
    : ITableUpdater(owner)
    , correction_(correction) {
    // Connected in the base constructor, ahead of the handlers that derived constructors add;
    // those look at the result this one may set.
    beforeModify.connect(this, &ItemUpdater::onBeforeModify);
}

void ItemUpdater::setCaption(const std::string& text) {
    // In correction mode "Istniejący Przedmiot" becomes "Korekta - Istniejący Przedmiot"; the
    // confirmation question quotes the caption in that form.
    ITableUpdater::setCaption(correction_ ? "Korekta - " + text : text);
}

void ItemUpdater::setCalculatedColumnsModifyType(kestrel::TUpdaterModifyType type) {
    for (const char* column : kCalculatedColumns)
        setColumnModifyType(column, type);
}

void ItemUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (!confirmationAsked(confirmationMethod()))
        return;
    // The 1 marks a cancel, which executeInTransaction keeps apart from a failure.
    if (!kestrel::askYesNo(confirmationQuestion(caption())))
        result = 1;
}

std::unique_ptr<kestrel::IPropertiesDialog> ItemUpdater::CreatePropDialog(bool useCurrentValues) {
    std::unique_ptr<kestrel::IPropertiesDialog> dialog =
        ITableUpdater::CreatePropDialog(useCurrentValues);
    if (!dialog)
        return dialog;
    for (int i = 0; i < dialog->Units().Count(); ++i) {
        kestrel::IPropertiesDialogUnit& unit = *dialog->Units().Items(i);
        // Only a negative minimum is raised to 0; a stricter one, say 5, stays as it is.
        if (holdsNoNegative(unit.DisplayName()) && unit.numberRestrictions().Min < 0)
            unit.numberRestrictions().Min = 0;
    }
    return dialog;
}

// The checks that refuse outright come first and the first refusal wins, so the user is asked
// about unusual dates only when nothing else stands in the way.
kestrel::TPropertyRefusal ItemUpdater::CheckDialogValues(kestrel::IPropertiesDialog& dialog) {
    const FormValueOf values = formValues(dialog);
    if (kestrel::TPropertyRefusal refusal =
            depreciationParametersRefusal(values, oneOffCategories());
        refusal.refused())
        return refusal;
    const AssetStart stored = storedStart();
    if (kestrel::TPropertyRefusal refusal = dataDateRefusal(values, stored); refusal.refused())
        return refusal;
    if (kestrel::TPropertyRefusal refusal = checkOwnValues(dialog); refusal.refused())
        return refusal;
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    const int today = database ? dayOf(database->serverDate()) : 0;
    const std::optional<DateQuestion> question = unusualDatesQuestion(values, today, stored);
    if (!question)
        return {};
    // Only Yes writes: Enter and a closed box go back to the form.
    const platform::Answer answer = platform::Prompter::current().question(
        platform::MessageKind::Question, "Tavelon", question->text,
        platform::ButtonYes | platform::ButtonNo, platform::Answer::No);
    if (answer == platform::Answer::Yes)
        return {};
    // The text is empty because the question has already told the user what is unusual; the unit
    // still says which entry it concerns.
    return {question->unit, ""};
}

// Gathers the dates that bound a modification. Whatever cannot be read keeps its initial value, so
// callers must accept a partly filled result.
AssetStart ItemUpdater::storedStart() {
    AssetStart start;
    RegisterContext* context = registerContext();
    if (UpdateKind != kestrel::ukModify || !context)
        return start;
    std::string id;
    try {
        const std::unique_ptr<kestrel::TmQuery> row = context->openCurrentItem();
        if (!row || row->Eof())
            return start;
        const auto day = [&](std::string_view column) {
            // A missing column and a null both give 0, the mark of an unknown day.
            const kestrel::TField* field = row->FindField(std::string(column));
            return field && !field->IsNull() ? dayOf(field->AsDateTime()) : 0;
        };
        start.registered = day(schema::colRegistrationDate);
        start.acquired = day(schema::colAcquisitionDate);
        // Read after the two dates, so a failure here still returns them; the id is needed only
        // for the history query below.
        id = std::to_string(row->FieldByName(std::string(schema::colItemId)).AsLargeInt());
    } catch (const std::exception& e) {
        // Not known, not bounded: the operation is refused no more than before.
        KESTREL_LOG(std::string("The item's dates cannot be read: ") + e.what());
        return start;
    }
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (entersItem() || !database)
        return start;
    std::string entering;
    // Builds the list for IN, with a comma before each literal except the first.
    for (std::string_view type :
         {schema::opPurchase, schema::opOpeningBalance, schema::opTakeOver, schema::opBorrowing})
        entering += (entering.empty() ? "" : ",") + kestrel::sqlLiteral(std::string(type));
    const std::unique_ptr<kestrel::TmQuery> first = database->openRowQuery(
        "SELECT MIN(" + kestrel::Literal(std::string(schema::colDataDate)) + ") FROM " +
        kestrel::Literal("Historia") + " WHERE " +
        kestrel::Literal(std::string(schema::colItemId)) + "=" + id + " AND " +
        kestrel::Literal(std::string(schema::colOperationType)) + " IN (" + entering + ")");
    try {
        // MIN over no matching rows still yields one row, holding null, so testing Eof alone would
        // not be enough.
        if (first && !first->Eof() && first->FieldCount() > 0 && !first->Fields(0).IsNull())
            start.entered = dayOf(first->Fields(0).AsDateTime());
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item's entry cannot be read: ") + e.what());
    }
    return start;
}

FormValueOf formValues(kestrel::IPropertiesDialog& dialog) {
    // The returned function refers to the dialog and hands out pointers to its live values, so it
    // must not outlive the dialog. A column without a unit gives null.
    return [&dialog](std::string_view column) -> const kestrel::TASValue* {
        const kestrel::IPropertiesDialogUnit* unit =
            kestrel::findByAlias(dialog.Units(), std::string(column));
        return unit ? &unit->Val() : nullptr;
    };
}

int ItemUpdater::executeInTransaction(const std::function<int()>& followUp) {
    OperationTransaction transaction;
    int result = Execute(true);
    // The follow-up runs only after a successful write and before the commit, so its cancel or
    // failure takes the write back as well.
    if (result == 0 && followUp)
        result = followUp();
    if (result != 0) {
        transaction.rollback();
        // Any code other than 0 and 1 is reported as 2, and so is a commit that fails.
        return result == 1 ? 1 : 2;
    }
    return transaction.commit() ? 0 : 2;
}

} // namespace tavelon::assets
