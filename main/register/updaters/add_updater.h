#pragma once

// The base of the operations that bring an item into the register: an insert into "Tavelon"
// (in correction mode the rewrite of the selected item's row) with the bookkeeping columns of
// a new item, the confirmation value, the inventory number made by the program folder's
// script, the document of the operation and the groups of depreciation columns the operations
// set together.

#include "main/register/money.h"
#include "main/register/updaters/item_updater.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::assets {

// The inventory-number script, looked for in the program folder.
inline constexpr const char* kInventoryNumberScript = "gen_ozn_inw.zrv";
// Shown when an adding operation cannot be written.
inline constexpr const char* kAddProblem =
    "Problem z dodaniem rekordu.\nMożliwe, że istnieje przedmiot o tym samym ID.";

class AddUpdater : public ItemUpdater {
public:
    // Raises kestrel::Exception when no register context is installed.
    AddUpdater(kestrel::TComponent* owner, bool correction);

    // beforeModify handler: "Dane Potwierdzone" by the confirmation method as stored now.
    void onBeforeModify(kestrel::TUpdaterResult& result);

    // The operation numbers its items by the script when the script is there: called by the
    // constructors of the operations that do. Whether it is there is decided again at each run.
    void prepareInventoryNumber();
    // "Ozn Inwent" from the script, when this run numbers by it. False, after the runner told
    // the user why, when the script failed: the handler then fails the run.
    bool generateInventoryNumber();
    // The operation's document; in correction mode the row keeps its own. False when it
    // cannot be given (the user was told).
    bool assignDocument(const std::string& category, const std::string& operationType);
    // "Data Peln Umorz": "Data Ost Obliczen" when "Umorzenie Narast" equals "Wartosc
    // Poczatkowa" to the grosz, else null.
    void setFullDepreciationDate();
    // The fifteen depreciation parameters, in their order.
    void setDepreciationParametersModifyType(kestrel::TUpdaterModifyType type);
    // "Zrodlo Finans." and "Dostawca".
    void setSourceColumnsModifyType(kestrel::TUpdaterModifyType type);

    // The modify type of a column the dialog asks for: mtWithDialog, in correction mode
    // mtFromTable (the dialog starts from the stored row).
    kestrel::TUpdaterModifyType dialogType() const;

    // Whether the script numbers the items of the current run.
    bool numbersByScript() const { return scriptThisRun_; }

    // A value the next run starts with (set after it has forgotten the last run's values),
    // for that run only.
    void presetValue(const std::string& column, const std::string& value);

protected:
    bool entersItem() const override { return true; }
    // At OK, after the shared checks: an inventory number another item holds makes the new
    // item a member of that item's set, refused when their depreciation parameters differ and
    // otherwise asked about (the default answer keeps the form). Not in correction mode.
    kestrel::TPropertyRefusal checkOwnValues(kestrel::IPropertiesDialog& dialog) override;

    // One run of the operation, the values of an earlier run forgotten: the type text and the
    // user name set, the row, its history version and its document written in one
    // transaction. True when recorded (the main window is refreshed); false when cancelled
    // or, after kAddProblem, when nothing could be written.
    bool run(const std::string& operationType);

private:
    std::filesystem::path scriptPath() const;

    bool scriptNumbering_ = false;
    bool scriptThisRun_ = false;
    std::vector<std::pair<std::string, std::string>> presets_;
};

// 30 % of an amount to the grosz, halves up: 1234.56 gives 370.37, 0.05 gives 0.02.
TMoney thirtyPercent(const TMoney& amount);
// The degressive bases of an operation from its methods and values: "Podstawa Degr" the
// initial value under a degressive method, else cleared; the same for the balance valuation
// when the table has it.
void fillDegressiveBase(kestrel::ITableUpdater& operation);
// An intangible item gets the classification symbol "000".
void applyIntangibleRule(kestrel::ITableUpdater& operation);

// The depreciation parameters set by setDepreciationParametersModifyType, in their order.
extern const char* const kDepreciationParameters[15];

} // namespace tavelon::assets
