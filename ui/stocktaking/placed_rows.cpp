/*
 * Puts rows that arrive in any order into the order of their places, by splitting the places into
 * ranges and sorting one range at a time. Added rows are packed as bytes into their range's block,
 * and a block that reaches its limit moves to one scratch file shared by all ranges. The final
 * pass rebuilds each range from its file pieces and the block still in memory, sorts it and hands
 * its rows on. A file failure is only remembered while rows are added, and makes that pass answer
 * false.
 */
#include "ui/stocktaking/placed_rows.h"

#include "platform/replacing_file.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavelon::ui {

namespace {

// Enough ranges that one holds a small part of the rows, few enough that their blocks stay
// small together.
constexpr std::uint64_t mostRanges = 256;

template <typename Number>
void append(std::string& block, Number number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    block.append(bytes, sizeof number);
}

// Copies the bytes out because a number after a text of odd length may lie unaligned.
template <typename Number>
Number read(std::string_view text, std::size_t at) {
    Number number;
    std::memcpy(&number, text.data() + at, sizeof number);
    return number;
}

} // namespace

// The range width is raised until at most 256 ranges cover the places: 2,000,000 places need 7813
// per range, rounded up, rather than 4096.
PlacedRows::PlacedRows(std::size_t fields, std::uint64_t places, std::uint64_t rangePlaces,
                       std::size_t blockBytes)
    : fields_(fields)
    , places_(places)
    , rangePlaces_(
          std::max<std::uint64_t>({rangePlaces, 1, (places + mostRanges - 1) / mostRanges}))
    , blockBytes_(blockBytes) {
    ranges_.resize((places + rangePlaces_ - 1) / rangePlaces_);
}

// A row is its place in 8 bytes, then each field as a 4-byte length and its bytes; "AB" and an
// empty field take 18 bytes.
void PlacedRows::add(std::uint64_t place, const std::vector<std::string_view>& fields) {
    Range& range = ranges_.at(place / rangePlaces_);
    append(range.block, place);
    for (std::size_t f = 0; f < fields_; ++f) {
        append(range.block, static_cast<std::uint32_t>(fields[f].size()));
        range.block += fields[f];
    }
    if (range.block.size() >= blockBytes_)
        writeOut(range);
}

void PlacedRows::writeOut(Range& range) {
    if (!file_)
        file_.reset(platform::openScratchFile());
    // Seeks each time, since a pass of forEach leaves the file position elsewhere.
    if (!file_ || fseeko(file_.get(), static_cast<off_t>(fileSize_), SEEK_SET) != 0 ||
        std::fwrite(range.block.data(), 1, range.block.size(), file_.get()) != range.block.size()) {
        broken_ = true;
    } else {
        range.written.push_back({fileSize_, range.block.size()});
        fileSize_ += range.block.size();
    }
    // Emptied after a failure too, so memory stays bounded while rows keep coming.
    range.block.clear();
}

bool PlacedRows::forEach(const std::function<bool(const std::vector<std::string_view>&)>& row) {
    if (broken_)
        return false;
    emptyPlaces_ = 0;
    std::string text;
    // Each row of the range: its place and where it begins in text.
    std::vector<std::pair<std::uint64_t, std::size_t>> rows;
    std::vector<std::string_view> fields(fields_);
    for (std::size_t r = 0; r < ranges_.size(); ++r) {
        const Range& range = ranges_[r];
        text.clear();
        for (const Written& written : range.written) {
            const std::size_t at = text.size();
            text.resize(at + written.size);
            if (fseeko(file_.get(), static_cast<off_t>(written.offset), SEEK_SET) != 0 ||
                std::fread(text.data() + at, 1, written.size, file_.get()) != written.size) {
                broken_ = true;
                return false;
            }
        }
        // The block in memory holds the newest rows, so it goes last; the stable sort relies on
        // this arrival order.
        text += range.block;
        rows.clear();
        for (std::size_t at = 0; at < text.size();) {
            rows.emplace_back(read<std::uint64_t>(text, at), at);
            at += sizeof(std::uint64_t);
            for (std::size_t f = 0; f < fields_; ++f)
                at += sizeof(std::uint32_t) + read<std::uint32_t>(text, at);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::uint64_t first = r * rangePlaces_;
        std::uint64_t filled = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 0 || rows[i].first != rows[i - 1].first)
                ++filled;
            std::size_t at = rows[i].second + sizeof(std::uint64_t);
            for (std::size_t f = 0; f < fields_; ++f) {
                const auto size = read<std::uint32_t>(text, at);
                at += sizeof size;
                // These views point into text and hold only during the call of row.
                fields[f] = std::string_view(text).substr(at, size);
                at += size;
            }
            if (!row(fields))
                return false;
        }
        // The last range may be short: with 10000 places in ranges of 4096, the third has 1808.
        emptyPlaces_ += std::min(rangePlaces_, places_ - first) - filled;
    }
    return true;
}

} // namespace tavelon::ui
