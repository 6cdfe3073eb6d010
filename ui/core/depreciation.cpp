#include "depreciation.h"

#include "ui/tavelon_ui.h"

#include <algorithm>
#include <cmath>

namespace tavelon::ui {

namespace {

// Amounts are decided in whole grosze so that float drift can neither skip the month of full
// depreciation nor leave a fraction of a grosz. A count of grosze is an integral double.
double grosze(double amount) {
    return std::floor(amount * 100.0 + 0.5);
}

// A count of grosze back to an amount: the double nearest the exact grosz amount, so 2058
// grosze is exactly the double 20.58 (× 0.01 can land one unit of the last place away).
double amountOf(double groszeCount) {
    return groszeCount / 100.0;
}

// A yearly rate (percent) of a base, for one month, in grosze: rate × base / 12 is already a
// hundred times the monthly amount.
double monthlyGrosze(double hundredfoldYearly) {
    return std::floor(hundredfoldYearly / 12 + 0.5);
}

bool periodCounts(const DepreciationInput& in) {
    return in.regYear < in.calcYear || (in.regYear == in.calcYear && in.calcMonth > in.regMonth);
}

} // namespace

DepreciationResult computeDepreciation(const DepreciationInput& in, DepreciationOutput& out) {
    const double value = grosze(in.value);
    const double accumulated = grosze(in.accumulated);

    if (in.method > 6)
        return deprBadMethod;
    if (value < accumulated)
        return deprBadValue;
    if ((in.method == 1 || in.method == 2) && (in.rate < 0.01 || in.rate > 100))
        return deprBadRate;
    if (in.method == 2) {
        if (in.coefficient < 1 || in.coefficient > 3)
            return deprBadCoefficient;
        if (in.degrBase < 1 || accumulated > grosze(in.degrBase))
            return deprBadDegressiveBase;
    }
    if (in.method == 6 && in.amount <= 0)
        return deprBadAmount;

    const bool fullOnEntry = accumulated == value;
    const bool period = periodCounts(in);
    double depr = 0; // grosze
    double cost = 0; // grosze

    switch (in.method) {
    case 1:
        if (period) {
            depr = monthlyGrosze(in.rate * in.value);
            if (accumulated + depr > value)
                depr = value - accumulated;
            if (in.costLimit == 0) {
                cost = depr;
            } else {
                const double limit = grosze(in.costLimit);
                cost = monthlyGrosze(in.rate * in.costLimit);
                if (accumulated <= limit) {
                    if (accumulated + cost > limit)
                        cost = limit - accumulated;
                } else {
                    // Depreciation has run past the limit: the cost booked so far is the limit's
                    // share of it, and only what remains of the limit may still be booked.
                    const double booked =
                        in.value > 0 ? grosze(in.accumulated * in.costLimit / in.value) : limit;
                    cost = std::max(0.0, std::min(cost, limit - booked));
                }
                // The cost is a share of the month's depreciation: a limit above the value
                // does not bind, and a fully depreciated asset books no more cost.
                cost = std::min(cost, depr);
            }
        }
        break;
    case 2:
        if (period) {
            const double base = grosze(in.degrBase);
            depr = monthlyGrosze(in.coefficient * (in.rate * in.degrBase));
            if (accumulated + depr > base)
                depr = base - accumulated;
            cost = depr;
        }
        break;
    case 3:
        if (in.calcMonth == in.regMonth && in.calcYear == in.regYear)
            cost = depr = value - accumulated;
        break;
    case 6:
        if (period) {
            const double amount = grosze(in.amount);
            depr = accumulated + amount > value ? value - accumulated : amount;
            cost = depr;
        }
        break;
    default: // 0, and 4 and 5, which the caller sends as 1 and 2 once they apply
        break;
    }

    out.lastMonth = in.calcMonth;
    out.lastYear = in.calcYear;
    out.cost = amountOf(cost);
    out.depr = amountOf(depr);
    // The sum is kept a whole number of grosze, so month after month it cannot drift.
    out.accumulated = amountOf(accumulated + depr);
    out.becameFull = !fullOnEntry && accumulated + depr == value;
    return deprOk;
}

} // namespace tavelon::ui

extern "C" int depreciation(unsigned int method, std::uint16_t regMonth, std::uint16_t regYear,
                            std::uint16_t calcMonth, std::uint16_t calcYear,
                            std::uint16_t* lastMonth, std::uint16_t* lastYear,
                            std::uint16_t* fullMonth, std::uint16_t* fullYear, double value,
                            double* accumulated, double degrBase, double costLimit, double* cost,
                            double* depr, double rate, double coefficient, double amount) {
    using namespace tavelon::ui;
    DepreciationInput in;
    in.method = method;
    in.regMonth = regMonth;
    in.regYear = regYear;
    in.calcMonth = calcMonth;
    in.calcYear = calcYear;
    in.value = value;
    in.accumulated = *accumulated;
    in.degrBase = degrBase;
    in.costLimit = costLimit;
    in.rate = rate;
    in.coefficient = coefficient;
    in.amount = amount;
    DepreciationOutput out;
    DepreciationResult result = computeDepreciation(in, out);
    if (result != deprOk)
        return result;
    *lastMonth = out.lastMonth;
    *lastYear = out.lastYear;
    *cost = out.cost;
    *depr = out.depr;
    *accumulated = out.accumulated;
    if (out.becameFull) {
        *fullMonth = calcMonth;
        *fullYear = calcYear;
    }
    return result;
}
