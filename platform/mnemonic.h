#pragma once

// The mnemonic of a caption, one rule for both editions' buttons and labels: the character
// after the first lone "&" is drawn underlined and pressed with Alt; "&&" shows one "&" and
// marks nothing.

#include <string>
#include <string_view>
#include <vector>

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

// One window's captions as its keys reach them: `keyed` must each mark a letter of their own
// (the buttons and pages Alt reaches), `others` may mark none but share no letter with any
// caption (a label's letter moves to its field; a button Enter or Escape presses); a caption
// without a letter ("..." beside a field) or repeated unmarked in the window (the same panel
// for each column) needs none. What is
// wrong, a sentence each: a letter two captions mark, a keyed caption that marks none. Empty
// when every key letter leads to one place.
std::vector<std::string> mnemonicFaults(const std::vector<std::string>& keyed,
                                        const std::vector<std::string>& others);

} // namespace tavelon::platform
