/*
 * Holds, as compile-time constants, the texts under which the asset data is stored: values of the
 * category, loan, status and operation columns, and the column names themselves. Each text is
 * written once, and the tables at the end refer to the constants instead of repeating literals, so
 * a changed text changes there too. Position carries meaning for the depreciation methods, whose
 * code indexes methodNames, while allNames pairs names with a flag for the dialog library's
 * edition. Since matching is exact, changing one character separates the code from data already
 * stored under the old text.
 */
#pragma once

// Names of stored values and columns, shared byte for byte by the program and the dialog
// library: both compile this one header. Texts are UTF-8 and compared exactly.

#include <array>
#include <string>
#include <string_view>

namespace tavelon::schema {

// A name as a std::string, for interfaces that take one.
inline std::string col(std::string_view name) {
    // The copy is explicit because a string_view does not convert to a std::string by itself. The
    // result is the bare name: one with a space, such as "Typ Operacji", still needs identifier
    // quoting in SQL.
    return std::string(name);
}

// Asset categories: values of "Kategoria".
inline constexpr std::string_view catTavelon = "tavelon";
inline constexpr std::string_view catIntangible = "wart. niemat. i praw.";
// Contains the whole text of catTavelon, so a substring search for that category would find this
// one as well; an equality test tells them apart.
inline constexpr std::string_view catOtherTavelon = "pozostałe tavelon";
// Shortens a word to "niem." where catIntangible has "niemat.", so this text cannot be built by
// putting "poz. " before the other.
inline constexpr std::string_view catOtherIntangible = "poz. wart. niem. i praw.";
inline constexpr std::string_view catLowValue = "przedmioty niskocenne";

// Loan states: values of "Uzyczenie".
inline constexpr std::string_view loanLent = "użyczony k.";
// Differs from loanLent just by "od ", which reverses the direction of the loan.
inline constexpr std::string_view loanBorrowed = "użyczony od k.";

// Status values: values of "Status".
inline constexpr std::string_view statusLiquidated = "zlikwidowany";
inline constexpr std::string_view statusHandedOver = "przekazany";
// size() counts bytes, not characters: this text has 22 characters but 25 bytes in UTF-8, since ó,
// ł and ś take two each.
inline constexpr std::string_view statusReturnedToOwner = "zwrócony właścicielowi";
inline constexpr std::string_view statusEnteredInError = "błędnie wprowadzony";

// Depreciation methods: a method's code is its position in this group.
inline constexpr std::string_view methodNone = "brak";
// Code 1. methodNames repeats the order of this group, so a method inserted before this line would
// turn "liniowa" from 1 into 2 and shift those after it. A new method belongs at the end of both
// lists, with the array size raised.
inline constexpr std::string_view methodLinear = "liniowa";
inline constexpr std::string_view methodDegressive = "degresywna";
inline constexpr std::string_view methodOneOff = "jednorazowa";
// The percent sign is part of the stored text. In a LIKE pattern it has to be escaped, as
// convertMask does: "30^%-liniowa".
inline constexpr std::string_view methodLinear30 = "30%-liniowa";
inline constexpr std::string_view methodDegressive30 = "30%-degresywna";
inline constexpr std::string_view methodFixedAmount = "kwotowa";

// Yes and no values.
inline constexpr std::string_view valueYes = "tak";
// Lower case counts: "Nie" or "NIE" is not equal to this value.
inline constexpr std::string_view valueNo = "nie";

// Operation types: values of "Typ Operacji".
inline constexpr std::string_view opOpeningBalance = "bilans otwarcia";
inline constexpr std::string_view opPurchase = "zakup";
// A noun, while the similar loan state loanBorrowed is "użyczony od k."; the texts belong to
// different columns and are not interchangeable.
inline constexpr std::string_view opBorrowing = "użyczenie od k.";
inline constexpr std::string_view opTakeOver = "przyjęcie";
inline constexpr std::string_view opRelocation = "zmiana lokalizacji";
inline constexpr std::string_view opPropertyChange = "zmiana właściwości";
inline constexpr std::string_view opSetChange = "zmiana zestawu";
inline constexpr std::string_view opValueIncrease = "zwiększenie wartości";
inline constexpr std::string_view opLiquidation = "likwidacja";
// Begins with the whole text of opLiquidation, as opPartialHandOver does with opHandOver, so a
// prefix test for the full operation would also take the partial one.
inline constexpr std::string_view opPartialLiquidation = "likwidacja częściowa";
inline constexpr std::string_view opAccountingCorrection = "korekta księgowa";
inline constexpr std::string_view opLending = "użyczenie k.";
inline constexpr std::string_view opReturnFromContractor = "zwrot od k.";
inline constexpr std::string_view opHandOver = "przekazanie";
inline constexpr std::string_view opPartialHandOver = "przekazanie częściowe";
inline constexpr std::string_view opReturnToOwner = "zwrot właścicielowi";
inline constexpr std::string_view opLookupListEdit = "edycja listy pomocniczej";
inline constexpr std::string_view opMarkAsError = "oznaczenie jako błąd";

// Columns of the asset table (repeated by the history table).
inline constexpr std::string_view colItemId = "ID Przedmiotu";
// The column names of this group are written without Polish letters, as in "Wydzial" or
// "Uzyczenie", while values keep theirs. Spelling them properly would name a different column.
inline constexpr std::string_view colInventoryNumber = "Ozn Inwent";
inline constexpr std::string_view colItemName = "Nazwa";
inline constexpr std::string_view colCategory = "Kategoria";
inline constexpr std::string_view colKind = "Rodzaj";
inline constexpr std::string_view colDepartment = "Wydzial";
inline constexpr std::string_view colClassSymbol = "Symbol GUS";
inline constexpr std::string_view colCostAccount = "Konto Kosztow";
inline constexpr std::string_view colInitialValue = "Wartosc Poczatkowa";
inline constexpr std::string_view colMethod = "Metoda Naliczania";
inline constexpr std::string_view colRate = "Stawka";
inline constexpr std::string_view colDegressiveBase = "Podstawa Degr";
inline constexpr std::string_view colDegressiveCoefficient = "Wspolczynnik Degr";
inline constexpr std::string_view colMonthlyAmount = "Kwota amortyzacji";
// From here six columns repeat colInitialValue to colMonthlyAmount in the same order. Their texts
// cannot be derived by adding " Bil.": "Wartosc Poczatkowa" becomes "Wartosc Pocz. Bil.", and
// colMonthlyAmountBal ends in a small "bil.".
inline constexpr std::string_view colInitialValueBal = "Wartosc Pocz. Bil.";
inline constexpr std::string_view colMethodBal = "Metoda Nal. Bil.";
inline constexpr std::string_view colRateBal = "Stawka Bil.";
inline constexpr std::string_view colDegressiveBaseBal = "Podstawa Degr Bil.";
inline constexpr std::string_view colDegressiveCoefficientBal = "Wspolcz. Degr Bil.";
inline constexpr std::string_view colMonthlyAmountBal = "Kwota amortyzacji bil.";
inline constexpr std::string_view colRegistrationDate = "Data Ewidencji";
inline constexpr std::string_view colInUseDate = "Data Rozp Uzytk";
inline constexpr std::string_view colAcquisitionDate = "Data Nabycia";
inline constexpr std::string_view colFullDepreciationDate = "Data Peln Umorz";
inline constexpr std::string_view colMonthCost = "Amort Za Miesiac";
inline constexpr std::string_view colMonthDepreciation = "Umorz Za Miesiac";
inline constexpr std::string_view colAccumulated = "Umorzenie Narast";
inline constexpr std::string_view colLastCalculationDate = "Data Ost Obliczen";
// colMonthCost and colAccumulated have a " Bil." counterpart; colMonthDepreciation has none in
// this list.
inline constexpr std::string_view colMonthCostBal = "Amort Za Miesiac Bil.";
inline constexpr std::string_view colAccumulatedBal = "Umorzenie Narast Bil.";
inline constexpr std::string_view colLoan = "Uzyczenie";
inline constexpr std::string_view colContractor = "Kontrahent";
inline constexpr std::string_view colStatus = "Status";

// Row-version columns, written by every operation.
inline constexpr std::string_view colDateEntered = "Data Wprowadzenia";
// Date and time of a change are two columns, so putting changes in order means comparing the date
// first and the time where the dates are equal.
inline constexpr std::string_view colModificationDate = "Data Modyfikacji";
inline constexpr std::string_view colModificationTime = "Czas Modyfikacji";
// The keys of the assets deleted lately, stamped by the two columns above at the deletion.
inline constexpr std::string_view tableDeletedAssets = "_Usuniete";
inline constexpr std::string_view colOperationType = "Typ Operacji";
inline constexpr std::string_view colDocumentType = "Typ Dokumentu";
inline constexpr std::string_view colDocumentNumber = "Nr Dokumentu";
inline constexpr std::string_view colModifiedBy = "Osoba Modyfikujaca";
inline constexpr std::string_view colDataSource = "Zrodlo Danych";
inline constexpr std::string_view colDataDate = "Data Danych";
inline constexpr std::string_view colDataConfirmed = "Dane Potwierdzone";

// Columns of the stocktaking table.
inline constexpr std::string_view colStocktakingStartDate = "Data rozpoczęcia";
// Unlike the asset columns, the stocktaking columns do carry Polish letters ("ę", "ń"), so the two
// spellings must not be made uniform.
inline constexpr std::string_view colStocktakingStartTime = "Czas rozpoczęcia";
inline constexpr std::string_view colStocktakingEndDate = "Data zakończenia";
inline constexpr std::string_view colStocktakingEndTime = "Czas zakończenia";

// One entry of allNames, filled in by position, so the order of the fields matters. Raise the
// array size with each added entry: too many initializers do not compile, while a size set too
// high leaves trailing entries with an empty text and false.
struct Name {
    // Views a string literal, which lives as long as the program, so copies of an entry stay
    // valid.
    std::string_view text;
    // False for statusReturnedToOwner, opReturnToOwner, colMonthlyAmount and colMonthlyAmountBal.
    // An entry that leaves the flag out gets false as well, so true must be written.
    bool inLibrary; // the dialog library's edition leaves four out
};

// Every name in the order above.
inline constexpr std::array<Name, 84> allNames = {{
    {catTavelon, true},
    {catIntangible, true},
    {catOtherTavelon, true},
    {catOtherIntangible, true},
    {catLowValue, true},
    {loanLent, true},
    {loanBorrowed, true},
    {statusLiquidated, true},
    {statusHandedOver, true},
    {statusReturnedToOwner, false},
    {statusEnteredInError, true},
    {methodNone, true},
    {methodLinear, true},
    {methodDegressive, true},
    {methodOneOff, true},
    {methodLinear30, true},
    {methodDegressive30, true},
    {methodFixedAmount, true},
    {valueYes, true},
    {valueNo, true},
    {opOpeningBalance, true},
    {opPurchase, true},
    {opBorrowing, true},
    {opTakeOver, true},
    {opRelocation, true},
    {opPropertyChange, true},
    {opSetChange, true},
    {opValueIncrease, true},
    {opLiquidation, true},
    {opPartialLiquidation, true},
    {opAccountingCorrection, true},
    {opLending, true},
    {opReturnFromContractor, true},
    {opHandOver, true},
    {opPartialHandOver, true},
    {opReturnToOwner, false},
    {opLookupListEdit, true},
    {opMarkAsError, true},
    {colItemId, true},
    {colInventoryNumber, true},
    {colCategory, true},
    {colKind, true},
    {colDepartment, true},
    {colClassSymbol, true},
    {colCostAccount, true},
    {colInitialValue, true},
    {colMethod, true},
    {colRate, true},
    {colDegressiveBase, true},
    {colDegressiveCoefficient, true},
    {colMonthlyAmount, false},
    {colInitialValueBal, true},
    {colMethodBal, true},
    {colRateBal, true},
    {colDegressiveBaseBal, true},
    {colDegressiveCoefficientBal, true},
    {colMonthlyAmountBal, false},
    {colRegistrationDate, true},
    {colInUseDate, true},
    {colAcquisitionDate, true},
    {colFullDepreciationDate, true},
    {colMonthCost, true},
    {colMonthDepreciation, true},
    {colAccumulated, true},
    {colLastCalculationDate, true},
    {colMonthCostBal, true},
    {colAccumulatedBal, true},
    {colLoan, true},
    {colContractor, true},
    {colStatus, true},
    {colDateEntered, true},
    {colModificationDate, true},
    {colModificationTime, true},
    {colOperationType, true},
    {colDocumentType, true},
    {colDocumentNumber, true},
    {colModifiedBy, true},
    {colDataSource, true},
    {colDataDate, true},
    {colDataConfirmed, true},
    {colStocktakingStartDate, true},
    {colStocktakingStartTime, true},
    {colStocktakingEndDate, true},
    {colStocktakingEndTime, true},
}};

// The depreciation methods by code (0 to 6).
inline constexpr std::array<std::string_view, 7> methodNames = {
    methodNone,     methodLinear,       methodDegressive, methodOneOff,
    methodLinear30, methodDegressive30, methodFixedAmount};

} // namespace tavelon::schema
