#pragma once

// Exact decimals as the server writes them ("-1234.50"), read into doubles.

#include <optional>
#include <string_view>

namespace tavelon::platform {

// The double nearest to the number the text writes: "-", digits, "." and digits as the server
// writes a numeric value, or anything std::from_chars reads whole (exponents, "NaN",
// "Infinity"); nullopt for any other text. Amounts of up to 15 digits take a short way that
// gives the same double as the general one.
std::optional<double> decimalValue(std::string_view text);

} // namespace tavelon::platform
