#pragma once

// The value change and the partial hand-over give an item a new initial value and scale its
// accumulated depreciation in the same proportion. The row's values are kept as the run filled
// them, and every pass of the run (the properties dialog comes back after a verification
// refusal) scales from those, never from an earlier pass's result.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tvariant.h"
#include "money.h"

#include <optional>
#include <string>
#include <utility>

namespace tavelon::assets {

// accumulated × entered ÷ previous, exact to the grosz, halves away from zero; null when the
// previous value is 0 (there is no proportion to keep).
std::optional<TMoney> scaledAccumulation(TMoney accumulated, TMoney entered, TMoney previous);

// An amount as the general number-to-text form writes it in a Polish setting: a decimal
// comma, no grouping, no trailing zeros ("6000", "1234,5", "-0,05").
std::string plainAmountText(TMoney amount);

// A column's value as money; null when it has none. Raises kestrel::EVariantError for a value
// that is no number.
std::optional<TMoney> columnMoney(const kestrel::ITableUpdater& updater, const std::string& column);

// One valuation of an item (tax or balance) as the row held it when the run began.
class Valuation {
public:
    Valuation(std::string valueColumn, std::string accumulatedColumn)
        : valueColumn_(std::move(valueColumn))
        , accumulatedColumn_(std::move(accumulatedColumn)) {}

    // Takes the two columns' values from the updater, as filled from the row.
    void remember(const kestrel::ITableUpdater& updater);

    // The initial value before the operation; 0 when the row had none.
    TMoney previous() const { return previous_; }
    // The initial value entered in this pass; 0 when none.
    TMoney entered(const kestrel::ITableUpdater& updater) const;

    // Puts the accumulated depreciation back as the row held it.
    void restore(kestrel::ITableUpdater& updater) const;
    // Sets the accumulated depreciation to the stored one scaled by entered ÷ previous. A null
    // accumulation stays null; with a previous value of 0 it stays as stored (logged).
    void scale(kestrel::ITableUpdater& updater) const;

    const std::string& valueColumn() const { return valueColumn_; }

private:
    std::string valueColumn_;
    std::string accumulatedColumn_;
    TMoney previous_;
    kestrel::Variant accumulated_;
    bool remembered_ = false;
};

// Shown when an entered initial value is below zero.
inline constexpr const char* kNegativeValue = "Wpisana wartość nie może być ujemna";

} // namespace tavelon::assets
