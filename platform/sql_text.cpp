#include "sql_text.h"

#include <charconv>
#include <cmath>

namespace tavelon::platform {

namespace {

std::string quoted(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

} // namespace

std::string quoteIdentifier(std::string_view name) {
    return quoted(name, '"');
}

std::string quoteText(std::string_view text) {
    return quoted(text, '\'');
}

std::string fixedNumber(double value, int decimals) {
    char buffer[512];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A value that rounds to zero is written without a sign: 0.00, never -0.00.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string shortestNumber(double value) {
    char buffer[64];
    // Plain digits where people write them so (1000000, not 1e+06), the exponent form only
    // for very large or very small magnitudes; both read back as the same double.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result =
        plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    return text == "-0" ? "0" : text;
}

std::string numberConstant(double value, int decimals, NonFiniteNumbers form,
                           std::string_view server) {
    if (std::isfinite(value))
        return decimals < 0 ? shortestNumber(value) : fixedNumber(value, decimals);
    // Bare, "nan" and "inf" would be read as names of columns.
    const char* word = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    if (form == NonFiniteNumbers::QuotedWords)
        return quoteText(word);
    throw NumberNotWritable("the value " + std::string(word) + " cannot be written for " +
                            std::string(server.empty() ? "an unknown server" : server) +
                            ": its SQL has no form for a number that is not finite");
}

std::optional<double> readNumber(std::string_view text, bool whole) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string s(text.substr(start));
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    for (char& c : s)
        if (c == ',')
            c = '.';
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "inf" and "nan" are words, not numbers: written back they would be SQL names.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    if (whole && end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace tavelon::platform
