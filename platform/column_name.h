#pragma once

// The form a name of a grid column the user makes must have, shared by both editions: a
// letter first and at most 30 characters. Each edition words the reasons and compares the
// name with its own columns.

#include <cstddef>
#include <string_view>

namespace tavelon::platform {

constexpr std::size_t kMaxColumnNameLength = 30;

enum class ColumnNameFault {
    None,
    Empty,
    FirstNotLetter,
    TooLong,
};

// Whether the first character of the UTF-8 text is a letter: the Latin and Polish letters
// whatever the locale, any other character as iswalpha reads it.
bool startsWithLetter(std::string_view name);

// The first rule the UTF-8 name breaks, in the order empty, letter first, length in characters.
ColumnNameFault columnNameFault(std::string_view name);

} // namespace tavelon::platform
