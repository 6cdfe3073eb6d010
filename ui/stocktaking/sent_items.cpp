/*
 * Turns the rows of the item base into what the collector gets and replays them in the order they
 * were added. Each added item goes through the form, which yields five parts, and is kept either
 * as those parts or as one line made from them. Once sendChunkItems items are held, the chunk
 * moves to a scratch file and the memory is used again. Both ways of reading back walk the file
 * from its start and then the chunk still in memory. Adding reports nothing to its caller: a
 * refused item or a failed write shows only through refused(), lineRefused() and broken().
 */
#include "ui/stocktaking/sent_items.h"

#include "platform/replacing_file.h"
#include "ui/stocktaking/collector_send.h"
#include "ui/stocktaking/exchange_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tavelon::ui::sending {

namespace {

// Whole blocks in and out of the send's spill file. Nothing to move makes no call: the C
// library takes no null buffer (an empty vector's) even for no items.
bool writeAll(std::FILE* file, const void* data, std::size_t size, std::size_t count) {
    return count == 0 || std::fwrite(data, size, count, file) == count;
}

bool readAll(std::FILE* file, void* data, std::size_t size, std::size_t count) {
    return count == 0 || std::fread(data, size, count, file) == count;
}

// The code as sentItemCode gives it, in UTF-8: the length counted in characters.
void appendSentItemCode(std::string& out, std::string_view code, bool leadingZeros) {
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "ż1" is three bytes but
    // two characters.
    for (const char byte : code)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++characters;
    // An even length gets a zero in front, so "1234" goes out as "01234" while "123" stays. An
    // empty code counts as even and becomes "0".
    if (leadingZeros && characters % 2 == 0)
        out += '0';
    out += code;
}

} // namespace

bool SentForm::append(const std::vector<std::string_view>& fields, std::string& out,
                      std::vector<std::size_t>& ends) const {
    // Where out and ends stood before this item. Both may hold earlier items, so a refusal cuts
    // back to here instead of clearing them.
    const std::size_t start = out.size();
    const std::size_t firstEnd = ends.size();
    appendSentItemCode(out, fields[0], leadingZeros_);
    ends.push_back(out.size());
    out += marked_ ? fields[1] : std::string_view("-");
    ends.push_back(out.size());
    // The value, fields[3], is passed over here: it goes out last, after the path, while the
    // location columns start at fields[4].
    out += fields[2];
    ends.push_back(out.size());
    // Empty parts before the first that is not give no separator.
    const std::size_t path = out.size();
    for (std::size_t l = 0; l < locations_.size(); ++l) {
        std::string_view part;
        if (!partOf(locations_[l], fields[4 + l], part)) {
            out.resize(start);
            ends.resize(firstEnd);
            return false;
        }
        // Only parts after the first non-empty one get a separator, even when empty themselves:
        // "", "A", "", "B" gives "A//B", so the gap keeps its place.
        if (out.size() > path)
            out += '/';
        out += part;
    }
    ends.push_back(out.size());
    out += fields[3];
    ends.push_back(out.size());
    return true;
}

// Repeats the path's checks with logging and stops at the first part refused, so one item gives
// one message.
void SentForm::explainRefusal(const std::vector<std::string_view>& fields) const {
    std::string_view part;
    for (std::size_t l = 0; l < locations_.size(); ++l)
        if (!partCarried(locations_[l], fields[4 + l], part))
            return;
}

void SentItems::add(const std::vector<std::string_view>& fields) {
    // Counts refused items too, so size() can exceed the number handed back; held_ counts only
    // those kept.
    ++count_;
    // For lines the parts are formed in a buffer of their own, and ends_ stays empty.
    std::string& parts = kept_ == Kept::parts ? text_ : parts_;
    std::vector<std::size_t>& ends = kept_ == Kept::parts ? ends_ : partEnds_;
    if (!form_->append(fields, parts, ends)) {
        // Copied into strings, as the views belong to the caller.
        if (!refused_)
            refused_.emplace(fields.begin(), fields.end());
    } else if (kept_ == Kept::parts || appendLine()) {
        ++held_;
    }
    // Taken before the spill, which sets held_ to zero.
    mostHeld_ = std::max(mostHeld_, held_);
    if (held_ >= sendChunkItems)
        spill();
}

bool SentItems::forEach(const std::function<bool(const std::vector<std::string_view>&)>& item) {
    std::vector<std::string_view> fields(sentParts);
    return forEachChunk(
        [&](const std::string& text, const std::vector<std::size_t>& ends, std::size_t) {
            for (std::size_t at = 0; at + sentParts <= ends.size(); at += sentParts) {
                for (std::size_t f = 0; f < sentParts; ++f) {
                    // Parts lie end to end across items, so each begins where the one before it
                    // ended: ends 4, 5, 9 put the third part at bytes 5 to 8. The views hold only
                    // during the call, since the next chunk overwrites the text.
                    const std::size_t begin = at + f == 0 ? 0 : ends[at + f - 1];
                    fields[f] = std::string_view(text).substr(begin, ends[at + f] - begin);
                }
                if (!item(fields))
                    return false;
            }
            return true;
        });
}

bool SentItems::forEachLines(const std::function<bool(std::string_view, std::size_t)>& lines) {
    return forEachChunk([&](const std::string& text, const std::vector<std::size_t>&,
                            std::size_t count) { return lines(text, count); });
}

bool SentItems::appendLine() {
    std::array<std::string_view, sentParts> part;
    for (std::size_t f = 0; f < sentParts; ++f) {
        const std::size_t begin = f == 0 ? 0 : partEnds_[f - 1];
        part[f] = std::string_view(parts_).substr(begin, partEnds_[f] - begin);
    }
    wxString refusal;
    const bool kept = appendItemLine(text_, part[0], part[1], part[2], part[3], part[4], refusal);
    if (!kept && !lineRefused_)
        lineRefused_ = std::move(refusal);
    // Cleared for a refused line as well: the next item's ends are positions in parts_ and must
    // count from zero.
    parts_.clear();
    partEnds_.clear();
    return kept;
}

bool SentItems::forEachChunk(
    const std::function<bool(const std::string&, const std::vector<std::size_t>&, std::size_t)>&
        chunk) {
    if (spilled_) {
        std::rewind(spilled_.get());
        std::string text;
        std::vector<std::size_t> ends;
        for (std::size_t c = 0; c < chunks_; ++c) {
            // Must match the order spill() writes: number of ends, bytes of text, number of items.
            std::uint64_t sizes[3] = {};
            if (std::fread(sizes, sizeof sizes, 1, spilled_.get()) != 1) {
                broken_ = true;
                return false;
            }
            ends.resize(sizes[0]);
            text.resize(sizes[1]);
            if (!readAll(spilled_.get(), ends.data(), sizeof(std::size_t), ends.size()) ||
                !readAll(spilled_.get(), text.data(), 1, text.size())) {
                broken_ = true;
                return false;
            }
            if (!chunk(text, ends, sizes[2]))
                return false;
        }
    }
    // The chunk in memory holds the newest items, so it comes last. It is handed over even when
    // empty, with a count of zero.
    return chunk(text_, ends_, held_);
}

void SentItems::spill() {
    if (!spilled_)
        spilled_.reset(platform::openScratchFile());
    const std::uint64_t sizes[3] = {ends_.size(), text_.size(), held_};
    if (!spilled_ || std::fwrite(sizes, sizeof sizes, 1, spilled_.get()) != 1 ||
        !writeAll(spilled_.get(), ends_.data(), sizeof(std::size_t), ends_.size()) ||
        !writeAll(spilled_.get(), text_.data(), 1, text_.size()))
        broken_ = true;
    // The chunk is dropped even after a failed write, so memory stays bounded; broken_ records the
    // loss.
    ++chunks_;
    text_.clear();
    ends_.clear();
    held_ = 0;
}

} // namespace tavelon::ui::sending
