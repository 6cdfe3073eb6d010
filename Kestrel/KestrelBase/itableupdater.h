#pragma once

// The one-row table updater: the insert, modification or deletion of one row of a described
// table, with its columns (one TTableUpdaterUnit per column of the table, each with the way its
// value is obtained, the value to write and the key value of the stored row), the properties
// dialog for the columns that need input, the history copy and the signals around the write.
// It starts no transaction: its callers own one.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "platform/history_copy.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

class IDatabase;

enum TUpdateKind : std::uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };

// How a column gets the value that is written.
enum TUpdaterModifyType : std::uint8_t {
    mtNone = 0,            // not written
    mtDirectValue = 1,     // set by code
    mtWithDialog = 2,      // entered in the properties dialog
    mtFromTable = 3,       // read from the stored row (modification), then the dialog
    mtCurrDate = 4,        // the server's date or time
    mtDirectFromTable = 5, // read from the stored row, not shown
    mtAutoInc = 6,         // stored maximum plus 1, in an insert
};

// What Execute and the beforeModify handlers give: 0 go on or done, 1 cancelled, 2 error.
using TUpdaterResult = int;

class TTableUpdaterUnit;

// A calculation hook; false stops the operation.
using TCalculateEvent = std::function<bool(TTableUpdaterUnit* unit)>;

class TTableUpdaterUnit : public TASCollectionItem {
public:
    explicit TTableUpdaterUnit(TCollection* collection);
    ~TTableUpdaterUnit() override;

    // From a column definition only: name, alias and native column, and the modify type of
    // a calculated (mtNone) or automatic-number (mtAutoInc) column. Anything else raises
    // EConvertError.
    void Assign(const TPersistent& source) override;

    // Name or alias of the column definition in the updater's table definition.
    std::string NativeColumn;
    TUpdaterModifyType ModifyType = mtFromTable;
    bool UseKeyDataSource = true;
    TCalculateEvent OnCalculate;

    TASValue& Value() { return value_; }
    const TASValue& Value() const { return value_; }
    TASValue& KeyValue() { return keyValue_; }
    const TASValue& KeyValue() const { return keyValue_; }
    // Copy into the column's own values.
    virtual void SetValue(const TASValue& value) { value_.Assign(value); }
    virtual void SetKeyValue(const TASValue& value) { keyValue_.Assign(value); }

private:
    TASValue value_;
    TASValue keyValue_;
};

class ITableUpdater : public TComponent {
public:
    explicit ITableUpdater(TComponent* owner);
    ~ITableUpdater() override;

    TUpdateKind UpdateKind = ukInsert;
    // Its data set's current row gives the key values of a modification or deletion; without
    // one the key values set by code are used. Not owned.
    TDataSource* KeyDataSource = nullptr;

    // Performs what UpdateKind says: 0 written (with run false: would be written), 1 cancelled
    // by the user or a beforeModify handler, 2 failed (also for a value the server cannot
    // store, such as NaN on a server without it: the user is told). Raises Exception for
    // programming errors (no table definition, a column without definition, automatic numbers
    // outside a transaction).
    virtual int Execute(bool run);

    // The steps of Execute.
    virtual bool HasDialogUnits();
    virtual bool CalculateAll();
    // "WHERE " and one condition per key column, in column order: the key as read, or with
    // useCurrentValues the value just written when it is set.
    virtual std::string KeyWhereClause(bool useCurrentValues);
    virtual bool FillKeyValues();
    virtual bool FillFieldValues();
    // False when nothing was copied.
    virtual bool CopyToHistory();
    virtual void InsertCurrDates();
    // Takes the numbers under a table lock held to the end of the caller's transaction, after
    // the record's values passed their verification; false when a number cannot be taken (the
    // user is told).
    bool InsertAutoIncValues();
    // Hands the values of the verified columns to the verification function that the last of
    // them names; false (the user told why) sends the user back to the dialog.
    bool VerifyValues();
    // Locks the stored row of a modification to the end of the caller's transaction and
    // compares it with the version read before the dialog; false, with the user told, when
    // another user changed or deleted it meanwhile, or when the user cancelled the wait for
    // another user's lock on it (waitCancelled_). True when no version was read. A changed
    // row is taken as the new version: the columns the user left as read get its values, the
    // ones the user changed keep theirs, and the user is told what the other user changed.
    bool StillAsRead();
    // Whether during the last Execute another user changed or deleted the row (the user was
    // told which); a change taken into the dialog may still have been written after it.
    bool changedMeanwhile() const { return changedMeanwhile_; }

    // The properties dialog: built from the dialog columns, shown, its values taken back.
    // The dialog exists only inside Dialog.
    virtual bool Dialog();
    // Null when no dialog can be made. The caller owns the dialog.
    virtual std::unique_ptr<IPropertiesDialog> CreatePropDialog(bool useCurrentValues);
    virtual void GetDialogValues(IPropertiesDialog* dialog);
    // The dialog's check at OK, once its values are in its units: a refusal keeps the dialog
    // open at the unit named. This one accepts every value.
    virtual TPropertyRefusal CheckDialogValues(IPropertiesDialog& dialog);
    // The dialog while Dialog runs, else null.
    IPropertiesDialog* dialog() const { return dialog_; }

    // Handlers of the dialog's signals; each acts only while the dialog is executing.
    // The dependent-field rules for every unit, as the dialog opens.
    virtual void RefreshDialogUnits();
    // The rules that depend on the unit: enabled (and emptied when not), required, the entries
    // of a lookup list whose table depends on it. A unit's rules never run again while they are
    // running, so fields that depend on each other cannot loop.
    virtual void DialogValueChanged(const std::string& name);
    // Calls the choice function of the unit's column for its text and amount pair.
    virtual void ChooseDialog(const std::string& name);
    // Inserts a new row into the unit's lookup table with a nested updater and selects it.
    virtual void AddLookupValue(const std::string& name);

    ITableDefinition* TableDef() const { return tableDef_; }
    // Stores the definition (not owned); on an updater without columns also makes one
    // column per column definition, in the definition's order. Existing columns stay.
    virtual void SetTableDef(ITableDefinition* definition);

    TtASCollection<TTableUpdaterUnit>& Columns() { return *columns_; }
    const TtASCollection<TTableUpdaterUnit>& Columns() const { return *columns_; }
    // Cleared and refilled from the given collection, whose items must be column definitions.
    virtual void SetColumns(const TCollection& columns);

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption) { caption_ = caption; }
    bool useHistory() const { return useHistory_; }
    bool verifyWithDynLibs() const { return verifyWithDynLibs_; }
    void setVerifyWithDynLibs(bool on) { verifyWithDynLibs_ = on; }

    // Columns by alias, then by name. A name that matches no column logs
    // "Warning: column <name> not exist" and changes nothing; getters then give "", 0, the
    // date-time 0 or false.
    void setColumnModifyType(const std::string& name, TUpdaterModifyType type);
    void clearColumnValue(const std::string& name);
    void setColumnValue(const std::string& name, const std::string& value);
    void setColumnValue(const std::string& name, const char* value);
    void setColumnValue(const std::string& name, int value);
    void setColumnValue(const std::string& name, double value);
    // As a date: the is-time flag is off.
    void setColumnValue(const std::string& name, const TDateTime& value);
    bool columnValueAssigned(const std::string& name) const;
    std::string columnValueAsString(const std::string& name) const;
    double columnValueAsDouble(const std::string& name) const;
    TDateTime columnValueAsDate(const std::string& name) const;
    std::string keyValueAsString(const std::string& name) const;

    // Emitted after the stored row was read for a modification.
    signal fieldValuesFilled;
    // Emitted with 0 before the verification and the statement; a handler sets 1 to cancel, 2
    // for an error. Automatic numbers are taken after it, once the verification has passed.
    signal_1<TUpdaterResult&> beforeModify;
    // A handler's wait for another user's lock was cancelled by the user, who was told so: the
    // error the handler then sets ends the run as cancelled, with nothing more said.
    void noteCancelledWait() { waitCancelled_ = true; }
    // Emitted after each value change in the properties dialog.
    signal_1<IPropertiesDialog*> dialogUnitValueChanged;
    // Emitted after a successful write (and history copy).
    signal updateCompleted;

private:
    TTableUpdaterUnit* column(const std::string& name) const;
    // The column's definition in TableDef, by its native column; null when there is none.
    TASTableColumnDef* definitionOf(const TTableUpdaterUnit& unit) const;
    // One value per key column, in column order: the key as read, or with useCurrentValues the
    // value just written when it is set.
    std::vector<platform::KeyConstant> keyConstants(bool useCurrentValues);
    // Whether any column is a key column of the table.
    bool hasKeyColumns() const;
    // The first key column whose key value (or, with useCurrentValues, value or key value) is
    // not set; null when every one is.
    const TTableUpdaterUnit* unsetKeyColumn(bool useCurrentValues);
    // False, with the user told, when the row to change cannot be named by its key.
    bool keyUsable(bool useCurrentValues);
    // Execute after its checks for programming errors.
    int executeSteps(bool run);
    // The dialog, the values' calculation, beforeModify and the verification, until they
    // pass: 0, or Execute's 1 or 2.
    int askAndCheck(bool withDialog);
    // The write with its checks: Execute's result, or -1 when another user's version was
    // taken into the dialog, which is to ask again.
    int writeChecked();
    // A lock another user may hold, taken with the wait shown on the current progress sink;
    // a cancelled wait is told to the user and remembered (waitCancelled_).
    enum class LockTaken { yes, cancelled, failed };
    LockTaken takeLock(IDatabase& database, const std::string& statement, const std::string& held);
    // Raises platform::NumberNotWritable for a value the server cannot store.
    std::string statement();
    bool isDialogUnit(const std::string& name) const;
    // Keeps the row's version and each column's value as read.
    void noteReadRow(const TDataSet& row);
    // Takes the newer stored row into the columns the user left alone and tells the user what
    // the other user changed.
    void takeNewerRow(const TDataSet& row);
    // New entries for a list unit, its text kept when the new list has it. Its own rules stay
    // quiet meanwhile; they run once afterwards when the text could not be kept.
    void relist(const std::string& name, const TStringList& items);

    ITableDefinition* tableDef_ = nullptr;
    std::unique_ptr<TtASCollection<TTableUpdaterUnit>> columns_;
    std::string caption_ = "Rekordy";
    bool useHistory_ = true;
    bool verifyWithDynLibs_ = true;
    IPropertiesDialog* dialog_ = nullptr;
    // Units whose rules are being applied (or whose list is being replaced).
    std::set<std::string> applying_;
    // The stored row of a modification as FillFieldValues read it: each column's name and text
    // (none for null).
    using RowVersion = std::vector<std::pair<std::string, std::optional<std::string>>>;
    std::optional<RowVersion> readVersion_;
    // Each column's value as read with readVersion_: a column still holding it was left alone
    // by the user, so a newer stored value may replace it.
    std::map<std::string, TASValue> readValues_;
    bool changedMeanwhile_ = false;
    // Set when StillAsRead took another user's version into the units: the dialog asks again.
    bool askAgain_ = false;
    // Set when the user cancelled the wait for another user's lock.
    bool waitCancelled_ = false;
    // The columns whose value the user changed in the dialog during this Execute.
    std::set<std::string> userChanged_;
};

// Shown when a row changed by another user since its dialog opened is not written.
inline constexpr const char* kChangedMeanwhile =
    "Dane przedmiotu zmienił w tym czasie inny użytkownik. Zmiana nie została zapisana.";
// The headline of the message that lists another user's changes taken into an open dialog.
inline constexpr const char* kChangedMeanwhileAsked =
    "Dane przedmiotu zmienił w tym czasie inny użytkownik. Zmiana nie została jeszcze zapisana.";
// Shown when the row an operation works on was deleted by another user meanwhile.
inline constexpr const char* kRemovedMeanwhile =
    "Przedmiotu nie ma już w ewidencji: usunął go w tym czasie inny użytkownik. Operacja nie "
    "została wykonana.";

// Whether "SELECT * FROM" the table can be opened on the global connection. A name that is no
// plain table name (a quote, a path) is taken as missing.
bool tableExists(const std::string& table);

// The call contracts of the outside functions (C calling convention): the amount and a text
// buffer of chooseBufferSize bytes, non-zero when something was chosen; an answer buffer of
// verifyBufferSize bytes, left empty when the values are accepted, and the values.
using TChooseFunction = int (*)(double* amount, char* text);
using TVerifyFunction = void (*)(char* answer, const char* values);
constexpr std::size_t chooseBufferSize = 1000;
constexpr std::size_t verifyBufferSize = 1024;

} // namespace tavelon::kestrel
