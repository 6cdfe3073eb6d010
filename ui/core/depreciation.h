#pragma once

#include <cstdint>

namespace tavelon::ui {

enum DepreciationResult {
    deprOk = 0,
    deprBadMethod = 1,
    deprBadValue = 2,
    deprBadRate = 3,
    deprBadCoefficient = 4,
    deprBadDegressiveBase = 5,
    deprBadAmount = 6,
};

// One asset's depreciation state and settings for one month, by the rules of the register.
struct DepreciationInput {
    unsigned int method = 0;
    std::uint16_t regMonth = 0;
    std::uint16_t regYear = 0;
    std::uint16_t calcMonth = 0;
    std::uint16_t calcYear = 0;
    double value = 0;
    double accumulated = 0;
    double degrBase = 0;
    double costLimit = 0;
    double rate = 0;
    double coefficient = 0;
    double amount = 0;
};

struct DepreciationOutput {
    std::uint16_t lastMonth = 0;
    std::uint16_t lastYear = 0;
    bool becameFull = false; // the asset became fully depreciated in this month
    double accumulated = 0;
    double cost = 0;
    double depr = 0;
};

// Returns deprOk and fills out, or an error code and leaves out alone.
DepreciationResult computeDepreciation(const DepreciationInput& in, DepreciationOutput& out);

} // namespace tavelon::ui
