#include "main/register/updaters/item_updater.h"

#include "main/register/asset_form_rules.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/texception.h"
#include "main/register/operation_transaction.h"
#include "main/register/register_context.h"
#include "platform/item_title.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

const char* const kCalculatedColumns[8] = {
    "Podstawa Degr",     "Amort Za Miesiac",   "Umorz Za Miesiac",      "Umorzenie Narast",
    "Data Ost Obliczen", "Podstawa Degr Bil.", "Amort Za Miesiac Bil.", "Umorzenie Narast Bil.",
};

bool confirmationAsked(const std::string& method) {
    return method == kConfirmationDialog;
}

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
    beforeModify.connect(this, &ItemUpdater::onBeforeModify);
}

void ItemUpdater::setCaption(const std::string& text) {
    ITableUpdater::setCaption(correction_ ? "Korekta - " + text : text);
}

void ItemUpdater::setCalculatedColumnsModifyType(kestrel::TUpdaterModifyType type) {
    for (const char* column : kCalculatedColumns)
        setColumnModifyType(column, type);
}

void ItemUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (!confirmationAsked(confirmationMethod()))
        return;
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
        if (holdsNoNegative(unit.DisplayName()) && unit.numberRestrictions().Min < 0)
            unit.numberRestrictions().Min = 0;
    }
    return dialog;
}

kestrel::TPropertyRefusal ItemUpdater::CheckDialogValues(kestrel::IPropertiesDialog& dialog) {
    return depreciationParametersRefusal(formValues(dialog), oneOffCategories());
}

FormValueOf formValues(kestrel::IPropertiesDialog& dialog) {
    return [&dialog](std::string_view column) -> const kestrel::TASValue* {
        const kestrel::IPropertiesDialogUnit* unit =
            kestrel::findByAlias(dialog.Units(), std::string(column));
        return unit ? &unit->Val() : nullptr;
    };
}

int ItemUpdater::executeInTransaction(const std::function<int()>& followUp) {
    OperationTransaction transaction;
    int result = Execute(true);
    if (result == 0 && followUp)
        result = followUp();
    if (result != 0) {
        transaction.rollback();
        return result == 1 ? 1 : 2;
    }
    return transaction.commit() ? 0 : 2;
}

} // namespace tavelon::assets
