#pragma once

// The confirmed history versions of the items of a balance report, read once per report
// section, and the figures of one item taken from its versions for a period. No database here.

#include "main/accounting/balance_values.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::accounting {

// A date as yyyymmdd; kNoDate for a null, which sorts after every date.
inline constexpr int kNoDate = 99999999;
constexpr int dayNumber(int year, int month, int day) {
    return year * 10000 + month * 100 + day;
}
// A time of day in seconds; kNoTime for a null, which sorts after every time.
inline constexpr int kNoTime = 999999;

enum Valuation { kTax = 0, kBalance = 1 };

// One confirmed version of an item, with the columns the figures read.
struct HistoryVersion {
    std::int64_t id = 0;
    int dataDate = kNoDate;       // "Data Danych"
    int calculatedDate = kNoDate; // "Data Ost Obliczen"
    int writtenDate = kNoDate;    // "Data Modyfikacji"
    int writtenTime = kNoTime;    // "Czas Modyfikacji"
    bool openingBalance = false;  // an opening-balance ("BO") document
    bool gone = false;            // a status of an item that left the unit
    // Null amounts count as zero. Index: Valuation.
    TMoney value[2];
    TMoney depreciation[2];
};

// The flags of a folded version (below).
inline constexpr int kOpeningBalanceFlag = 1;
inline constexpr int kGoneFlag = 2;

// The days of a report's period, both included, as yyyymmdd.
struct Period {
    int from = 0;
    int to = 0;
};

// The versions of many items, each item's in the order they were written (modification date,
// time, then data date).
class BalanceHistory {
public:
    // Versions come in the order above, grouped by item.
    void add(const HistoryVersion& version);
    std::span<const HistoryVersion> versions(std::int64_t id) const;
    std::size_t size() const { return versions_.size(); }
    std::size_t memoryBytes() const;

private:
    std::vector<HistoryVersion> versions_;
    // Each item's first version and count.
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> items_;
};

// Adds the versions of one item as the server folds them into one text, in any order, and
// puts them in the written order: each "data,calculated,written,time,flags,value,
// depreciation,balance value,balance depreciation" (dates as days since 1 January 2000, the
// time in seconds, flags of the two above, amounts in the server's decimal text, an empty
// field for a null), versions separated by ";". False for a text of another form (nothing of
// the item is added then).
bool addFoldedVersions(std::int64_t id, std::string_view folded, BalanceHistory& history);

// The figures of one item's versions for a period: what was read before with one statement
// per figure, now taken from the versions in memory.
class ItemHistory {
public:
    // versions: in the written order of BalanceHistory.
    explicit ItemHistory(std::span<const HistoryVersion> versions);

    // The last value before the period; without one, the first opening-balance document
    // inside it.
    TMoney openingValue(Valuation valuation, Period period) const;
    // The last accumulated depreciation calculated before the period; without one, as above.
    TMoney openingDepreciation(Valuation valuation, Period period) const;
    TMoney closingDepreciation(Valuation valuation, Period period) const;
    TMoney closingValue(Valuation valuation, Period period) const;
    // The accumulated depreciation last calculated for that month (1–12) inside the period.
    TMoney monthDepreciation(Valuation valuation, Period period, int month) const;
    // The changes of the value inside the period from start (the opening value), over the
    // versions dated in it written after the last one dated before it.
    ValueChanges valueChanges(Valuation valuation, Period period, TMoney start) const;
    DepreciationChanges depreciationChanges(Valuation valuation, Period period,
                                            TMoney depreciationStart, TMoney valueStart) const;

private:
    std::span<const HistoryVersion> byWriting_;
    // Ordered by modification date, time, the calculation date, then the data date.
    std::vector<const HistoryVersion*> byCalculation_;
};

} // namespace tavelon::accounting
