/*
 * Scales accumulated depreciation when an item's initial value changes, with exact integer
 * arithmetic on hundredths. A Valuation remembers the previous value and accumulation of one
 * column pair; restore puts the accumulation back, and scale restores it before applying the ratio
 * of entered to previous value. The free functions do the rounding, the text form and the reading
 * of a column.
 */
#include "value_scaling.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/texception.h"

#include <cstdint>
#include <cstdlib>

namespace tavelon::assets {

namespace {

// Matches the display name exactly; null when the update has no such column.
kestrel::TTableUpdaterUnit* findColumn(const kestrel::ITableUpdater& updater,
                                       const std::string& name) {
    for (int i = 0; i < updater.Columns().Count(); ++i) {
        kestrel::TTableUpdaterUnit* unit = updater.Columns().Items(i);
        if (unit->DisplayName() == name)
            return unit;
    }
    return nullptr;
}

} // namespace

// An accumulation of 100.00 with the value falling from 1500.00 to 500.00 gives 10000 * 50000 /
// 150000, rounded to 3333, or 33.33. A previous value of 0 has no ratio and gives nothing.
std::optional<TMoney> scaledAccumulation(TMoney accumulated, TMoney entered, TMoney previous) {
    if (previous.count() == 0)
        return std::nullopt;
    // The product of two counts fits 128 bits; the quotient is rounded by its remainder.
    __int128 numerator = static_cast<__int128>(accumulated.count()) * entered.count();
    __int128 denominator = previous.count();
    // The sign moves to the numerator, so the remainder test below works with a positive
    // denominator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 quotient = magnitude / denominator;
    // Halves round away from zero: 5 * 1 / 2 leaves remainder 1 and becomes 3, and -5 * 1 / 2
    // becomes -3.
    if ((magnitude % denominator) * 2 >= denominator)
        ++quotient;
    return TMoney::fromCount(static_cast<std::int64_t>(negative ? -quotient : quotient));
}

std::string plainAmountText(TMoney amount) {
    const std::int64_t count = amount.count();
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in the
    // signed type.
    const std::uint64_t magnitude = count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                                              : static_cast<std::uint64_t>(count);
    std::string text = count < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    // Trailing zeros are dropped: 1250 becomes "12,5", 1205 "12,05" and 1200 "12".
    if (cents != 0) {
        text += ',';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0)
            text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

std::optional<TMoney> columnMoney(const kestrel::ITableUpdater& updater,
                                  const std::string& column) {
    const kestrel::TTableUpdaterUnit* unit = findColumn(updater, column);
    // A missing column and an empty value give the same answer, nothing.
    if (!unit || !unit->Value().isSet())
        return std::nullopt;
    TMoney money;
    money.fromDouble(unit->Value().asFloat());
    return money;
}

void Valuation::remember(const kestrel::ITableUpdater& updater) {
    // An empty value counts as 0, which later makes scale leave the accumulation alone.
    previous_ = columnMoney(updater, valueColumn_).value_or(TMoney());
    const kestrel::TTableUpdaterUnit* unit = findColumn(updater, accumulatedColumn_);
    // Kept as a variant, so that an empty accumulation is restored as empty and not as 0.
    accumulated_ = unit ? unit->Value().asVariant() : kestrel::Variant();
    remembered_ = true;
}

TMoney Valuation::entered(const kestrel::ITableUpdater& updater) const {
    return columnMoney(updater, valueColumn_).value_or(TMoney());
}

void Valuation::restore(kestrel::ITableUpdater& updater) const {
    if (!remembered_)
        throw kestrel::Exception("Valuation: " + valueColumn_ + " was not remembered");
    if (kestrel::TTableUpdaterUnit* unit = findColumn(updater, accumulatedColumn_))
        unit->Value().setVariant(accumulated_);
}

void Valuation::scale(kestrel::ITableUpdater& updater) const {
    // Starting from the remembered amount keeps repeated passes from compounding: halving the
    // value turns 200.00 into 100.00 each time, where a second pass would otherwise give 50.00.
    restore(updater);
    kestrel::TTableUpdaterUnit* unit = findColumn(updater, accumulatedColumn_);
    if (!unit || !unit->Value().isSet())
        return;
    TMoney stored;
    stored.fromDouble(unit->Value().asFloat());
    const std::optional<TMoney> scaled = scaledAccumulation(stored, entered(updater), previous_);
    // The restored accumulation stays in place, and the log tells why.
    if (!scaled) {
        KESTREL_LOG("\"" + accumulatedColumn_ + "\" is not scaled: the previous \"" + valueColumn_ +
                    "\" is 0");
        return;
    }
    unit->Value().setVariant(kestrel::Variant::Currency(scaled->toDouble()));
}

} // namespace tavelon::assets
