/*
 * Works out what a single-line field holds after one edit, and the status words for it.
 * fitTypedEdit splits the old text at the selection into head and tail and looks for both around
 * the new text; what lies between them is the part put in, and it alone is shortened to the limit.
 * If they don't match, the whole new text is cleaned and cut at its end. typedEditNote then turns
 * the two flags of the result into words.
 */
#include "platform/typed_edit.h"

#include "platform/control_characters.h"
#include "platform/utf8_text.h"

#include <algorithm>

namespace tavelon::platform {

namespace {

// The byte where the character numbered `characters` starts (the end when there are fewer).
std::size_t byteOf(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < characters && at < text.size(); ++n) {
        const std::size_t length = utf8CharacterLength(text, at);
        // A malformed byte counts as one character here as in characterCount, so that positions
        // from either agree.
        at += length == 0 ? 1 : length;
    }
    return at;
}

// "1 znak", "3 znaki", "30 znaków", "22 znaki", "12 znaków".
std::string characterWord(int count) {
    // Numbers ending in 12 to 14 break the rule for last digits 2 to 4, hence the second
    // remainder: 112 takes "znaków", 122 "znaki".
    const int ones = count % 10;
    const int tens = count % 100;
    const char* word = count == 1                                           ? "znak"
                       : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "znaki"
                                                                            : "znaków";
    return std::to_string(count) + " " + word;
}

std::string firstCharacters(std::string_view text, std::size_t characters) {
    return std::string(text.substr(0, byteOf(text, characters)));
}

} // namespace

TypedEdit fitTypedEdit(std::string_view before, std::size_t selectionStart,
                       std::size_t selectionLength, std::string_view after, int maxCharacters) {
    TypedEdit edit;
    const std::size_t beforeLength = characterCount(before);
    // Clamped in this order, the subtraction below cannot wrap and a stale selection stays inside
    // the text.
    selectionStart = std::min(selectionStart, beforeLength);
    selectionLength = std::min(selectionLength, beforeLength - selectionStart);
    const std::string head = firstCharacters(before, selectionStart);
    const std::string_view tail = before.substr(byteOf(before, selectionStart + selectionLength));
    // The part put in, when the edit replaced the selection and nothing else.
    const bool oneReplacement = after.size() >= head.size() + tail.size() &&
                                after.substr(0, head.size()) == head &&
                                after.substr(after.size() - tail.size()) == tail;
    if (!oneReplacement) {
        // Cleaning comes before counting, so the limit applies to the text as the field will hold
        // it.
        edit.text = singleLine(after);
        edit.madeOneLine = edit.text != after;
        if (maxCharacters > 0 && characterCount(edit.text) > std::size_t(maxCharacters)) {
            edit.text = firstCharacters(edit.text, std::size_t(maxCharacters));
            edit.cut = true;
        }
        edit.caret = characterCount(edit.text);
        return edit;
    }
    // With "abcd", "bc" selected, "aXYZd" after and a limit of 4, this is "XYZ"; the room is 2,
    // the result "aXYd" and the caret 3.
    const std::string_view typed =
        after.substr(head.size(), after.size() - head.size() - tail.size());
    std::string put = singleLine(typed);
    edit.madeOneLine = put != typed;
    // The text around the edit is the user's too: only what was put in is cut.
    const std::string cleanHead = singleLine(head);
    const std::string cleanTail = singleLine(tail);
    edit.madeOneLine = edit.madeOneLine || cleanHead != head || cleanTail != tail;
    if (maxCharacters > 0) {
        const std::size_t around = characterCount(cleanHead) + characterCount(cleanTail);
        // Text around the edit that already fills or passes the limit leaves no room, and the
        // unsigned subtraction must not go below zero.
        const std::size_t room =
            around >= std::size_t(maxCharacters) ? 0 : std::size_t(maxCharacters) - around;
        if (characterCount(put) > room) {
            put = firstCharacters(put, room);
            edit.cut = true;
        }
    }
    edit.caret = characterCount(cleanHead) + characterCount(put);
    edit.text = cleanHead + put + cleanTail;
    return edit;
}

std::string typedEditNote(const TypedEdit& edit, int maxCharacters) {
    std::string note;
    // maxCharacters is expected to be the limit given to fitTypedEdit, as the note quotes it.
    if (edit.cut)
        note = "mieści najwyżej " + characterWord(maxCharacters) + ": dalszych znaków nie wpisano";
    if (edit.madeOneLine)
        note += std::string(note.empty() ? "" : ", a ") +
                (note.empty() ? "ma jeden wiersz: " : "") +
                "tabulatory i końce wierszy zamieniono na spacje";
    return note.empty() ? note : note + ".";
}

} // namespace tavelon::platform
