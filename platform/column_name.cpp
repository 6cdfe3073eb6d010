/*
 * Checks a column name given as UTF-8 and reports the first rule it breaks, working on decoded
 * characters rather than bytes.
 */
#include "platform/column_name.h"

#include "platform/utf8_text.h"

#include <cwctype>
#include <string_view>

namespace tavelon::platform {

namespace {

bool isPolishLetter(char32_t c) {
    static constexpr std::u32string_view kPolish = U"ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
    return kPolish.find(c) != std::u32string_view::npos;
}

} // namespace

bool startsWithLetter(std::string_view name) {
    char32_t first = 0;
    // A length of 0 from the decoder counts as no letter, so such a name is refused as
    // FirstNotLetter.
    if (name.empty() || utf8CharacterLength(name, 0, &first) == 0)
        return false;
    if ((first >= U'A' && first <= U'Z') || (first >= U'a' && first <= U'z'))
        return true;
    // The C locale knows no letter above ASCII: the Polish ones must pass without a locale.
    return isPolishLetter(first) || (first > 0x7f && std::iswalpha(static_cast<wint_t>(first)));
}

ColumnNameFault columnNameFault(std::string_view name) {
    if (name.empty())
        return ColumnNameFault::Empty;
    if (!startsWithLetter(name))
        return ColumnNameFault::FirstNotLetter;
    // Characters are counted, not bytes: thirty "ą" take 60 bytes and still pass.
    if (characterCount(name) > kMaxColumnNameLength)
        return ColumnNameFault::TooLong;
    return ColumnNameFault::None;
}

} // namespace tavelon::platform
