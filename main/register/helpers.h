#pragma once

// Helpers the asset operations and the depreciation run share: whether the asset table carries
// the balance valuation, and the framework's search of a named item by alias, then by name, over
// column definitions and over the fields of the properties dialog.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/itabledefinition.h"

#include <array>
#include <string>
#include <string_view>

// The two instances are made once, in helpers.cpp.
namespace tavelon::kestrel {
extern template TASTableColumnDef*
findByAlias<TASTableColumnDef>(const TtASCollection<TASTableColumnDef>& collection,
                               const std::string& text);
extern template IPropertiesDialogUnit*
findByAlias<IPropertiesDialogUnit>(const TtASCollection<IPropertiesDialogUnit>& collection,
                                   const std::string& text);
} // namespace tavelon::kestrel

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
