/*
 * Decodes a string of bar and space widths into symbol values and text, returning at the first
 * thing that is wrong. The widths are spread into one character per module and cut into pieces of
 * 11, which are looked up in a table whose index is the symbol's value. Start, stop and check must
 * all pass before the values between them are turned into text. That last pass carries the current
 * set from symbol to symbol, because the same value means different things in different sets.
 */
#include "tests/ui/labels/code128_reader.h"

#include <array>

namespace tavelon::test {

namespace {

// The symbol characters as the symbology draws them, one digit per module: 1 dark, 0 light.
constexpr std::array<std::string_view, 106> symbolModules = {
    "11011001100", "11001101100", "11001100110", "10010011000", "10010001100", "10001001100",
    "10011001000", "10011000100", "10001100100", "11001001000", "11001000100", "11000100100",
    "10110011100", "10011011100", "10011001110", "10111001100", "10011101100", "10011100110",
    "11001110010", "11001011100", "11001001110", "11011100100", "11001110100", "11101101110",
    "11101001100", "11100101100", "11100100110", "11101100100", "11100110100", "11100110010",
    "11011011000", "11011000110", "11000110110", "10100011000", "10001011000", "10001000110",
    "10110001000", "10001101000", "10001100010", "11010001000", "11000101000", "11000100010",
    "10110111000", "10110001110", "10001101110", "10111011000", "10111000110", "10001110110",
    "11101110110", "11010001110", "11000101110", "11011101000", "11011100010", "11011101110",
    "11101011000", "11101000110", "11100010110", "11101101000", "11101100010", "11100011010",
    "11101111010", "11001000010", "11110001010", "10100110000", "10100001100", "10010110000",
    "10010000110", "10000101100", "10000100110", "10110010000", "10110000100", "10011010000",
    "10011000010", "10000110100", "10000110010", "11000010010", "11001010000", "11110111010",
    "11000010100", "10001111010", "10100111100", "10010111100", "10010011110", "10111100100",
    "10011110100", "10011110010", "11110100100", "11110010100", "11110010010", "11011011110",
    "11011110110", "11110110110", "10101111000", "10100011110", "10001011110", "10111101000",
    "10111100010", "11110101000", "11110100010", "10111011110", "10111101110", "11101011110",
    "11110101110", "11010000100", "11010010000", "11010011100",
};
// The stop has 13 modules instead of 11, so it stays out of the table and is compared on its own.
// Its value, 106, is one past the table's last index.
constexpr std::string_view stopModules = "1100011101011";

constexpr int startA = 103, startB = 104, startC = 105, stop = 106;
// The values 96 to 99 have these meanings only in sets A and B; in set C they are digit pairs. 102
// is a function character in all three sets.
constexpr int fnc3 = 96, fnc2 = 97, shift = 98, codeC = 99, fnc1 = 102;

// Set B's value 95: DEL in the symbology, the character of byte 0xFF in this system.
constexpr std::string_view setBValue95 = "\xCB\x99";

// Takes the reading by value, so the result keeps the values and text gathered before the failure.
Code128Reading failed(Code128Reading reading, std::string error) {
    reading.error = std::move(error);
    return reading;
}

} // namespace

Code128Reading readCode128(std::string_view widths) {
    Code128Reading reading;
    std::string modules;
    bool dark = true;
    for (const char width : widths) {
        if (width < '1' || width > '4')
            return failed(reading, "element width '" + std::string(1, width) + "' is not 1 to 4");
        // "211232" becomes 11010011100, which is table entry 105.
        modules.append(static_cast<std::size_t>(width - '0'), dark ? '1' : '0');
        dark = !dark;
    }
    // The least accepted is start, one symbol, check and stop: 3 * 11 + 13 = 46 modules. Testing
    // the minimum first also keeps the unsigned subtraction after it from wrapping round.
    if (modules.size() < 3 * 11 + stopModules.size() ||
        (modules.size() - stopModules.size()) % 11 != 0)
        return failed(reading, std::to_string(modules.size()) +
                                   " modules are not a start, a check, data and a stop");
    const std::size_t symbolCount = (modules.size() - stopModules.size()) / 11;
    for (std::size_t i = 0; i < symbolCount; ++i) {
        const std::string_view symbol = std::string_view(modules).substr(i * 11, 11);
        int value = -1;
        for (std::size_t v = 0; v < symbolModules.size(); ++v)
            if (symbolModules[v] == symbol)
                value = static_cast<int>(v);
        if (value < 0)
            return failed(reading, "symbol " + std::to_string(i) + " is no symbol character");
        reading.values.push_back(value);
    }
    // The symbol loop covers only whole groups of 11, so the last 13 modules are still unchecked
    // here.
    if (std::string_view(modules).substr(symbolCount * 11) != stopModules)
        return failed(reading, "no stop pattern at the end");
    reading.values.push_back(stop);

    const int start = reading.values.front();
    if (start != startA && start != startB && start != startC)
        return failed(reading, "no start character");
    // The stop was appended last, so the check stands just before it and the data runs from index
    // 1 up to checkAt, exclusive.
    const std::size_t checkAt = reading.values.size() - 2;
    // The start counts once and each later symbol by its position. For 105, 12, 34, 56 the sum is
    // 105 + 12 + 68 + 168 = 353, and 353 % 103 = 44 is the check.
    int sum = start;
    for (std::size_t i = 1; i < checkAt; ++i)
        sum += static_cast<int>(i) * reading.values[i];
    if (sum % 103 != reading.values[checkAt])
        return failed(reading, "check character " + std::to_string(reading.values[checkAt]) +
                                   ", expected " + std::to_string(sum % 103));

    char set = start == startA ? 'A' : start == startB ? 'B' : 'C';
    bool switched = false;
    for (std::size_t i = 1; i < checkAt; ++i) {
        const int value = reading.values[i];
        const std::string at = " at symbol " + std::to_string(i);
        if (value == fnc1 || (set != 'C' && (value == fnc2 || value == fnc3 || value == shift)))
            return failed(reading, "function or shift character" + at);
        // The switches: Code A 101, Code B 100, Code C 99; in set A 101 and in set B 100 are
        // FNC4 instead.
        const char to = (value == 101 && set != 'A')     ? 'A'
                        : (value == 100 && set != 'B')   ? 'B'
                        : (value == codeC && set != 'C') ? 'C'
                                                         : '\0';
        // No switch is found when the value means something else in the current set: 99 switches
        // from A or B, but in set C it is the pair "99".
        if (to != '\0') {
            if (switched || i == 1)
                return failed(reading, "a switch right after another or after the start" + at);
            set = to;
            switched = true;
            // Leaves switched true, so the next symbol has to be data.
            continue;
        }
        if (value > 95 && set != 'C')
            return failed(reading, "FNC4" + at);
        switched = false;
        // One symbol gives two digits, with a leading zero kept: 7 reads as "07". Two entries go
        // into sets to match.
        if (set == 'C') {
            reading.text += static_cast<char>('0' + value / 10);
            reading.text += static_cast<char>('0' + value % 10);
            reading.sets += "CC";
        } else if (set == 'A') {
            // Values 0 to 63 of set A are the characters from space to underscore, 0x20 to 0x5F.
            if (value >= 64)
                return failed(reading, "control character of set A" + at);
            reading.text += static_cast<char>(0x20 + value);
            reading.sets += 'A';
        } else {
            // This character takes two bytes in text but one entry in sets, so the two strings can
            // differ in length.
            if (value == 95)
                reading.text += setBValue95;
            else
                reading.text += static_cast<char>(0x20 + value);
            reading.sets += 'B';
        }
    }
    if (switched)
        return failed(reading, "a switch without data after it");
    if (checkAt == 1)
        return failed(reading, "no data");
    return reading;
}

} // namespace tavelon::test
