/*
 * Copies the texts of the names marked inLibrary, in the order of allNames, into one constant
 * array.
 */
#include "library_names.h"

#include "platform/schema_names.h"

namespace tavelon::schema {

namespace {

constexpr std::array<std::string_view, 80> libraryEdition() {
    // The size must match the number of marked names: with 78, the last two entries would stay
    // empty.
    std::array<std::string_view, 80> names{};
    std::size_t n = 0;
    for (const Name& name : allNames)
        if (name.inLibrary)
            names[n++] = name.text;
    return names;
}

} // namespace

const std::array<std::string_view, 80> libraryNames = libraryEdition();

} // namespace tavelon::schema
