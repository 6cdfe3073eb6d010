/*
 * Turns a result code, or the name of an empty date column, into a Polish message of several
 * lines. Both public message builders open with the same heading, made of the item's description
 * and a short fault. For a code, two switches supply the rest: one the short wording, the other
 * the field and its rule; for a date, the remaining lines are written in place. The texts depend
 * on the arguments alone, so calls share no state and need no order.
 */
#include "item_refusal.h"

#include "platform/schema_names.h"

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;

std::string polishQuoted(std::string_view text) {
    return "„" + std::string(text) + "”";
}

// Used twice in a message, in the heading and in the closing bracket. Codes here and in faultOf
// must be kept in step: one added to a single switch gets the unknown-error text from the other.
std::string_view errorText(int code) {
    switch (code) {
    case 1:
        return "błąd metody";
    case 2:
        return "błąd wartości";
    case 3:
        return "błąd stawki";
    case 4:
        return "błąd współczynnika";
    case 5:
        return "błąd podstawy degresywnej";
    case 6:
        return "błąd kwoty";
    default:
        return "nieznany błąd";
    }
}

// The field a code points at, and what it must hold.
struct Fault {
    // Empty for an unknown code, which makes the message leave out both the field label and the
    // advice on where to correct it.
    std::string_view field;
    std::string rule;
};

// The valuation changes only which column is named; the rule's wording is shared. With code 3 and
// balance set, the field is colRateBal and the rule quotes the method. Codes 2 and 5 do not use
// the method.
Fault faultOf(int code, bool balance, std::string_view method) {
    switch (code) {
    case 1:
        return {balance ? schema::colMethodBal : schema::colMethod,
                "metoda " + polishQuoted(method) + " jest nieznana; wybierz metodę z listy."};
    case 2:
        return {balance ? schema::colAccumulatedBal : schema::colAccumulated,
                "umorzenie narastająco nie może być większe od wartości początkowej."};
    case 3:
        return {balance ? schema::colRateBal : schema::colRate,
                "metoda " + polishQuoted(method) +
                    " wymaga stawki rocznej od 0,01 do 100 (%); pole jest puste lub ma wartość "
                    "spoza tego zakresu."};
    case 4:
        return {balance ? schema::colDegressiveCoefficientBal : schema::colDegressiveCoefficient,
                "metoda " + polishQuoted(method) + " wymaga współczynnika degresywnego od 1 do 3."};
    case 5:
        return {balance ? schema::colDegressiveBaseBal : schema::colDegressiveBase,
                "podstawa degresywna musi wynosić co najmniej 1,00 i nie mniej niż umorzenie "
                "narastająco."};
    case 6:
        return {balance ? schema::colMonthlyAmountBal : schema::colMonthlyAmount,
                "metoda " + polishQuoted(method) + " wymaga kwoty amortyzacji większej od zera."};
    default:
        return {{}, "funkcja księgowa zwróciła nieznany błąd."};
    }
}

// The first line: the item and the fault in short, what a list of refused items shows.
std::string heading(const RefusedItem& item, std::string_view fault) {
    return "Nie można wyliczyć amortyzacji przedmiotu " + describedItem(item) + ": " +
           std::string(fault) + ".";
}

} // namespace

std::string describedItem(const RefusedItem& item) {
    // A missing number is replaced by words and a missing name is dropped: with no number, name
    // "Agregat" and id 42 the result is "bez numeru inwentarzowego „Agregat” (ID 42)".
    std::string text = item.inventoryNumber.empty() ? std::string("bez numeru inwentarzowego")
                                                    : item.inventoryNumber;
    if (!item.name.empty())
        text += " " + polishQuoted(item.name);
    return text + " (ID " + item.id + ")";
}

std::string depreciationErrorMessage(int code, const RefusedItem& item, bool balancePass,
                                     std::string_view method) {
    const Fault fault = faultOf(code, balancePass, method);
    std::string text = heading(item, errorText(code)) + "\n";
    if (!fault.field.empty())
        text += "Pole " + polishQuoted(fault.field) + ": ";
    text += fault.rule + "\n";
    if (!fault.field.empty())
        text += "Popraw to pole w oknie „Korekta parametrów księgowych przedmiotu (PK)” "
                "(Edycja) i uruchom obliczenie ponownie.\n";
    // The number is repeated because unknown codes share one wording: 9 ends as "nieznany błąd
    // (9)", and only the figure tells it from 10.
    return text + "(Błąd funkcji księgowej: " + std::string(errorText(code)) + " (" +
           std::to_string(code) + ").)";
}

std::string missingDateMessage(std::string_view column, const RefusedItem& item) {
    // Any column other than the registration date is described as the missing start-of-use date,
    // while the next line quotes the column as given; a third date column would need a branch of
    // its own.
    const std::string fault = column == schema::colRegistrationDate
                                  ? "brak daty ewidencji"
                                  : "brak daty rozpoczęcia użytkowania";
    return heading(item, fault) + "\nPole " + polishQuoted(column) +
           ": jest puste, a bez tej daty amortyzacji nie można wyliczyć.\nUzupełnij to pole w "
           "danych przedmiotu i uruchom obliczenie ponownie.";
}

} // namespace tavelon::accounting
