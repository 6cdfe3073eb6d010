#include "item_refusal.h"

#include "platform/schema_names.h"

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;

const char* const kNothingBooked = "Nic nie zostało zaksięgowane.";

std::string polishQuoted(std::string_view text) {
    return "„" + std::string(text) + "”";
}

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
    std::string_view field;
    std::string rule;
};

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

std::string heading(const RefusedItem& item) {
    return "Amortyzacja nie została naliczona: nie można jej wyliczyć dla przedmiotu " +
           describedItem(item) + ".";
}

} // namespace

std::string describedItem(const RefusedItem& item) {
    std::string text = item.inventoryNumber.empty() ? std::string("bez numeru inwentarzowego")
                                                    : item.inventoryNumber;
    if (!item.name.empty())
        text += " " + polishQuoted(item.name);
    return text + " (ID " + item.id + ")";
}

std::string depreciationErrorMessage(int code, const RefusedItem& item, bool balancePass,
                                     std::string_view method) {
    const Fault fault = faultOf(code, balancePass, method);
    std::string text = heading(item) + "\n";
    if (!fault.field.empty())
        text += "Pole " + polishQuoted(fault.field) + ": ";
    text += fault.rule + "\n";
    if (!fault.field.empty())
        text += "Popraw to pole w oknie „Korekta parametrów księgowych przedmiotu (PK)” "
                "(Edycja) i uruchom naliczanie ponownie. ";
    text += std::string(kNothingBooked) +
            "\n(Błąd funkcji księgowej: " + std::string(errorText(code)) + " (" +
            std::to_string(code) + ").)";
    return text;
}

std::string missingDateMessage(std::string_view column, const RefusedItem& item) {
    return heading(item) + "\nPole " + polishQuoted(column) +
           ": brak daty, bez której amortyzacji nie można wyliczyć.\nUzupełnij to pole "
           "w danych przedmiotu i uruchom naliczanie ponownie. " +
           kNothingBooked;
}

} // namespace tavelon::accounting
