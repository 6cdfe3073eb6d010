#pragma once

// Failed expectations show amounts as their stored text, not as bytes.

#include "main/register/money.h"

#include <ostream>

namespace tavelon::assets {

inline void PrintTo(const TMoney& money, std::ostream* out) {
    *out << money.toStoredString();
}

} // namespace tavelon::assets
