#include "platform/mnemonic.h"

#include "platform/utf8_text.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace tavelon::platform {

namespace {

// The text with every "&&" shown as one "&"; a lone "&" stays.
std::string shownAmpersands(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        shown += text[at];
        if (text[at] == '&' && at + 1 < text.size() && text[at + 1] == '&')
            ++at;
    }
    return shown;
}

// Where the mark stands: the first "&" that is not half of "&&"; npos when there is none.
std::size_t markAt(std::string_view caption) {
    for (std::size_t at = 0; at < caption.size(); ++at) {
        if (caption[at] != '&')
            continue;
        if (at + 1 < caption.size() && caption[at + 1] == '&') {
            ++at;
            continue;
        }
        return at;
    }
    return std::string_view::npos;
}

} // namespace

CaptionParts splitCaption(std::string_view caption) {
    CaptionParts parts;
    const std::size_t mark = markAt(caption);
    if (mark == std::string_view::npos) {
        parts.before = shownAmpersands(caption);
        return parts;
    }
    parts.before = shownAmpersands(caption.substr(0, mark));
    const std::string_view rest = caption.substr(mark + 1);
    if (rest.empty())
        return parts;
    // A broken sequence is one byte, so the rest is never cut inside a character.
    const std::size_t length = std::max<std::size_t>(utf8CharacterLength(rest, 0), 1);
    parts.marked = std::string(rest.substr(0, length));
    parts.after = shownAmpersands(rest.substr(length));
    return parts;
}

char32_t captionMnemonic(std::string_view caption) {
    const std::size_t mark = markAt(caption);
    if (mark == std::string_view::npos)
        return 0;
    char32_t c = 0;
    if (utf8CharacterLength(caption, mark + 1, &c) == 0 || c == U' ')
        return 0;
    return mnemonicUpperCase(c);
}

char32_t mnemonicUpperCase(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // Latin Extended-A pairs its letters upper then lower, on even codes and then, from
    // U+0139 to U+0148 and from U+0179, on odd ones; U+0138 and U+0149 have no pair.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

bool pressesMnemonic(std::string_view caption, char32_t pressed) {
    const char32_t key = captionMnemonic(caption);
    return key != 0 && mnemonicUpperCase(pressed) == key;
}

std::vector<std::string> mnemonicFaults(const std::vector<std::string>& keyed,
                                        const std::vector<std::string>& others) {
    std::vector<std::string> faults;
    std::map<char32_t, std::vector<std::string>> marking;
    const auto note = [&](const std::string& caption) {
        const char32_t key = captionMnemonic(caption);
        if (key == 0)
            return false;
        marking[key].push_back(splitCaption(caption).shown());
        return true;
    };
    // A caption of no letter ("..." beside a field) names no key: Tab reaches it with its field.
    const auto hasLetter = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80) != 0;
        });
    };
    // Buttons of one name repeated in the window (each column's filter panel has its own "Dodaj")
    // cannot be told apart by a letter: Tab reaches them within their panel.
    std::map<std::string, int> named;
    for (const std::string& caption : keyed)
        ++named[splitCaption(caption).shown()];
    for (const std::string& caption : keyed) {
        const std::string shown = splitCaption(caption).shown();
        if (!note(caption) && hasLetter(shown) && named[shown] == 1)
            faults.push_back("\"" + shown + "\" has no key letter");
    }
    for (const std::string& caption : others)
        note(caption);
    for (const auto& [key, captions] : marking) {
        if (captions.size() < 2)
            continue;
        std::string fault = "Alt+";
        appendUtf8(fault, key);
        fault += " marks";
        for (std::size_t i = 0; i < captions.size(); ++i)
            fault += (i == 0 ? " \"" : ", \"") + captions[i] + "\"";
        faults.push_back(fault);
    }
    return faults;
}

} // namespace tavelon::platform
