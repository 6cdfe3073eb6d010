#pragma once

// One month of depreciation of one asset in one valuation. The linear, degressive and amount
// methods are the dialog library's `depreciation`, reached only through the function table;
// the one-off and 30% methods are decided here. Nothing is written to the database.

#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "main/register/dialog_library.h"

#include <cstdint>
#include <string>

namespace tavelon::accounting {

// The message shown when `depreciation` refuses an item with this code.
std::string depreciationErrorMessage(int code, const std::string& itemId);

class Calculations {
public:
    // The settings store ([Calculations] OnceDeprMonths) and the function table are the
    // caller's and must outlive the object; the object keeps nothing between calls.
    Calculations(kestrel::TCustomIniFile& settings, const assets::DialogLibraryFunctions& library)
        : settings_(settings)
        , library_(library) {}

    // Computes calcMonth/calcYear for the item on the data set's current row, in the tax or
    // the balance valuation. `accumulated` goes in and comes back including the month. True
    // when the item was computed or skipped (skip true: no other output means anything); false
    // when the calculation was refused, after the reason was shown.
    bool calculateItem(const kestrel::TDataSet& row, std::uint16_t calcMonth,
                       std::uint16_t calcYear, bool balancePass, double& accumulated,
                       double& monthlyCost, double& monthlyDepreciation, std::uint16_t& lastYear,
                       std::uint16_t& lastMonth, std::uint16_t& fullYear, std::uint16_t& fullMonth,
                       bool& skip) const;

private:
    kestrel::TCustomIniFile& settings_;
    const assets::DialogLibraryFunctions& library_;
};

} // namespace tavelon::accounting
