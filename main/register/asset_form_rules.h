#pragma once

// What the asset operations' forms refuse before anything is written, apart from any window:
// a negative amount, rate or coefficient; a rate, coefficient or monthly amount that the chosen
// depreciation method needs left empty or out of the range the month's run accepts (one such
// asset would stop the run for the whole office); and an inventory number that another item
// holds, which makes the new item a member of that item's set: allowed only with the set's
// depreciation parameters, and only when the user says so.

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

} // namespace tavelon::assets
