/*
 * Holds the texts of the two choice dialogs as constant tables and turns a finished run into an
 * index. The position of an entry in its table is the number the program receives, so reordering
 * or inserting entries changes what a choice means to the caller. addItemChoices and
 * editItemChoices join a table with its title, picture and label style, and chosenIndex maps the
 * radio states back to a position.
 */
#include "ui/dialogs/item_choices.h"

#include <wx/defs.h>

#include <array>

namespace tavelon::ui {

namespace {

const char* const acquisition = "Sposób nabycia";

const std::array<ItemChoice, 4> addChoices{{
    {acquisition, "&Zakup nowego przedmiotu",
     "Dodaj nowy, zakupiony przedmiot. Dla odpowiednich kategorii przedmiotu konieczne\n"
     "jest podanie danych księgowych. Umorzenie dla tego przedmiotu będzie naliczane\n"
     "od zera."},
    {acquisition, "&Istniejący przedmiot",
     "Dodaj istniejący przedmiot (bilans otwarcia). Dla odpowiednich kategorii przedmiotu\n"
     "konieczne jest podanie danych księgowych, w tym wartości umorzenia, które było\n"
     "już naliczane ręcznie lub za pomocą innego programu."},
    {acquisition, "&Użyczenie od kontrahenta",
     "Dodaj przedmiot użyczony od kontrahenta. Niezależnie od kategorii przedmiotu\n"
     "pozycja nie zawiera danych księgowych, służy tylko celom ewidencji. Umorzenie\n"
     "nie jest naliczane dla takiego przedmiotu."},
    {acquisition, "&Przyjęcie z innej jednostki",
     "Dodaj przedmiot przyjęty z innej jednostki. Dla odpowiednich kategorii przedmiotu\n"
     "konieczne jest podanie danych księgowych, w tym wartości umorzenia, które było\n"
     "już naliczane w innej jednostce."},
}};

const char* const basic = "Podstawowe operacje";
const char* const loans = "Użyczenia / przekazania";
const char* const correction = "Korekta";

// Neighbours with the same box title share one group box, so the entries of a box must stay
// together: 0 to 5 are basic, 6 to 10 loans and 11 to 14 corrections. The letter after each "&" is
// used once in this table, which keeps the shortcuts distinct. A new entry also needs a larger
// radio array in EditItemDialog::Implementation.
const std::array<ItemChoice, 15> editChoices{{
    {basic, "Zmiana &wartości przedmiotu (OT zwiększające lub LT częściowe)", ""},
    {basic, "Zmiana &lokalizacji przedmiotu (Mw)", ""},
    {basic, "Przeniesienie przedmiotu do innego &zestawu", ""},
    {basic, "Edycja &pozostałych właściwości przedmiotu", ""},
    {basic, "L&ikwidacja przedmiotu (LT)", ""},
    {basic, "Po&twierdzenie danych - uznanie wprowadzonych zmian za potwierdzone", ""},
    {loans, "&Użyczenie przedmiotu kontrahentowi", ""},
    {loans, "Od&ebranie przedmiotu - zwrot przedmiotu użyczonego kontrahentowi", ""},
    {loans, "P&rzekazanie przedmiotu innej jednostce (PT)", ""},
    {loans, "Przekazanie &częściowe przedmiotu innej jednostce (PTcz)", ""},
    {loans, "Zwrot uż&yczonego przedmiotu właścicielowi", ""},
    {correction, "&Korekta parametrów księgowych przedmiotu (PK)", ""},
    {correction, "Anulowanie - oznaczenie przedmiotu jako &błędnie wprowadzonego (PK)", ""},
    {correction, "Korekta ostatniej &niezatwierdzonej modyfikacji", ""},
    {correction, "Korekta &dokumentu związanego z ostatnią niezatwierdzoną modyfikacją", ""},
}};

} // namespace

const ItemChoiceTexts& addItemChoices() {
    // The span points into the table, which lives as long as the program, so the returned
    // reference stays usable.
    static const ItemChoiceTexts texts{"Dodaj przedmiot", "add_64.png", true, addChoices};
    return texts;
}

const ItemChoiceTexts& editItemChoices() {
    static const ItemChoiceTexts texts{"Edycja właściwości przedmiotu", "edit_64.png", false,
                                       editChoices};
    return texts;
}

int chosenIndex(int modalResult, const std::vector<bool>& selected) {
    if (modalResult != wxID_OK)
        return -1;
    // After OK, {false, true, false} gives 1. Since 0 is a valid choice, "none" has to be -1.
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace tavelon::ui
