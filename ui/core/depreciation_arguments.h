#pragma once

#include <string>
#include <string_view>

namespace tavelon::ui {

// Checks the depreciation settings of one asset against its category, classification symbol
// and method. The lines: category, symbol, method, rate, (unused), degressive base,
// coefficient, cost limit. Returns an empty text when they pass, else one message.
// A rate that is not a number is also shown to the user, with the method's name.
std::string checkDepreciationArguments(std::string_view lines);

} // namespace tavelon::ui
