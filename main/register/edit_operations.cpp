/*
 * Holds the fixed table of editing operations and two linear searches over it. The updater classes
 * fetch their row by class name with editOperation, for their caption and again when they run.
 * correctingOperation goes the other way, from the type of an operation already recorded to the
 * row that can correct it. Both return references or pointers into the one table, so callers
 * neither copy nor free a row.
 */
#include "edit_operations.h"

#include "Kestrel/KestrelBase/texception.h"
#include "platform/schema_names.h"

#include <string>

namespace tavelon::assets {

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid throughout.
const std::array<EditOperationKind, 13>& editOperationFamily() {
    using D = DocumentRule;
    // The rows are filled by position, in the member order of EditOperationKind. Several
    // neighbouring members are string views, so swapping two of them there or here still compiles
    // and silently exchanges, say, operation type and status. Each row stands at the place its
    // index names: row 4 is TrashUpdater.
    static const std::array<EditOperationKind, 13> family = {{
        {0,
         "ValueUpdater",
         "Edycja Wartości Przedmiotu",
         "",
         "",
         {"zwiększenie wartości", "likwidacja częściowa"},
         0x2c7,
         false,
         D::Assigned,
         "Wartość przedmiotu została zmieniona."},
        {1,
         "PlaceUpdater",
         "Zmień Lokalizację",
         "zmiana lokalizacji",
         "",
         {"zmiana lokalizacji"},
         0x2c3,
         false,
         D::AssignedWhenChanged,
         "Lokalizacja przedmiotu została zmieniona."},
        {2,
         "SetUpdater",
         "Przenieś Do Innego Zestawu",
         "zmiana zestawu",
         "",
         {"zmiana zestawu"},
         0x2c3,
         false,
         D::Cleared,
         "Przynależność przedmiotu do zestawu została zmieniona."},
        {3,
         "OtherUpdater",
         "Edycja Właściwości",
         "zmiana właściwości",
         "",
         {"zmiana właściwości"},
         0x2c3,
         false,
         D::AssignedWhenChanged,
         "Właściwości przedmiotu zostały zmienione."},
        {4,
         "TrashUpdater",
         "Zlikwiduj przedmiot",
         "likwidacja",
         schema::statusLiquidated,
         {"likwidacja"},
         0x2c7,
         false,
         D::Assigned,
         "Przedmiot został zlikwidowany."},
        {5,
         "ConfirmUpdater",
         "Potwierdź ostatnią modyfikację",
         "",
         "",
         {},
         0x101,
         true,
         D::Kept,
         "Ostatnia modyfikacja została potwierdzona."},
        {6,
         "LendUpdater",
         "Uzyczenie przedmiotu kontrahentowi",
         "użyczenie k.",
         "",
         {"użyczenie k."},
         0x2d3,
         false,
         D::Cleared,
         "Przedmiot został uzyczony."},
        {7,
         "TakeBackUpdater",
         "Zwrot przedmiotu uzyczonego kontrahentowi",
         "zwrot od k.",
         "",
         {"zwrot od k."},
         0x2e3,
         false,
         D::Cleared,
         "Zwrot został zarejestrowany."},
        {8,
         "GiveUpdater",
         "Przekazanie przedmiotu innej jednostce",
         "przekazanie",
         schema::statusHandedOver,
         {"przekazanie"},
         0x2c7,
         false,
         D::Assigned,
         "Przedmiot został przekazany."},
        {9,
         "GivePartUpdater",
         "Przekazanie częściowe przedmiotu innej jednostce",
         "przekazanie częściowe",
         "",
         {"przekazanie częściowe"},
         0x2d7,
         false,
         D::Assigned,
         "Przedmiot został przekazany."},
        {10,
         "ReturnUpdater",
         "Oddanie przedmiotu właścicielowi",
         "zwrot właścicielowi",
         schema::statusReturnedToOwner,
         {"zwrot właścicielowi"},
         0x2cb,
         false,
         D::Assigned,
         "Przedmiot został zwrócony właścicielowi."},
        {11,
         "CorrectionUpdater",
         "Edycja Parametrów Księgowych",
         "korekta księgowa",
         "",
         {"korekta księgowa"},
         0x2c3,
         false,
         D::Assigned,
         "Parametry księgowe przedmiotu zostały zmienione."},
        {12,
         "ErrorUpdater",
         "Oznacz przedmiot jako błędnie wprowadzony",
         "",
         schema::statusEnteredInError,
         {},
         0x001,
         true,
         D::Assigned,
         "Przedmiot został oznaczony jako błędnie wprowadzony."},
    }};
    return family;
}

// The whole name must match, case included: "GiveUpdater" gives row 8 and does not stop at
// "GivePartUpdater". The updaters pass their names as literals, so a class renamed in the table
// alone raises only when that updater is constructed or run.
const EditOperationKind& editOperation(std::string_view className) {
    for (const EditOperationKind& kind : editOperationFamily())
        if (kind.className == className)
            return kind;
    throw kestrel::Exception("No editing operation is named " + std::string(className));
}

// Searches the corrects lists and not operationType, because ValueUpdater records no fixed type
// yet corrects two: "likwidacja częściowa" leads to row 0, while "likwidacja" leads to row 4. The
// first match wins, so a type must stay in one row's list only.
const EditOperationKind* correctingOperation(std::string_view operationType) {
    for (const EditOperationKind& kind : editOperationFamily())
        for (std::string_view corrected : kind.corrects)
            if (corrected == operationType)
                return &kind;
    // Also the answer for an empty type, as no list holds one; the rows with an empty list,
    // ConfirmUpdater and ErrorUpdater, are never returned.
    return nullptr;
}

} // namespace tavelon::assets
