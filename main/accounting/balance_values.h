#pragma once

// The figures of one item of a balance report and the walks that derive its changes from the
// item's history versions. No database here: the walks take the rows already read.

#include "main/register/money.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::accounting {

using assets::TMoney;

struct BalanceValues {
    TMoney bo, inc, dec, val;
    TMoney umorz_bo, umorz_inc, umorz_dec, umorz_calc, umorz_nar, umorz_plan, net;
    // Index 1 (January) to 12 (December); index 0 stays unused.
    std::array<TMoney, 13> umorz_month{};
    int count = 0;

    void clear() { *this = BalanceValues(); }
    void add(const BalanceValues& other);
    // Every field of this record minus the other's, for the comparison of the two valuations.
    BalanceValues minus(const BalanceValues& other) const;
    // The eleven single amounts, in the order of the record.
    std::array<TMoney*, 11> singles();
};

// An item that left the unit: its amounts count as zero.
bool isGoneStatus(std::string_view status);

struct ValueVersion {
    TMoney value;
    bool gone = false;
};

struct ValueChanges {
    TMoney increase, decrease;
};

// Increases and decreases of the value over the versions in order, from the opening value.
ValueChanges walkValueChanges(TMoney start, const std::vector<ValueVersion>& versions);

struct DepreciationVersion {
    TMoney depreciation;
    TMoney value; // kept even for a gone status
    bool gone = false;
};

struct DepreciationChanges {
    TMoney increaseWithValue, decrease, calculated;
};

// Rises of the accumulated depreciation go to `calculated` while the value stays, otherwise to
// `increaseWithValue`; falls go to `decrease`.
DepreciationChanges walkDepreciationChanges(TMoney depreciationStart, TMoney valueStart,
                                            const std::vector<DepreciationVersion>& versions);

} // namespace tavelon::accounting
