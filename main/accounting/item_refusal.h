#pragma once

// Why the month's step refused one asset, told so that the user finds the asset and mends it:
// a first line naming it by its inventory number, name and identifier with the fault in short
// (what a list of refused items shows), then the field at fault, what that field must hold,
// and where to correct it.

#include <string>
#include <string_view>

namespace tavelon::accounting {

// The asset as the user knows it; any part may be empty.
struct RefusedItem {
    std::string id;
    std::string inventoryNumber;
    std::string name;
};

// The message for a result code of the library's `depreciation` (1 to 6; others as an unknown
// error), in the tax or the balance valuation, for an item of the stored method.
std::string depreciationErrorMessage(int code, const RefusedItem& item, bool balancePass,
                                     std::string_view method);

// The message for an item whose date column ("Data Ewidencji" or "Data Rozp Uzytk") is empty.
std::string missingDateMessage(std::string_view column, const RefusedItem& item);

// "ST-042 „Agregat” (ID 42)": the item as the messages name it.
std::string describedItem(const RefusedItem& item);

} // namespace tavelon::accounting
