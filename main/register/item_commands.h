#pragma once

// The logic behind the main window's commands, apart from any window: which operation a choice
// of the add and edit dialogs makes, the correction of an item's last operation by its type,
// the item selected for an edit, the queries handed to the dialog library, the refusals of the
// document, label and attachment commands, and the printing of documents after an operation.
// The main module's handlers pass in its windows' queries and call these.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "dialog_library.h"
#include "main/register/updaters/item_updater.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavelon::assets {

class NewItemUpdater;
class ExistingItemUpdater;
class BorrowUpdater;
class TakeUpdater;

// Refusals of the commands.
inline constexpr const char* kEmptyTableForEdit =
    "Nie można dokonać operacji edycji na\npustej tabeli przedmiotów.";
inline constexpr const char* kNoIdColumnForEdit =
    "Brak kolumny <ID Przedmiotu> w widoku.\nPrzedmiot do edycji jest identyfikowany po\nswoim "
    "ID, kolumna ta musi występować w widoku\naby dokonać jakiejkolwiek operacji z okna Edycja.";
inline constexpr const char* kNoItems = "Brak przedmiotow w bazie";
inline constexpr const char* kNoIdColumn = "Brak wymaganej kolumny <ID Przedmiotu> w widoku";
inline constexpr const char* kNoIdValue =
    "Brak wymaganej wartości w kolumnie <ID Przedmiotu> w wybranym wierszu";
inline constexpr const char* kLentItemWarning =
    "Przedmiot jest aktualnie użyczony.\nMożliwe jest przekazanie tylko temu samemu odbiorcy";
inline constexpr const char* kNoCorrection =
    "Korekta jest niemożliwa dla ostatnio wykonanej operacji";
inline constexpr const char* kNoDocument = "Ostatnia zmiana nie jest skojarzona z dokumentem.";
inline constexpr const char* kDocumentCorrected =
    "Korekta ostatniego dokumentu została przeprowadzona.";
inline constexpr const char* kNoHistoryDocumentColumns =
    "Brak kolumny <Typ Dokumentu>, <Nr Dokumentu> lub <Data Danych> w widoku.";

// The answers of the edit dialog that are no operation of the family.
inline constexpr int kCorrectLastOperation = 13;
inline constexpr int kLastDocumentInfo = 14;
// The states that refuse a correction or the last document's information: entered in error,
// data confirmed.
inline constexpr int kCorrectionStateMask = 0x101;

// "SELECT * FROM \"Tavelon\"" with " WHERE " and the conditions when there are any.
std::string viewQuery(const std::string& table, const std::string& conditions);
// The one document of the history: its type as a literal, its number as an amount (7 gives
// 7.00) and the year of "Data Danych" in the dialect's form.
std::string historyDocumentQuery(const std::string& type, int number, int year,
                                 const kestrel::ISqlUnifier& dialect);

// "ID Przedmiotu" of the current row as text; nothing, after telling the user, when the rows are
// empty (or there are none) or the view lacks the column.
std::optional<std::string> selectCurrentItem(const kestrel::TDataSet* rows);
// The current row's "ID Przedmiotu" for the label and attachment commands: also refused when
// the value is null. The label command needs it as a number: a value that is not one is refused
// as a missing one.
std::optional<std::string> requiredItemId(const kestrel::TDataSet* rows);
std::optional<int> requiredNumericItemId(const kestrel::TDataSet* rows);

// The adding operations the module keeps between clicks: its own members, null until made on
// first use; their owner deletes them.
struct KeptAddingOperations {
    NewItemUpdater*& newItem;
    ExistingItemUpdater*& existingItem;
    BorrowUpdater*& borrow;
    TakeUpdater*& take;
};

// The kept operation for an answer of the add dialog (0 purchase, 1 existing item, 2 borrowing,
// 3 taking over), made with the owner when there is none yet; null for any other answer.
ItemUpdater* keptAddingOperation(int answer, kestrel::TComponent* owner,
                                 KeptAddingOperations& kept);
// The scanner's operation for an id that the table lacks: the same kept object.
ExistingItemUpdater& keptExistingItemOperation(kestrel::TComponent* owner,
                                               KeptAddingOperations& kept);

// An operation made for one click, with its run.
struct ClickOperation {
    std::unique_ptr<ItemUpdater> operation;
    std::function<bool()> run;
};
// The operation of an answer 0 to 12 of the edit dialog, correction mode off; empty for any
// other answer.
ClickOperation makeEditOperation(int answer, kestrel::TComponent* owner);
// The operation that corrects the last operation of that type, in correction mode; empty for a
// type that cannot be corrected. The types are compared exactly.
ClickOperation makeCorrection(std::string_view operationType, kestrel::TComponent* owner);

// Whether documents are printed at once after an operation ([Documents] ShowDocAfterGen).
bool showDocumentsAfterOperation(kestrel::ITableIni& settings);
// Prints the item's documents through the library when the setting asks for it.
void printDocumentsAfterOperation(const DialogLibraryFunctions& library,
                                  kestrel::ITableIni& settings, const std::string& itemId);

// The add button: asks the library which operation, runs the kept one and prints what it
// recorded when the setting asks for it. True when an item was recorded.
bool runAddCommand(const DialogLibraryFunctions& library, kestrel::TComponent* owner,
                   KeptAddingOperations& kept, kestrel::ITableIni& settings);

// The edit button after the item was selected (its id is the register context's current one):
// asks the library which operation, runs it, and prints the item's documents when the setting
// asks for it. True when the operation was carried out.
bool runEditCommand(const DialogLibraryFunctions& library, kestrel::TComponent* owner);

// Answer 13: the state check, then the correction of the last operation by its type.
bool correctLastOperation(kestrel::TComponent* owner);
// Answer 14: the state check, then the additional information of the last document of the
// main window's current row. True when it got as far as the information dialog.
bool editLastDocument();

// The document command of the main window: the current row's documents and those of the view.
void runDocumentCommand(const DialogLibraryFunctions& library, kestrel::ITableDefinition& tavelon,
                        kestrel::TDataSet* rows, const std::string& viewConditions);
// The document command of the history window.
void runHistoryDocumentCommand(const DialogLibraryFunctions& library, const kestrel::TDataSet* rows,
                               const std::string& viewConditions,
                               const kestrel::ISqlUnifier& dialect);
// The label command over the main window's query.
void runLabelsCommand(const DialogLibraryFunctions& library, const kestrel::TmQuery* query);

// The collector dialog over the main window's query with the [CPT] settings as stored, no
// stocktake, and the module's two callbacks.
void runCommunicationCommand(const DialogLibraryFunctions& library, kestrel::ITableIni& settings,
                             const std::string& windowSql, tavelon_refresh_function refresh,
                             tavelon_differences_function showDifferences);

// Settings the settings dialog's OK applies again at once; every other one waits for the next
// start.
struct ReappliedSettings {
    bool sysPrintDialog = true;
    bool sortedLookups = false;
};
// The settings dialog; on OK the settings to apply again, read after it saved.
std::optional<ReappliedSettings> runSettingsCommand(const DialogLibraryFunctions& library,
                                                    kestrel::ITableIni& settings,
                                                    tavelon_refresh_function refresh);

} // namespace tavelon::assets
