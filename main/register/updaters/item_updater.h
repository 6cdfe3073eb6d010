#pragma once

// The base of every asset operation: a one-row update of the asset table with a correction
// flag (the same class corrects the item's last operation), the caption rule of corrections,
// the confirmation question asked before anything is written, and the run of the update inside
// one transaction with its follow-up steps.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/asset_form_rules.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::assets {

// The setting [Other] "Operations confirmation method" and its values.
inline constexpr const char* kConfirmationSection = "Other";
inline constexpr const char* kConfirmationKey = "Operations confirmation method";
inline constexpr const char* kConfirmationDialog = "Confirmation dialog";
inline constexpr const char* kNoConfirmation = "No confirmation";

// Whether the method asks before each write: only "Confirmation dialog", compared exactly.
bool confirmationAsked(const std::string& method);
// "Dane Potwierdzone" of a new row version: "tak" for "Confirmation dialog" and
// "No confirmation", "nie" for any other text (the two-stage method).
std::string confirmedDataValue(const std::string& method);
// The question asked before an operation of that caption is written.
std::string confirmationQuestion(const std::string& caption);
// The title of an operation's form on an item: the caption, then the item's inventory mark
// and name, so the user sees which asset the form acts on ("Likwidacja – ST-001 Budynek").
std::string itemFormTitle(const std::string& caption, const std::string& inventoryMark,
                          const std::string& name);
// The method stored in the settings of the current register context ("" when none is stored);
// raises kestrel::Exception when no context is installed.
std::string confirmationMethod();

class ItemUpdater : public kestrel::ITableUpdater {
public:
    ItemUpdater(kestrel::TComponent* owner, bool correction);

    bool correction() const { return correction_; }

    // The caption, prefixed with "Korekta - " in correction mode.
    void setCaption(const std::string& text);

    // The same modify type on the eight calculated depreciation columns, in their order; a
    // column the table lacks leaves only the framework's warning.
    void setCalculatedColumnsModifyType(kestrel::TUpdaterModifyType type);

    // beforeModify handler, connected first: asks the confirmation question when the method
    // says so; No cancels (result 1).
    void onBeforeModify(kestrel::TUpdaterResult& result);

    // Runs the update once inside its own operation transaction: Execute(true), then, after a
    // write, the follow-up steps (false undoes the operation as an error, 1 from a step as a
    // cancellation), then the commit. Returns 0 when committed, 1 when cancelled, 2 when
    // anything failed; in every case but 0 nothing of the operation stays stored. An exception
    // from a step or handler rolls back and passes on.
    int executeInTransaction(const std::function<int()>& followUp = {});

    // The form of an asset: amounts, rates and coefficients take no negative value, whatever
    // the column descriptions say.
    std::unique_ptr<kestrel::IPropertiesDialog> CreatePropDialog(bool useCurrentValues) override;
    // At OK: the parameters the chosen depreciation methods need and a "Data Danych" within
    // the asset's life (asset_form_rules), then the operation's own checks, then the question
    // about unusual dates (a date after today, a use begun before the purchase), whose No
    // goes back to the form.
    kestrel::TPropertyRefusal CheckDialogValues(kestrel::IPropertiesDialog& dialog) override;

    // The stored dates that bound the item's operations: those of the row acted on (nothing
    // for a new item) and, unless the operation is the one that takes the item in (or its
    // correction), the date of the operation that took it into the register.
    AssetStart storedStart();

protected:
    // Whether the operation takes the item into the register.
    virtual bool entersItem() const { return false; }
    // What an operation checks at OK beyond the shared rules, before any question is asked.
    virtual kestrel::TPropertyRefusal checkOwnValues(kestrel::IPropertiesDialog&) { return {}; }
    // The categories whose items the operation writes off at once whatever method was chosen.
    virtual std::vector<std::string> oneOffCategories() const { return {}; }

private:
    bool correction_;
};

// A dialog's values by column name, for the rules of asset_form_rules.
FormValueOf formValues(kestrel::IPropertiesDialog& dialog);

// The calculated depreciation columns, in the order they are set.
extern const char* const kCalculatedColumns[8];

} // namespace tavelon::assets
