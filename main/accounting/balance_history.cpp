#include "main/accounting/balance_history.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

namespace tavelon::accounting {

void BalanceHistory::add(const HistoryVersion& version) {
    auto [it, added] = items_.try_emplace(version.id, versions_.size(), 0);
    ++it->second.second;
    versions_.push_back(version);
}

std::span<const HistoryVersion> BalanceHistory::versions(std::int64_t id) const {
    const auto it = items_.find(id);
    if (it == items_.end())
        return {};
    return std::span(versions_).subspan(it->second.first, it->second.second);
}

std::size_t BalanceHistory::memoryBytes() const {
    // The map's nodes: the key and value, a next pointer and the cached hash, plus a bucket.
    constexpr std::size_t node =
        sizeof(std::pair<const std::int64_t, std::pair<std::size_t, std::size_t>>) +
        2 * sizeof(void*) + sizeof(void*);
    return versions_.capacity() * sizeof(HistoryVersion) + items_.size() * node +
           items_.bucket_count() * sizeof(void*);
}

namespace {

// A whole number filling the field, or the value for an empty one.
bool wholeField(std::string_view field, int ifEmpty, int& out) {
    if (field.empty()) {
        out = ifEmpty;
        return true;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
    return error == std::errc() && end == field.data() + field.size();
}

// An amount exactly as the server wrote it; zero for a null.
bool amountField(std::string_view field, TMoney& out) {
    out = TMoney();
    if (field.empty())
        return true;
    const std::optional<TMoney> amount = TMoney::fromDecimalText(field);
    if (!amount)
        return false;
    out = *amount;
    return true;
}

// Days since 1 January 2000 as yyyymmdd, in the proleptic Gregorian calendar.
int dayNumberOf(int days) {
    // Counted from 1 March 0000, so that the leap day ends each year of the cycle.
    const long z = static_cast<long>(days) + 730425;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shifted = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long month = shifted < 10 ? shifted + 3 : shifted - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return dayNumber(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

// A date field: days since 1 January 2000, or empty for a null.
bool dateField(std::string_view field, int& out) {
    int days = 0;
    if (!wholeField(field, kNoDate, days))
        return false;
    out = field.empty() ? kNoDate : dayNumberOf(days);
    return true;
}

bool foldedVersion(std::string_view text, HistoryVersion& v) {
    // Nine fields, every one of them there.
    constexpr std::size_t kFields = 9;
    std::string_view fields[kFields];
    std::size_t start = 0;
    for (std::size_t f = 0; f < kFields; ++f) {
        const std::size_t end = text.find(',', start);
        if ((end == std::string_view::npos) != (f + 1 == kFields))
            return false;
        fields[f] = text.substr(start, end - start);
        start = end + 1;
    }
    int flags = 0;
    if (!dateField(fields[0], v.dataDate) || !dateField(fields[1], v.calculatedDate) ||
        !dateField(fields[2], v.writtenDate) || !wholeField(fields[3], kNoTime, v.writtenTime) ||
        !wholeField(fields[4], 0, flags) || !amountField(fields[5], v.value[kTax]) ||
        !amountField(fields[6], v.depreciation[kTax]) ||
        !amountField(fields[7], v.value[kBalance]) ||
        !amountField(fields[8], v.depreciation[kBalance]))
        return false;
    v.openingBalance = (flags & kOpeningBalanceFlag) != 0;
    v.gone = (flags & kGoneFlag) != 0;
    return true;
}

} // namespace

bool addFoldedVersions(std::int64_t id, std::string_view folded, BalanceHistory& history) {
    // An item has a few versions: most fit here without an allocation.
    constexpr std::size_t kInPlace = 8;
    HistoryVersion inPlace[kInPlace];
    std::vector<HistoryVersion> more;
    std::size_t count = 0;
    for (;;) {
        const std::size_t end = folded.find(';');
        HistoryVersion v;
        v.id = id;
        if (!foldedVersion(folded.substr(0, end), v))
            return false;
        if (count < kInPlace) {
            inPlace[count] = v;
        } else {
            if (more.empty())
                more.assign(inPlace, inPlace + kInPlace);
            more.push_back(v);
        }
        ++count;
        if (end == std::string_view::npos)
            break;
        folded.remove_prefix(end + 1);
    }
    const std::span<HistoryVersion> versions =
        more.empty() ? std::span<HistoryVersion>(inPlace, count) : std::span(more);
    // The written order: modification date, time, then the data date; a null after any value.
    // Versions equal in all three keep the order they came in.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const HistoryVersion& a, const HistoryVersion& b) {
                         return std::tie(a.writtenDate, a.writtenTime, a.dataDate) <
                                std::tie(b.writtenDate, b.writtenTime, b.dataDate);
                     });
    for (const HistoryVersion& v : versions)
        history.add(v);
    return true;
}

namespace {

bool within(int date, Period period) {
    return date != kNoDate && date >= period.from && date <= period.to;
}

} // namespace

ItemHistory::ItemHistory(std::span<const HistoryVersion> versions)
    : byWriting_(versions) {
    byCalculation_.reserve(versions.size());
    for (const HistoryVersion& v : versions)
        byCalculation_.push_back(&v);
    std::stable_sort(byCalculation_.begin(), byCalculation_.end(),
                     [](const HistoryVersion* a, const HistoryVersion* b) {
                         return std::tie(a->writtenDate, a->writtenTime, a->calculatedDate,
                                         a->dataDate) < std::tie(b->writtenDate, b->writtenTime,
                                                                 b->calculatedDate, b->dataDate);
                     });
}

namespace {

const HistoryVersion& version(const HistoryVersion& v) {
    return v;
}
const HistoryVersion& version(const HistoryVersion* v) {
    return *v;
}

// The last version in the order given that matches; null for none.
template <typename Versions, typename Match>
const HistoryVersion* lastOf(const Versions& versions, Match match) {
    const HistoryVersion* found = nullptr;
    for (const auto& entry : versions)
        if (match(version(entry)))
            found = &version(entry);
    return found;
}

const HistoryVersion* firstOpeningBalance(std::span<const HistoryVersion> versions, Period period) {
    for (const HistoryVersion& v : versions)
        if (v.openingBalance && within(v.dataDate, period))
            return &v;
    return nullptr;
}

// The amounts of the version a look-up found: zero for none and for an item that left the unit.
TMoney valueOf(const HistoryVersion* found, Valuation valuation) {
    return found && !found->gone ? found->value[valuation] : TMoney();
}
TMoney depreciationOf(const HistoryVersion* found, Valuation valuation) {
    return found && !found->gone ? found->depreciation[valuation] : TMoney();
}

} // namespace

TMoney ItemHistory::openingValue(Valuation valuation, Period period) const {
    const HistoryVersion* before = lastOf(byWriting_, [&](const HistoryVersion& v) {
        return v.dataDate != kNoDate && v.dataDate < period.from;
    });
    return valueOf(before ? before : firstOpeningBalance(byWriting_, period), valuation);
}

TMoney ItemHistory::openingDepreciation(Valuation valuation, Period period) const {
    const HistoryVersion* before = lastOf(byCalculation_, [&](const HistoryVersion& v) {
        return v.calculatedDate != kNoDate && v.calculatedDate < period.from;
    });
    return depreciationOf(before ? before : firstOpeningBalance(byWriting_, period), valuation);
}

TMoney ItemHistory::closingDepreciation(Valuation valuation, Period period) const {
    return depreciationOf(lastOf(byCalculation_,
                                 [&](const HistoryVersion& v) {
                                     return v.calculatedDate != kNoDate &&
                                            v.calculatedDate <= period.to;
                                 }),
                          valuation);
}

TMoney ItemHistory::closingValue(Valuation valuation, Period period) const {
    return valueOf(lastOf(byWriting_,
                          [&](const HistoryVersion& v) {
                              return v.dataDate != kNoDate && v.dataDate <= period.to;
                          }),
                   valuation);
}

TMoney ItemHistory::monthDepreciation(Valuation valuation, Period period, int month) const {
    return depreciationOf(lastOf(byCalculation_,
                                 [&](const HistoryVersion& v) {
                                     return within(v.calculatedDate, period) &&
                                            v.calculatedDate / 100 % 100 == month;
                                 }),
                          valuation);
}

ValueChanges ItemHistory::valueChanges(Valuation valuation, Period period, TMoney start) const {
    // The walk starts at the version the opening value was read from: a version dated before
    // the period but written after some dated inside it (an operation back-dated across the
    // period's start) holds the value those were followed by, so they are no change of the
    // period's, and the opening plus the changes is the closing value.
    std::size_t first = 0;
    for (std::size_t i = 0; i < byWriting_.size(); ++i)
        if (byWriting_[i].dataDate != kNoDate && byWriting_[i].dataDate < period.from)
            first = i + 1;
    std::vector<ValueVersion> versions;
    for (const HistoryVersion& v : byWriting_.subspan(first))
        if (within(v.dataDate, period))
            versions.push_back({v.value[valuation], v.gone});
    return walkValueChanges(start, versions);
}

DepreciationChanges ItemHistory::depreciationChanges(Valuation valuation, Period period,
                                                     TMoney depreciationStart,
                                                     TMoney valueStart) const {
    std::vector<DepreciationVersion> versions;
    for (const HistoryVersion* v : byCalculation_)
        if (within(v->calculatedDate, period))
            versions.push_back({v->depreciation[valuation], v->value[valuation], v->gone});
    return walkDepreciationChanges(depreciationStart, valueStart, versions);
}

} // namespace tavelon::accounting
