#pragma once

// Whether the asset table carries the balance valuation: the eight balance columns beside the
// tax ones, which the value operations, the additions and the depreciation run then keep too.

#include "Kestrel/KestrelBase/itabledefinition.h"

#include <array>
#include <string_view>

namespace tavelon::assets {

// The eight balance-valuation columns, in the order they are looked up.
extern const std::array<std::string_view, 8> kBalanceColumns;

// True when the definition holds all eight balance columns, each found by alias or by name;
// the search stops at the first one missing. Nothing is cached.
bool isBalanceDepreciationOn(const kestrel::ITableDefinition& definition);
// The same for the asset table of the current register context; raises kestrel::Exception
// when no context is installed (a programming error).
bool isBalanceDepreciationOn();

} // namespace tavelon::assets
