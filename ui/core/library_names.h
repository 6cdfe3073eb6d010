#pragma once

#include <array>
#include <string_view>

namespace tavelon::schema {

// The dialog library's edition of the shared names: all but the four it has no use for,
// in header order. Compiled into the library, so the built library holds every text.
extern const std::array<std::string_view, 80> libraryNames;

} // namespace tavelon::schema
