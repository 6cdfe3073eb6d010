/*
 * Works out one month of depreciation for one asset row and reports a refusal to the user.
 * ItemColumns resolves the columns by name once; calculateItem then turns the method text into a
 * code, reads dates and amounts through those columns, and either decides the result itself or
 * hands everything to the library's depreciation. Results leave through the reference parameters,
 * some of which first carry the row's values into the library. The return value and skip belong
 * together: false means refused and already reported through tell, while true with skip set means
 * nothing was computed.
 */
#include "calculations.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/idebuglevel.h"
#include "main/accounting/item_refusal.h"
#include "main/register/months.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;

// Each value is the position of the method's text in schema::methodNames and, for the methods the
// library computes, also the number passed to it. Renumbering a code or reordering those names
// would silently select another method.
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
    // The search starts at 1 and passes over the entry at position 0. A text not found from there
    // on gives 0, which calculateItem treats as an item to skip.
    for (unsigned code = codeLinear; code < schema::methodNames.size(); ++code)
        if (schema::methodNames[code] == text)
            return code;
    return 0;
}

// Shared by both valuations; not among the names the library compiles too.
constexpr std::string_view kCostLimitColumn = "Limit Kosztow";

double number(const ItemColumn& column) {
    return column.field().AsFloat();
}

// Month and year of a date column; false for a null date.
bool monthOf(const ItemColumn& column, std::uint16_t& month, std::uint16_t& year) {
    const kestrel::TField& date = column.field();
    // A null date leaves month and year untouched, so the caller decides what stands for no date:
    // calculateItem writes zeros for the last calculation and full depreciation dates, and refuses
    // the item for the registration date or, with the one-off method, the in-use date.
    if (date.IsNull())
        return false;
    const kestrel::TDateTime value = date.AsDateTime();
    month = static_cast<std::uint16_t>(assets::dateMonth(value));
    year = static_cast<std::uint16_t>(assets::dateYear(value));
    return true;
}

std::string whole(unsigned value) {
    return std::to_string(value);
}

// The parts of an item line in one string made once: a chain of "+" copies the line's start
// again for every part.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    // Copied into place: appending part by part checks the room again for each of them.
    std::string out(size, '\0');
    char* at = out.data();
    for (std::string_view part : parts) {
        // An empty view may hold a null pointer, which memcpy must not be given even for a length
        // of zero.
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    return out;
}

// The program's plain message box.
void showMessage(const std::string& text) {
    // Which prompter is current decides whether anyone sees this: the catch-up program's
    // QuietPrompter drops messages of the Information kind, so there a refusal shows only in the
    // log and in the false that calculateItem returns.
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

RefusedItem refusedItem(const ItemColumns& row, const std::string& id) {
    return {id, row.inventoryNumber.textOrEmpty(), row.itemName.textOrEmpty()};
}

} // namespace

std::string logAmount(double value) {
    // Most values are whole grosze: written from the count they give the same text as the
    // general form with 15 digits, far faster (a run logs sixteen of them per item and pass).
    const double grosze = std::nearbyint(value * 100);
    // The division back proves that the value is the double nearest to a whole count: 12.34 gives
    // 1234 and passes, 0.125 gives 12 and fails because 0.12 differs. Below 1e13 there are at most
    // 13 digits before the point and two after it, so the 15 digits of the general form would not
    // round anything away. Zero and NaN fail the test and take the general form.
    if (value != 0 && std::fabs(value) < 1e13 && grosze / 100 == value) {
        const auto count = static_cast<long long>(std::fabs(grosze));
        char text[32];
        char* end = text;
        // The sign is written apart because the whole part may be 0, which has none: -0.05 has a
        // count of 5, whose whole part is 0, and must still come out as -0.05.
        if (value < 0)
            *end++ = '-';
        end = std::to_chars(end, text + sizeof text, count / 100).ptr;
        const int cents = static_cast<int>(count % 100);
        if (cents != 0) {
            *end++ = '.';
            *end++ = static_cast<char>('0' + cents / 10);
            // Trailing zeros are dropped as the general form drops them: a count of 1250 gives
            // 12.5, while 1205 keeps its inner zero and gives 12.05.
            if (cents % 10 != 0)
                *end++ = static_cast<char>('0' + cents % 10);
        }
        return std::string(text, end);
    }
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, result.ptr);
}

// A column that is not found is stored as null instead of raising here, so a row set may lack
// columns as long as field() is never called on them.
ItemColumn::ItemColumn(const kestrel::TDataSet& rows, std::string_view name)
    : field_(rows.FindField(std::string(name)))
    , name_(name) {}

const kestrel::TField& ItemColumn::field() const {
    if (!field_)
        throw kestrel::EDatabaseError("Field '" + std::string(name_) + "' not found");
    return *field_;
}

std::string ItemColumn::textOrEmpty() const {
    return field_ && !field_->IsNull() ? field_->AsString() : std::string();
}

// The two Pass groups are filled by position, in the order method, value, base, monthCost, rate,
// coefficient, amount, accumulated. Two entries swapped here would still compile and feed wrong
// figures into the calculation.
ItemColumns::ItemColumns(const kestrel::TDataSet& rows)
    : tax{{rows, schema::colMethod},         {rows, schema::colInitialValue},
          {rows, schema::colDegressiveBase}, {rows, schema::colMonthCost},
          {rows, schema::colRate},           {rows, schema::colDegressiveCoefficient},
          {rows, schema::colMonthlyAmount},  {rows, schema::colAccumulated}}
    , balance{{rows, schema::colMethodBal},         {rows, schema::colInitialValueBal},
              {rows, schema::colDegressiveBaseBal}, {rows, schema::colMonthCostBal},
              {rows, schema::colRateBal},           {rows, schema::colDegressiveCoefficientBal},
              {rows, schema::colMonthlyAmountBal},  {rows, schema::colAccumulatedBal}}
    , itemId(rows, schema::colItemId)
    , status(rows, schema::colStatus)
    , registrationDate(rows, schema::colRegistrationDate)
    , lastCalculationDate(rows, schema::colLastCalculationDate)
    , fullDepreciationDate(rows, schema::colFullDepreciationDate)
    , inUseDate(rows, schema::colInUseDate)
    , costLimit(rows, kCostLimitColumn)
    , monthDepreciation(rows, schema::colMonthDepreciation)
    , inventoryNumber(rows, schema::colInventoryNumber)
    , itemName(rows, schema::colItemName) {}

// Must be kept in step with the constructor above. stepColumnsSelect builds its statement from
// this list, so a column resolved there but left out here is absent from the run's rows, and
// field() would raise for it.
std::vector<std::string_view> ItemColumns::names() {
    return {schema::colMethod,
            schema::colInitialValue,
            schema::colDegressiveBase,
            schema::colMonthCost,
            schema::colRate,
            schema::colDegressiveCoefficient,
            schema::colMonthlyAmount,
            schema::colAccumulated,
            schema::colMethodBal,
            schema::colInitialValueBal,
            schema::colDegressiveBaseBal,
            schema::colMonthCostBal,
            schema::colRateBal,
            schema::colDegressiveCoefficientBal,
            schema::colMonthlyAmountBal,
            schema::colAccumulatedBal,
            schema::colItemId,
            schema::colStatus,
            schema::colRegistrationDate,
            schema::colLastCalculationDate,
            schema::colFullDepreciationDate,
            schema::colInUseDate,
            kCostLimitColumn,
            schema::colMonthDepreciation,
            schema::colInventoryNumber,
            schema::colItemName};
}

void Calculations::tell(const std::string& refusal) const {
    showMessage(refusalNote_.empty() ? refusal : refusal + "\n" + refusalNote_);
}

bool Calculations::calculateItem(const kestrel::TDataSet& row, std::uint16_t calcMonth,
                                 std::uint16_t calcYear, bool balancePass, double& accumulated,
                                 double& monthlyCost, double& monthlyDepreciation,
                                 std::uint16_t& lastYear, std::uint16_t& lastMonth,
                                 std::uint16_t& fullYear, std::uint16_t& fullMonth,
                                 bool& skip) const {
    // The temporary lives until the inner call returns, so its fields stay valid throughout. All
    // 26 columns are searched again on each call, which is why a loop over many rows should build
    // ItemColumns once and use the other overload.
    return calculateItem(ItemColumns(row), calcMonth, calcYear, balancePass, accumulated,
                         monthlyCost, monthlyDepreciation, lastYear, lastMonth, fullYear, fullMonth,
                         skip);
}

bool Calculations::calculateItem(const ItemColumns& row, std::uint16_t calcMonth,
                                 std::uint16_t calcYear, bool balancePass, double& accumulated,
                                 double& monthlyCost, double& monthlyDepreciation,
                                 std::uint16_t& lastYear, std::uint16_t& lastMonth,
                                 std::uint16_t& fullYear, std::uint16_t& fullMonth,
                                 bool& skip) const {
    // Only this group depends on the valuation; dates, status, cost limit and monthDepreciation
    // are shared. The group's accumulated column is not read here: the running total comes from
    // the caller's argument, so a caller can carry it from month to month without rereading the
    // row.
    const ItemColumns::Pass& columns = row.pass(balancePass);
    // Read only for a line that is written or a message that is shown, and then once.
    std::string idText;
    bool idRead = false;
    auto id = [&]() -> const std::string& {
        if (!idRead) {
            idText = row.itemId.field().AsString();
            idRead = true;
        }
        return idText;
    };
    KESTREL_LOG_ITEM("Calculating for ID: " + id());

    // Checked before the method and the dates, so an item entered in error is passed over quietly
    // even when its other data would cause a refusal.
    if (row.status.field().AsString() == schema::statusEnteredInError) {
        KESTREL_LOG_ITEM("Marked as error, skipping");
        skip = true;
        return true;
    }
    unsigned code = methodCode(columns.method.field().AsString());
    if (code == 0) {
        KESTREL_LOG_ITEM("Skipping calculations for this item");
        skip = true;
        return true;
    }
    // Set before the checks that can refuse, so a false return after this point comes with skip
    // false. Other outputs may already be assigned by then and should be ignored.
    skip = false;

    // A missing date would read as 30 December 1899: a one-off item would be written off at
    // once, any other counted as registered a century ago.
    std::uint16_t regMonth = 0, regYear = 0;
    if (!monthOf(row.registrationDate, regMonth, regYear)) {
        KESTREL_LOG("Brak daty ewidencji");
        tell(missingDateMessage(schema::colRegistrationDate, refusedItem(row, id())));
        return false;
    }
    // Zero month and year mean that the item has no such date; the pair goes to the library in
    // that form.
    if (!monthOf(row.lastCalculationDate, lastMonth, lastYear))
        lastMonth = lastYear = 0;
    if (!monthOf(row.fullDepreciationDate, fullMonth, fullYear))
        fullMonth = fullYear = 0;

    const double value = number(columns.value);
    const double base = number(columns.base);
    const double costLimit = number(row.costLimit);
    const double rate = number(columns.rate);
    const double coefficient = number(columns.coefficient);
    const double monthlyAmount = number(columns.amount);
    // These two outputs also serve as inputs: they start with the row's stored values, which are
    // logged and then passed to the library by pointer.
    monthlyCost = number(columns.monthCost);
    monthlyDepreciation = number(row.monthDepreciation);

    KESTREL_LOG_ITEM(joined({"Amortyzacja (",
                             id(),
                             ") - dane wejściowe: metoda: ",
                             whole(code),
                             ",miesiąc ewidencji: ",
                             whole(regMonth),
                             ",rok ewidencji: ",
                             whole(regYear),
                             ",miesiąc naliczana: ",
                             whole(calcMonth),
                             ",rok naliczania: ",
                             whole(calcYear),
                             ",miesiąc obliczeń: ",
                             whole(lastMonth),
                             ",rok obliczeń: ",
                             whole(lastYear),
                             ",miesiąc pełn umorz: ",
                             whole(fullMonth),
                             ",rok pełn umorz: ",
                             whole(fullYear),
                             ",wartość początkowa: ",
                             logAmount(value),
                             ",umorzenie narastająco: ",
                             logAmount(accumulated),
                             ",podstawa degresywna: ",
                             logAmount(base),
                             ",limit kosztów: ",
                             logAmount(costLimit),
                             ",amortyzacja mies: ",
                             logAmount(monthlyCost),
                             ",umorzenie mies: ",
                             logAmount(monthlyDepreciation),
                             ",stawka: ",
                             logAmount(rate),
                             ",współczynnik degr: ",
                             logAmount(coefficient),
                             ",kwota amort.: ",
                             logAmount(monthlyAmount)}));

    // The 30% methods are special only up to the end of the registration year. An item registered
    // in November 2023 with code 4 stays 4 for December 2023 and becomes 1 for January 2024. The
    // change has to come before the branches below, which choose by code.
    if ((code == codeLinear30 || code == codeDegressive30) && regYear < calcYear) {
        KESTREL_LOG_ITEM("Amortyzacja 30% - naliczamy jak liniowa lub degresywna");
        code = code == codeLinear30 ? codeLinear : codeDegressive;
    }

    // Only the library call changes this, so the branches decided here always pass the error check
    // below.
    int outcome = 0;
    if (code == codeOneOff) {
        KESTREL_LOG_ITEM("Amortyzacja jednorazowa");
        std::uint16_t startMonth = 0, startYear = 0;
        if (!monthOf(row.inUseDate, startMonth, startYear)) {
            KESTREL_LOG("Brak daty rozpoczęcia użytkowania");
            tell(missingDateMessage(schema::colInUseDate, refusedItem(row, id())));
            return false;
        }
        const int monthsToStart = assets::monthsBetween(startYear, startMonth, calcYear, calcMonth);
        // A total that is no longer zero blocks a second write-off. The month difference must be
        // zero or negative and reach the configured delay: -2 passes with OnceDeprMonths at 2 and
        // fails at 3, and with the default of 0 a difference of 0 is enough.
        if (accumulated == 0 && monthsToStart <= 0 &&
            -monthsToStart >= settings_.ReadInteger("Calculations", "OnceDeprMonths", 0)) {
            KESTREL_LOG_ITEM(
                "Umorzenie narastaco = 0 i Data rozp. uz. mniejsza od Data nalicz. o ustalona "
                "ilosc miesiecy, umarzamy");
            fullMonth = calcMonth;
            fullYear = calcYear;
            // The whole initial value is written off at once, so the same month is also recorded
            // as the month of full depreciation.
            accumulated = value;
        } else {
            KESTREL_LOG_ITEM(
                "Umorzenie narastaca != 0 lub Data rozp. uz nie mniejsza od Data nalicz. o "
                "ustalona ilosc miesiecy, ignorujemy");
        }
        // The month counts as calculated whether or not the write-off took place. The monthly
        // figures are cleared because they still hold the row's stored values; a write-off shows
        // only in the accumulated total.
        lastMonth = calcMonth;
        lastYear = calcYear;
        monthlyCost = 0;
        monthlyDepreciation = 0;
    } else if (code == codeLinear30 || code == codeDegressive30) {
        // Reached when the registration year is not before the calculated year. The month is
        // marked as calculated, while the accumulated total and the full depreciation date stay as
        // they were.
        KESTREL_LOG_ITEM("Amortyzacja 30% - ignorujemy");
        lastMonth = calcMonth;
        lastYear = calcYear;
    } else {
        KESTREL_LOG_ITEM("Calling depreciation()");
        // The library's order: month before year.
        outcome = library_.depreciation(code, regMonth, regYear, calcMonth, calcYear, &lastMonth,
                                        &lastYear, &fullMonth, &fullYear, value, &accumulated, base,
                                        costLimit, &monthlyCost, &monthlyDepreciation, rate,
                                        coefficient, monthlyAmount);
    }

    if (outcome != 0) {
        KESTREL_LOG("depreciation() error occured: " + std::to_string(outcome));
        // The message quotes the method text from the row, so an item with a 30% method is named
        // by that method even though the library was given the linear or degressive code.
        tell(depreciationErrorMessage(outcome, refusedItem(row, id()), balancePass,
                                      columns.method.field().AsString()));
        return false;
    }
    KESTREL_LOG_ITEM(joined(
        {"Amortyzacja (", id(), ") - rezultaty: miesiąc obliczeń: ", whole(lastMonth),
         ",rok obliczeń: ", whole(lastYear), ",miesiąc pełn umorz: ", whole(fullMonth),
         ",rok pełn umorz: ", whole(fullYear), ",umorzenie narastająco: ", logAmount(accumulated),
         ",amortyzacja mies: ", logAmount(monthlyCost),
         ",umorzenie mies: ", logAmount(monthlyDepreciation)}));
    KESTREL_LOG_ITEM("Calculations complete");
    return true;
}

} // namespace tavelon::accounting
