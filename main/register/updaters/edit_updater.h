#pragma once

// The base of the operations that change the item selected in the main window: a modification
// of that item's row in "Tavelon" that writes only the columns an operation names, with the
// state check that refuses an item in an unsuitable state, the document assignment that keeps
// the row's document in correction mode, the depreciation-date check and the additional fields
// of the operation's document. What the thirteen operations share comes from their row of the
// family's table (edit_operations.h): caption, status, operation type, the document and the
// run; each operation adds only what is its own.

#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "main/register/edit_operations.h"
#include "main/register/updaters/item_updater.h"

#include <functional>
#include <memory>
#include <string>

namespace tavelon::assets {

// Bits of the state check: each set bit refuses the operation on an item in that state.
enum ItemStateBit : int {
    stateError = 0x001,
    stateLiquidated = 0x002,
    stateBorrowed = 0x004,
    stateNotBorrowed = 0x008,
    stateLent = 0x010,
    stateNotLent = 0x020,
    stateHandedOver = 0x040,
    stateReturned = 0x080,
    stateConfirmed = 0x100,
    stateUnconfirmed = 0x200,
};

// Reads a column of the item's row as text ("" for null).
using ItemColumnReader = std::function<std::string(const std::string& column)>;

// The message of the first bit of the mask, from 0x001 upward, whose state the item is in; ""
// when no bit refuses. Only the columns of the set bits are read.
std::string itemStateRefusal(int mask, const ItemColumnReader& column);

// The state check on the current record of the data set: false, after showing the message of
// the first refusing bit, when the item may not undergo the operation. A data set without a
// current record or without a column a set bit reads refuses with "Problem z modyfikacją
// rekordu.".
bool checkItemState(const kestrel::TDataSet& dataset, int mask);

// The outcome of the depreciation-date check.
enum class ValueChangeCheck { Allowed, Refused, Failed };

// Shown when an operation cannot be written, and the answer of the check to an unreadable row.
inline constexpr const char* kModifyProblem = "Problem z modyfikacją rekordu.";
// Shows kModifyProblem, or, when the server went away under the last statement, that the
// connection was lost and the operation not saved.
void showModifyProblem();

class EditUpdater : public ItemUpdater {
public:
    // Writes the kind's caption, its "Status" and "Typ Operacji" when it names them, and
    // connects the beforeModify step that gives the operation its document by the kind's rule.
    // Raises kestrel::Exception when no register context is installed.
    EditUpdater(kestrel::TComponent* owner, const EditOperationKind& kind, bool correction);

    const EditOperationKind& kind() const { return kind_; }

    // The run: the state check (unless correcting, or always for the kinds that say so), the
    // update and its follow-up steps in one transaction, then the main window refreshed and
    // the kind's success message. False, with nothing stored, when the check refused it, the
    // user cancelled or anything failed ("Problem z modyfikacją rekordu." shown for failures).
    bool perform();

    // The document of the operation, filled by assignDocument: "" and 0 without one.
    const std::string& documentType() const { return documentType_; }
    int documentNumber() const { return documentNumber_; }

    // The state check on the selected item's row; mask 0 passes without reading it. A row that
    // cannot be opened refuses with "Problem z modyfikacją rekordu.".
    bool checkCurrentItemState(int mask);
    // The selected item's row, newly opened; null when it cannot be opened or is gone.
    std::unique_ptr<kestrel::TmQuery> openCurrentItem();

    // Gives the operation its document (called by beforeModify handlers). In correction mode
    // the row's document is kept: its type and number are read, nothing is written and no
    // number is drawn. False when the row or the document cannot be read: the handler then
    // fails the run (result 2).
    bool assignDocument(const std::string& category, const std::string& operationType);

    // Whether the value may change with the "Data Danych" entered: with [Calculations]
    // ValChangeOnlyAfterCalc on (the default), an item of the categories "tavelon" and "wart.
    // niemat. i praw." (stored or translated) only in the month of the last depreciation run,
    // never before a first run. Failed
    // when the row or the last run's date cannot be read; the caller then rolls back with
    // "Problem z modyfikacją rekordu.".
    ValueChangeCheck valueChangeCheck();
    bool valueChangeAllowed() { return valueChangeCheck() == ValueChangeCheck::Allowed; }

    // The fields dialog of the operation's document, one caption per line. An operation
    // without a document has no fields: true at once, nothing shown.
    bool editDocumentFields(const std::string& captions);
    // Stores one field of the operation's document; nothing without a document. False, logged,
    // when it cannot be stored.
    bool writeDocumentField(const std::string& key, const std::string& value);

    // The operation has no document after all: "" and 0 (its columns are the caller's).
    void forgetDocument() {
        documentType_.clear();
        documentNumber_ = 0;
    }

    // executeInTransaction with "Problem z modyfikacją rekordu." shown on result 2, or that
    // another user removed the item when its row is gone.
    int runOperation(const std::function<int()>& followUp = {});

    // The operation's form, titled with the caption and the selected item's inventory mark and
    // name (the caption alone when the row cannot be read).
    std::unique_ptr<kestrel::IPropertiesDialog> CreatePropDialog(bool useCurrentValues) override;

private:
    // Says that another user removed the selected item; the window lets its row go.
    void tellRemoved();

protected:
    // The operation's own part of beforeModify, run before its document is given; false, with
    // the result set, skips the document. The earlier result is the handler's to look at.
    virtual bool prepareModify(kestrel::TUpdaterResult& result);
    // Whether a kind with a document only on a change gets one in this pass.
    virtual bool documentWanted();
    // The operation type whose document is given: the kind's own.
    virtual std::string documentOperation() const;
    // The operation's own fields of its document, stored once it was given; false fails the
    // run.
    virtual bool completeDocument();
    // The steps after the write, inside the operation's transaction: 0 on, 1 cancelled, 2
    // failed.
    virtual int followUp();

private:
    // The beforeModify step every operation of the family shares.
    void onEditBeforeModify(kestrel::TUpdaterResult& result);
    // assignDocument for the operation type and the selected item's category (read from its
    // row outside correction mode); false when the row cannot be read or no document given.
    bool giveDocument(const std::string& operationType);

    // The calendar year of the operation's "Data Danych"; 0 when it has none.
    int dataYear() const;

    const EditOperationKind& kind_;
    std::string documentType_;
    int documentNumber_ = 0;
};

} // namespace tavelon::assets
