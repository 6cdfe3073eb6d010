#pragma once

// The mnemonic of a caption, one rule for both editions' buttons and labels: the character
// after the first lone "&" is drawn underlined and pressed with Alt; "&&" shows one "&" and
// marks nothing.

#include <string>
#include <string_view>

namespace tavelon::platform {

// A UTF-8 caption cut at its mark, each piece as it is shown.
struct CaptionParts {
    std::string before; // the text before the marked character (the whole caption without one)
    std::string marked; // the one marked character; empty when the caption marks none
    std::string after;  // the rest; a later lone "&" stays as it stands

    std::string shown() const { return before + marked + after; }
};

CaptionParts splitCaption(std::string_view caption);

// The key of Alt with the caption's marked character: its upper case, 0 when the caption marks
// none, marks a space or a broken UTF-8 sequence.
char32_t captionMnemonic(std::string_view caption);

// The upper case of a Latin letter (ASCII, Latin-1 and Latin Extended-A, so every Polish one);
// other characters as they are. Never the machine's locale.
char32_t mnemonicUpperCase(char32_t c);

// Whether Alt with the pressed character presses the caption's mnemonic, whatever its case.
bool pressesMnemonic(std::string_view caption, char32_t pressed);

} // namespace tavelon::platform
