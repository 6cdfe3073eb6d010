#include "calculations.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/months.h"
#include "platform/prompter.h"
#include "ui/core/schema_names.h"

#include <charconv>
#include <string_view>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;

enum MethodCode : unsigned {
    codeLinear = 1,
    codeDegressive = 2,
    codeOneOff = 3,
    codeLinear30 = 4,
    codeDegressive30 = 5,
    codeAmount = 6,
};

// The code of a method text, compared letter for letter; 0 for a text that means no
// depreciation.
unsigned methodCode(std::string_view text) {
    for (unsigned code = codeLinear; code < schema::methodNames.size(); ++code)
        if (schema::methodNames[code] == text)
            return code;
    return 0;
}

// The columns one valuation reads; the others are shared by both.
struct PassColumns {
    std::string_view method, value, base, monthCost, rate, coefficient, amount;
};

constexpr PassColumns kTaxColumns = {schema::colMethod,         schema::colInitialValue,
                                     schema::colDegressiveBase, schema::colMonthCost,
                                     schema::colRate,           schema::colDegressiveCoefficient,
                                     schema::colMonthlyAmount};
constexpr PassColumns kBalanceColumns = {
    schema::colMethodBal,       schema::colInitialValueBal, schema::colDegressiveBaseBal,
    schema::colMonthCostBal,    schema::colRateBal,         schema::colDegressiveCoefficientBal,
    schema::colMonthlyAmountBal};

// Shared by both valuations; not among the names the library compiles too.
constexpr std::string_view kCostLimitColumn = "Limit Kosztow";

const kestrel::TField& field(const kestrel::TDataSet& row, std::string_view column) {
    return row.FieldByName(std::string(column));
}

double number(const kestrel::TDataSet& row, std::string_view column) {
    return field(row, column).AsFloat();
}

// Month and year of a date column; false for a null date.
bool monthOf(const kestrel::TDataSet& row, std::string_view column, std::uint16_t& month,
             std::uint16_t& year) {
    const kestrel::TField& date = field(row, column);
    if (date.IsNull())
        return false;
    const kestrel::TDateTime value = date.AsDateTime();
    month = static_cast<std::uint16_t>(assets::dateMonth(value));
    year = static_cast<std::uint16_t>(assets::dateYear(value));
    return true;
}

// General notation with up to 15 significant digits and "." whatever the locale.
std::string amount(double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, result.ptr);
}

std::string whole(unsigned value) {
    return std::to_string(value);
}

void log(const std::string& text) {
    KESTREL_LOG(text);
}

// The program's plain message box.
void showMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

std::string refusal(const std::string& reason, const std::string& itemId) {
    return reason + "\npodczas wyliczania amortyzacji\nprzedmiotu o ID " + itemId;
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

} // namespace

std::string depreciationErrorMessage(int code, const std::string& itemId) {
    return refusal("Błąd funkcji księgowej: " + std::string(errorText(code)) + " (" +
                       std::to_string(code) + ")",
                   itemId);
}

bool Calculations::calculateItem(const kestrel::TDataSet& row, std::uint16_t calcMonth,
                                 std::uint16_t calcYear, bool balancePass, double& accumulated,
                                 double& monthlyCost, double& monthlyDepreciation,
                                 std::uint16_t& lastYear, std::uint16_t& lastMonth,
                                 std::uint16_t& fullYear, std::uint16_t& fullMonth,
                                 bool& skip) const {
    const PassColumns& columns = balancePass ? kBalanceColumns : kTaxColumns;
    const std::string id = field(row, schema::colItemId).AsString();
    log("Calculating for ID: " + id);

    if (field(row, schema::colStatus).AsString() == schema::statusEnteredInError) {
        log("Marked as error, skipping");
        skip = true;
        return true;
    }
    unsigned code = methodCode(field(row, columns.method).AsString());
    if (code == 0) {
        log("Skipping calculations for this item");
        skip = true;
        return true;
    }
    skip = false;

    // A missing date would read as 30 December 1899: a one-off item would be written off at
    // once, any other counted as registered a century ago.
    std::uint16_t regMonth = 0, regYear = 0;
    if (!monthOf(row, schema::colRegistrationDate, regMonth, regYear)) {
        log("Brak daty ewidencji");
        showMessage(refusal("Błąd danych: brak daty ewidencji", id));
        return false;
    }
    if (!monthOf(row, schema::colLastCalculationDate, lastMonth, lastYear))
        lastMonth = lastYear = 0;
    if (!monthOf(row, schema::colFullDepreciationDate, fullMonth, fullYear))
        fullMonth = fullYear = 0;

    const double value = number(row, columns.value);
    const double base = number(row, columns.base);
    const double costLimit = number(row, kCostLimitColumn);
    const double rate = number(row, columns.rate);
    const double coefficient = number(row, columns.coefficient);
    const double monthlyAmount = number(row, columns.amount);
    monthlyCost = number(row, columns.monthCost);
    monthlyDepreciation = number(row, schema::colMonthDepreciation);

    log("Amortyzacja (" + id + ") - dane wejściowe:" + " metoda: " + whole(code) +
        ",miesiąc ewidencji: " + whole(regMonth) + ",rok ewidencji: " + whole(regYear) +
        ",miesiąc naliczana: " + whole(calcMonth) + ",rok naliczania: " + whole(calcYear) +
        ",miesiąc obliczeń: " + whole(lastMonth) + ",rok obliczeń: " + whole(lastYear) +
        ",miesiąc pełn umorz: " + whole(fullMonth) + ",rok pełn umorz: " + whole(fullYear) +
        ",wartość początkowa: " + amount(value) + ",umorzenie narastająco: " + amount(accumulated) +
        ",podstawa degresywna: " + amount(base) + ",limit kosztów: " + amount(costLimit) +
        ",amortyzacja mies: " + amount(monthlyCost) +
        ",umorzenie mies: " + amount(monthlyDepreciation) + ",stawka: " + amount(rate) +
        ",współczynnik degr: " + amount(coefficient) + ",kwota amort.: " + amount(monthlyAmount));

    if ((code == codeLinear30 || code == codeDegressive30) && regYear < calcYear) {
        log("Amortyzacja 30% - naliczamy jak liniowa lub degresywna");
        code = code == codeLinear30 ? codeLinear : codeDegressive;
    }

    int outcome = 0;
    if (code == codeOneOff) {
        log("Amortyzacja jednorazowa");
        std::uint16_t startMonth = 0, startYear = 0;
        if (!monthOf(row, schema::colInUseDate, startMonth, startYear)) {
            log("Brak daty rozpoczęcia użytkowania");
            showMessage(refusal("Błąd danych: brak daty rozpoczęcia użytkowania", id));
            return false;
        }
        const int monthsToStart = assets::monthsBetween(startYear, startMonth, calcYear, calcMonth);
        if (accumulated == 0 && monthsToStart <= 0 &&
            -monthsToStart >= settings_.ReadInteger("Calculations", "OnceDeprMonths", 0)) {
            log("Umorzenie narastaco = 0 i Data rozp. uz. mniejsza od Data nalicz. o ustalona "
                "ilosc miesiecy, umarzamy");
            fullMonth = calcMonth;
            fullYear = calcYear;
            accumulated = value;
        } else {
            log("Umorzenie narastaca != 0 lub Data rozp. uz nie mniejsza od Data nalicz. o "
                "ustalona ilosc miesiecy, ignorujemy");
        }
        lastMonth = calcMonth;
        lastYear = calcYear;
        monthlyCost = 0;
        monthlyDepreciation = 0;
    } else if (code == codeLinear30 || code == codeDegressive30) {
        log("Amortyzacja 30% - ignorujemy");
        lastMonth = calcMonth;
        lastYear = calcYear;
    } else {
        log("Calling depreciation()");
        // The library's order: month before year.
        outcome = library_.depreciation(code, regMonth, regYear, calcMonth, calcYear, &lastMonth,
                                        &lastYear, &fullMonth, &fullYear, value, &accumulated, base,
                                        costLimit, &monthlyCost, &monthlyDepreciation, rate,
                                        coefficient, monthlyAmount);
    }

    if (outcome != 0) {
        log("depreciation() error occured: " + std::to_string(outcome));
        showMessage(depreciationErrorMessage(outcome, id));
        return false;
    }
    log("Amortyzacja (" + id + ") - rezultaty:" + " miesiąc obliczeń: " + whole(lastMonth) +
        ",rok obliczeń: " + whole(lastYear) + ",miesiąc pełn umorz: " + whole(fullMonth) +
        ",rok pełn umorz: " + whole(fullYear) + ",umorzenie narastająco: " + amount(accumulated) +
        ",amortyzacja mies: " + amount(monthlyCost) +
        ",umorzenie mies: " + amount(monthlyDepreciation));
    log("Calculations complete");
    return true;
}

} // namespace tavelon::accounting
