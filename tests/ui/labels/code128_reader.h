#pragma once

// A Code 128 reader for the tests, written from the symbology's own description: the symbols
// as runs of dark and light modules, the three sets' meaning of each value, the weighted
// modulo 103 check. It shares nothing with the encoder, so a wrong width or value there shows
// as a failed reading here.

#include <string>
#include <string_view>
#include <vector>

namespace tavelon::test {

struct Code128Reading {
    // Empty when the pattern read cleanly; else what was wrong.
    std::string error;
    // Every symbol in order: start, data and switches, check, stop.
    std::vector<int> values;
    // The data characters (UTF-8); value 95 of set B reads as U+02D9, the character this
    // system puts there.
    std::string text;
    // The set each character of the text came from: 'A', 'B' or 'C'.
    std::string sets;
};

// Reads a string of bar and space widths (one digit per element, beginning with a bar). Only
// what the encoder may emit is accepted: no Shift, no function characters, no control
// characters of set A, no switch to the set already in use or without data after it.
Code128Reading readCode128(std::string_view widths);

} // namespace tavelon::test
