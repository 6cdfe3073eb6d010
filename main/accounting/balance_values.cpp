/*
 * Does the arithmetic behind the report figures: field-by-field sums and differences of
 * BalanceValues, and two walks that turn an item's versions into rises and falls. Both walks
 * compare each version with the one before, beginning from the start amounts passed in, so the
 * versions must come in order; an empty list gives no changes.
 */
#include "balance_values.h"

#include "platform/schema_names.h"

namespace tavelon::accounting {

void BalanceValues::add(const BalanceValues& other) {
    // singles() hands out mutable pointers and so cannot be called on the const argument.
    BalanceValues copy = other;
    const auto mine = singles();
    const auto theirs = copy.singles();
    for (std::size_t i = 0; i < mine.size(); ++i)
        *mine[i] += *theirs[i];
    // Element 0 of the monthly array is left untouched.
    for (std::size_t m = 1; m < umorz_month.size(); ++m)
        umorz_month[m] += other.umorz_month[m];
    count += other.count;
}

BalanceValues BalanceValues::minus(const BalanceValues& other) const {
    BalanceValues out = *this;
    BalanceValues copy = other;
    const auto mine = out.singles();
    const auto theirs = copy.singles();
    for (std::size_t i = 0; i < mine.size(); ++i)
        *mine[i] -= *theirs[i];
    for (std::size_t m = 1; m < umorz_month.size(); ++m)
        out.umorz_month[m] -= other.umorz_month[m];
    out.count -= other.count;
    return out;
}

// add and minus reach these amounts only through this list, so one left out would silently stay
// unsummed.
std::array<TMoney*, 11> BalanceValues::singles() {
    return {&bo,        &inc,        &dec,       &val,        &umorz_bo, &umorz_inc,
            &umorz_dec, &umorz_calc, &umorz_nar, &umorz_plan, &net};
}

bool isGoneStatus(std::string_view status) {
    return status == schema::statusLiquidated || status == schema::statusHandedOver ||
           status == schema::statusReturnedToOwner;
}

ValueChanges walkValueChanges(TMoney start, const std::vector<ValueVersion>& versions) {
    ValueChanges out;
    TMoney previous = start;
    for (const ValueVersion& v : versions) {
        // A gone version counts as zero: from 100, versions 150, 120, gone give increase 50 and
        // decrease 30 + 120 = 150.
        const TMoney current = v.gone ? TMoney() : v.value;
        if (current > previous)
            out.increase += current - previous;
        else if (current < previous)
            out.decrease += previous - current;
        previous = current;
    }
    return out;
}

DepreciationChanges walkDepreciationChanges(TMoney depreciationStart, TMoney valueStart,
                                            const std::vector<DepreciationVersion>& versions) {
    DepreciationChanges out;
    TMoney previousDepreciation = depreciationStart;
    TMoney previousValue = valueStart;
    for (const DepreciationVersion& v : versions) {
        const TMoney current = v.gone ? TMoney() : v.depreciation;
        if (current > previousDepreciation) {
            // With the value unchanged at 100, depreciation rising 10 to 15 adds 5 to calculated;
            // had the value changed too, increaseWithValue would get it.
            if (v.value == previousValue)
                out.calculated += current - previousDepreciation;
            else
                out.increaseWithValue += current - previousDepreciation;
        } else if (current < previousDepreciation) {
            out.decrease += previousDepreciation - current;
        }
        previousDepreciation = current;
        previousValue = v.value;
    }
    return out;
}

} // namespace tavelon::accounting
