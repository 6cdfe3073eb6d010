#pragma once

// The value handles of the engine's interface.

#include <string>

struct zerva_value {
    enum class Kind { Nil, Text, Number };

    Kind kind = Kind::Text;
    std::string text;
    double number = 0;
    std::string numberText; // the number as text, made when first asked for
};

namespace zerva {

// The value as text ("" for nil); the pointer lives as long as the value.
const char* valueText(zerva_value& value);
// The value as a number; a text that holds none gives 0. A decimal comma is read too.
double valueNumber(const zerva_value& value);

} // namespace zerva
