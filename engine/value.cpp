/*
 * Reads a value handle as text or as a number whichever of its kinds it holds, converting through
 * std::to_chars and parseNumber.
 */
#include "engine/value.h"

#include "engine/text_format.h"

#include <charconv>

namespace zerva {

const char* valueText(zerva_value& value) {
    switch (value.kind) {
    case zerva_value::Kind::Nil:
        return "";
    case zerva_value::Kind::Text:
        return value.text.c_str();
    case zerva_value::Kind::Number:
        if (value.numberText.empty()) {
            char buffer[64];
            // At most 14 significant digits, trailing zeros dropped: 0.1 + 0.2 reads "0.3", 1e15
            // reads "1e+15".
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value.number,
                                        std::chars_format::general, 14);
            // Kept in the value so the returned pointer outlives the buffer.
            value.numberText.assign(buffer, result.ptr);
        }
        return value.numberText.c_str();
    }
    return "";
}

double valueNumber(const zerva_value& value) {
    if (value.kind == zerva_value::Kind::Number)
        return value.number;
    ParsedNumber number;
    if (value.kind == zerva_value::Kind::Nil || !parseNumber(value.text, number))
        return 0;
    return number.real;
}

} // namespace zerva
