#pragma once

// What the asset operations' forms refuse before anything is written, apart from any window:
// a negative amount, rate or coefficient; a rate, coefficient or monthly amount that the chosen
// depreciation method needs left empty or out of the range the month's run accepts (one such
// asset would stop the run for the whole office); and an inventory number that another item
// holds, which makes the new item a member of that item's set: allowed only with the set's
// depreciation parameters, and only when the user says so; an operation dated before the asset
// existed; and what the user is asked before it is written: a date after today, a use begun
// before the purchase.

#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::assets {

// Whether a column of the asset table holds an amount, a rate or a coefficient, none of which
// may be negative whatever its description says.
bool holdsNoNegative(std::string_view column);

// A form's value of a column: null when the form has no field of that name.
using FormValueOf = std::function<const kestrel::TASValue*(std::string_view column)>;

// The first parameter a chosen method needs that the form leaves empty or out of range, in the
// tax valuation and then the balance one: the field and why. None when the form passes or
// holds no such field. With lowValueOneOff the valuations of an item of a low-value category
// count as one-off (the purchase writes such items off at once).
kestrel::TPropertyRefusal
depreciationParametersRefusal(const FormValueOf& valueOf,
                              const std::vector<std::string>& lowValueCategories = {});

// The columns that must be equal in all items of one set (one inventory number): the tax
// valuation's, the balance valuation's when the table has it, and the cost limit.
std::vector<std::string_view> setParameters(bool balanceValuation);

// An item that already holds the inventory number typed, with its stored values of the set
// parameters (nullopt for null).
struct SetHolder {
    std::string id;
    std::string name;
    std::function<std::optional<std::string>(std::string_view column)> storedText;
};

// The first set parameter in which the form differs from the holder (numbers compared as
// numbers, "" for none); fields the form lacks are not compared.
std::string differentSetParameter(const FormValueOf& valueOf, const SetHolder& holder,
                                  bool balanceValuation);

// Told when the number belongs to a set of other depreciation parameters.
std::string setParametersRefusal(const std::string& number, const SetHolder& holder,
                                 std::string_view column);
// Asked before a new item joins the set of the number: Yes, the answer Enter and a closed box
// give, goes back to the form; No adds the item to the set.
std::string joinSetQuestion(const std::string& number, const SetHolder& holder, int holders);

// A date as yyyymmdd for the date rules; 0 for none.
int dayOf(const kestrel::TDateTime& date);
// dd.mm.yyyy of a yyyymmdd date.
std::string shownDay(int day);

// The dates of an asset that bound its operations' dates, as stored (0 for none).
struct AssetStart {
    int registered = 0; // "Data Ewidencji"
    int acquired = 0;   // "Data Nabycia"
    int entered = 0;    // "Data Danych" of the operation that took it into the register
};

// The earliest "Data Danych" an asset allows and what gives it: not before the earlier of its
// registration and its purchase (each as the form holds it where the form has the field, else
// as stored), nor before the operation that took it into the register, from which the balance
// counts it. day 0 when nothing bounds it.
struct EarliestDate {
    int day = 0;
    std::string source;
};
EarliestDate earliestDataDate(const FormValueOf& valueOf, const AssetStart& stored);

// "Data Danych" before the earliest date the asset allows: refused, naming that date.
kestrel::TPropertyRefusal dataDateRefusal(const FormValueOf& valueOf, const AssetStart& stored);

// What the user is asked before the values are written, with the field the form goes back to
// when the answer is No: "Data Danych", "Data Nabycia" or "Data Ewidencji" after today (today
// 0: not compared), "Data Rozp Uzytk" before the purchase (as the form holds it, else as
// stored). None when no date is unusual.
struct DateQuestion {
    std::string unit;
    std::string text;
};
std::optional<DateQuestion> unusualDatesQuestion(const FormValueOf& valueOf, int today,
                                                 const AssetStart& stored);

} // namespace tavelon::assets
