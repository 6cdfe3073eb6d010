/*
 * Tests the values of an asset form against the depreciation method, the dates and the set of an
 * inventory number, and words the Polish text shown for whatever fails. Values arrive through a
 * lookup function whose null answer means the form lacks that field, which is kept apart from a
 * field that is there but empty. The parameter checks go from the two valuations down to one
 * method's needs and stop at the first failure. The date checks turn each date into a yyyymmdd
 * integer, with 0 for none, and compare those. Nothing is kept between calls, so the checks may
 * run in any order.
 */
#include "asset_form_rules.h"

#include "platform/schema_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavelon::assets {

namespace {

namespace schema = tavelon::schema;

// One valuation's columns.
struct Valuation {
    // The tax and the balance valuation have the same four parts under different column names, so
    // one set of checks serves both.
    std::string_view method, rate, coefficient, amount;
};
constexpr Valuation kTax{schema::colMethod, schema::colRate, schema::colDegressiveCoefficient,
                         schema::colMonthlyAmount};
constexpr Valuation kBalance{schema::colMethodBal, schema::colRateBal,
                             schema::colDegressiveCoefficientBal, schema::colMonthlyAmountBal};

// Must match the form's field name exactly: under any other spelling the lookup answers null and
// the set comparison passes over the cost limit without a word.
constexpr std::string_view kCostLimit = "Limit Kosztow";

std::string inQuotes(std::string_view text) {
    return "„" + std::string(text) + "”";
}

// A missing field, an unset value and a set value with empty text all count as not set. The
// pointer is tested first, so null may be passed.
bool isSet(const kestrel::TASValue* value) {
    return value && value->isSet() && !value->asString().empty();
}

// A number field's value; nullopt when empty or no number.
std::optional<double> numberOf(const kestrel::TASValue* value) {
    if (!isSet(value))
        return std::nullopt;
    // Text that cannot be read as a number ends as nullopt, so callers treat it like an empty
    // field and the exception goes no further.
    try {
        return value->asFloat();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What the month's run asks of the method's parameter, as the library's formula checks it.
struct Need {
    // A pointer to member rather than a column name: the same need reads the tax column or the
    // balance column, depending on the valuation it is applied to.
    std::string_view Valuation::*column;
    double least;
    // True accepts the lower bound itself, false demands more than it: a rate of 0.01 passes, a
    // monthly amount of 0 does not.
    bool leastIncluded;
    double most;
    // Placed straight after "wymaga" in the message, so the phrase has to be in the genitive.
    const char* what;
};

std::optional<kestrel::TPropertyRefusal> unmet(const FormValueOf& valueOf, const Valuation& v,
                                               std::string_view method, const Need& need) {
    const std::string_view column = v.*need.column;
    const kestrel::TASValue* value = valueOf(column);
    // A field the form does not have cannot be corrected there, so it is not refused.
    if (!value)
        return std::nullopt;
    const std::optional<double> number = numberOf(value);
    // The test for a number comes first because the comparisons dereference it. With the rate's
    // bounds 0.01 and 100, a rate of 0 or 100.01 is refused and 100 passes.
    const bool fits = number &&
                      (need.leastIncluded ? *number >= need.least : *number > need.least) &&
                      *number <= need.most;
    if (fits)
        return std::nullopt;
    return kestrel::TPropertyRefusal{std::string(column),
                                     "Metoda " + inQuotes(method) + " wymaga " + need.what +
                                         ": wpisz ją w polu " + inQuotes(column) + "." +
                                         (number ? "" : "\nPole jest puste.")};
}

std::optional<kestrel::TPropertyRefusal> valuationRefusal(const FormValueOf& valueOf,
                                                          const Valuation& v, bool oneOff) {
    const kestrel::TASValue* methodValue = valueOf(v.method);
    // Without a chosen method there is nothing to require, and a one-off item is not checked at
    // all.
    if (!isSet(methodValue) || oneOff)
        return std::nullopt;
    const std::string method = methodValue->asString();
    const bool linear = method == schema::methodLinear || method == schema::methodLinear30;
    const bool degressive =
        method == schema::methodDegressive || method == schema::methodDegressive30;
    static constexpr Need kRate{&Valuation::rate, 0.01, true, 100,
                                "stawki rocznej od 0,01 do 100 (%)"};
    static constexpr Need kCoefficient{&Valuation::coefficient, 1, true, 3,
                                       "współczynnika degresywnego od 1 do 3"};
    // HUGE_VAL leaves the amount without an upper limit.
    static constexpr Need kAmount{&Valuation::amount, 0, false, HUGE_VAL,
                                  "miesięcznej kwoty amortyzacji większej od zera"};
    // Linear and degressive methods both need the rate; the degressive ones then need the
    // coefficient too. With both wrong, the rate is reported first. A method that none of the
    // three tests names passes unchecked.
    if (linear || degressive)
        if (auto refusal = unmet(valueOf, v, method, kRate))
            return refusal;
    if (degressive)
        if (auto refusal = unmet(valueOf, v, method, kCoefficient))
            return refusal;
    if (method == schema::methodFixedAmount)
        if (auto refusal = unmet(valueOf, v, method, kAmount))
            return refusal;
    return std::nullopt;
}

// A stored number ("10.00") or a form's value as a number for comparison; text otherwise.
std::optional<double> storedNumber(const std::string& text) {
    double value = 0;
    // from_chars expects a decimal point whatever the locale, and the whole text must be consumed:
    // "10.00" gives 10, while "10,00" stops at the comma and gives nullopt, as does empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Holds only for the columns setParameters lists, where everything but the two methods is a
// number.
bool isNumberColumn(std::string_view column) {
    return column != schema::colMethod && column != schema::colMethodBal;
}

// A date field's value as yyyymmdd; 0 when the form has no such field or leaves it empty.
int formDay(const FormValueOf& valueOf, std::string_view column) {
    const kestrel::TASValue* value = valueOf(column);
    if (!value || !value->isSet())
        return 0;
    try {
        return dayOf(value->asDateTime());
    } catch (const std::exception&) {
        return 0;
    }
}

// The form's date where the form has the field, else the stored one.
int formOrStored(const FormValueOf& valueOf, std::string_view column, int stored) {
    // The field's presence decides, not its content: a date the user has cleared gives 0 and does
    // not fall back to the stored one.
    return valueOf(column) ? formDay(valueOf, column) : stored;
}

} // namespace

// Year, month and day in this order make plain integer comparison follow the calendar: 5 March
// 2024 becomes 20240305.
int dayOf(const kestrel::TDateTime& date) {
    if (!date.isValid())
        return 0;
    int year = 0, month = 0, day = 0;
    date.decodeDate(year, month, day);
    return year * 10000 + month * 100 + day;
}

std::string shownDay(int day) {
    char text[16];
    // 20240305 splits into 5, 3 and 2024 and prints as 05.03.2024. A day of 0 would print as
    // zeros, so callers test for it first.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day % 100, day / 100 % 100, day / 10000);
    return text;
}

EarliestDate earliestDataDate(const FormValueOf& valueOf, const AssetStart& stored) {
    const int registered = formOrStored(valueOf, schema::colRegistrationDate, stored.registered);
    const int acquired = formOrStored(valueOf, schema::colAcquisitionDate, stored.acquired);
    EarliestDate earliest;
    // A 0 means no date and must not win as the smaller number. When both dates are equal, the
    // purchase is named as the source.
    if (registered && (!acquired || registered < acquired))
        earliest = {registered, "data ewidencji przedmiotu"};
    else if (acquired)
        earliest = {acquired, "data nabycia przedmiotu"};
    // The entry into the register can only raise the bound. Registered 20240110, acquired 20240105
    // and entered 20240131 give 20240131.
    if (stored.entered > earliest.day)
        earliest = {stored.entered, "data wpisania przedmiotu do ewidencji"};
    return earliest;
}

kestrel::TPropertyRefusal dataDateRefusal(const FormValueOf& valueOf, const AssetStart& stored) {
    const int data = formDay(valueOf, schema::colDataDate);
    const EarliestDate earliest = earliestDataDate(valueOf, stored);
    // The earliest day itself is allowed. An empty refusal means the date passes or there is
    // nothing to compare.
    if (!data || !earliest.day || data >= earliest.day)
        return {};
    return {std::string(schema::colDataDate), "Data " + inQuotes(shownDay(data)) + " w polu " +
                                                  inQuotes(schema::colDataDate) +
                                                  " jest wcześniejsza niż " + earliest.source +
                                                  ".\nNajwcześniejsza "
                                                  "data, jaką dopuszcza ten przedmiot, to " +
                                                  shownDay(earliest.day) + "."};
}

std::optional<DateQuestion> unusualDatesQuestion(const FormValueOf& valueOf, int today,
                                                 const AssetStart& stored) {
    std::string unit;
    std::string text;
    // Each unusual date adds its line to the text, but only the first one sets the field to return
    // to, so the order of the checks below decides where the user lands.
    const auto note = [&](std::string_view column, const std::string& line) {
        if (unit.empty())
            unit = column;
        text += line + "\n";
    };
    if (today)
        for (std::string_view column :
             {schema::colDataDate, schema::colAcquisitionDate, schema::colRegistrationDate}) {
            // Only dates in the form are compared with today; a stored date is not questioned
            // again.
            const int day = formDay(valueOf, column);
            if (day > today)
                note(column, "Data " + inQuotes(shownDay(day)) + " w polu " + inQuotes(column) +
                                 " jest późniejsza niż dzisiejsza (" + shownDay(today) + ").");
        }
    const int inUse = formDay(valueOf, schema::colInUseDate);
    // The purchase date may come from storage, so a form with only the in-use date is still
    // checked: use from 20240301 against a purchase on 20240315 is asked about.
    const int acquired = formOrStored(valueOf, schema::colAcquisitionDate, stored.acquired);
    if (inUse && acquired && inUse < acquired)
        note(schema::colInUseDate,
             "Data " + inQuotes(shownDay(inUse)) + " w polu " + inQuotes(schema::colInUseDate) +
                 " jest wcześniejsza niż data nabycia (" + shownDay(acquired) + ").");
    if (unit.empty())
        return std::nullopt;
    return DateQuestion{unit, text + "Czy mimo to zapisać operację z tymi datami?"};
}

bool holdsNoNegative(std::string_view column) {
    // Keep the count equal to the entries: a larger one would leave empty names at the end, and an
    // empty column name would then be found.
    static constexpr std::array<std::string_view, 16> kColumns = {
        schema::colInitialValue,      schema::colRate,
        schema::colDegressiveBase,    schema::colDegressiveCoefficient,
        schema::colMonthlyAmount,     kCostLimit,
        schema::colInitialValueBal,   schema::colRateBal,
        schema::colDegressiveBaseBal, schema::colDegressiveCoefficientBal,
        schema::colMonthlyAmountBal,  schema::colMonthCost,
        schema::colMonthDepreciation, schema::colAccumulated,
        schema::colMonthCostBal,      schema::colAccumulatedBal,
    };
    return std::find(kColumns.begin(), kColumns.end(), column) != kColumns.end();
}

kestrel::TPropertyRefusal
depreciationParametersRefusal(const FormValueOf& valueOf,
                              const std::vector<std::string>& lowValueCategories) {
    bool oneOff = false;
    // The category must match a listed one exactly. With the default empty list no item counts as
    // one-off.
    if (const kestrel::TASValue* category = valueOf(schema::colCategory); isSet(category))
        oneOff = std::find(lowValueCategories.begin(), lowValueCategories.end(),
                           category->asString()) != lowValueCategories.end();
    // No switch for the balance valuation is needed: when the form lacks its method field, the
    // check passes.
    for (const Valuation* v : {&kTax, &kBalance})
        if (auto refusal = valuationRefusal(valueOf, *v, oneOff))
            return *refusal;
    return {};
}

std::vector<std::string_view> setParameters(bool balanceValuation) {
    // The order matters to differentSetParameter, which names the first difference: another method
    // is reported before the rate that goes with it.
    std::vector<std::string_view> columns = {kTax.method, kTax.rate, kTax.coefficient, kTax.amount};
    if (balanceValuation)
        columns.insert(columns.end(),
                       {kBalance.method, kBalance.rate, kBalance.coefficient, kBalance.amount});
    columns.push_back(kCostLimit);
    return columns;
}

std::string differentSetParameter(const FormValueOf& valueOf, const SetHolder& holder,
                                  bool balanceValuation) {
    for (std::string_view column : setParameters(balanceValuation)) {
        const kestrel::TASValue* value = valueOf(column);
        if (!value)
            continue;
        const std::optional<std::string> stored = holder.storedText(column);
        bool same = false;
        if (isNumberColumn(column)) {
            // Two absent numbers are equal, and one absent number is a difference. Typed 10.004
            // and stored "10.00" both round to 1000 and agree; 10.01 gives 1001 and does not.
            const std::optional<double> typed = numberOf(value);
            const std::optional<double> kept = stored ? storedNumber(*stored) : std::nullopt;
            // To the grosz: the server keeps two decimals.
            same = typed.has_value() == kept.has_value() &&
                   (!typed || std::llround(*typed * 100) == std::llround(*kept * 100));
        } else {
            // A stored null and an empty field both become "", so they count as the same method.
            same = (isSet(value) ? value->asString() : std::string()) == stored.value_or("");
        }
        if (!same)
            return std::string(column);
    }
    return {};
}

std::string setParametersRefusal(const std::string& number, const SetHolder& holder,
                                 std::string_view column) {
    return "Numer inwentarzowy " + inQuotes(number) + " ma już przedmiot " + inQuotes(holder.name) +
           " (ID " + holder.id +
           ").\nPrzedmioty o jednym numerze tworzą zestaw i muszą mieć te same parametry "
           "amortyzacji, a wartość w polu " +
           inQuotes(column) + " jest inna.\nWpisz inny numer inwentarzowy albo parametry zestawu.";
}

std::string joinSetQuestion(const std::string& number, const SetHolder& holder, int holders) {
    std::string text = "Numer inwentarzowy " + inQuotes(number) + " ma już przedmiot " +
                       inQuotes(holder.name) + " (ID " + holder.id + ")";
    // The count includes the item already named: 3 holders add "i 2 inne", a single one adds
    // nothing.
    if (holders > 1)
        text += " i " + std::to_string(holders - 1) + " inne";
    return text + ".\nPrzedmioty o jednym numerze tworzą zestaw.\nCzy wrócić do formularza, aby "
                  "poprawić numer?\n(„Nie” dodaje nowy przedmiot do tego zestawu.)";
}

} // namespace tavelon::assets
