/*
 * Keeps a query's result as a set of growing arrays per column and builds a view of a cell when
 * one is asked for. Cells come from cursor blocks, record texts, rows made in memory or another
 * result; the null bit goes in first, then the value goes to the array the column's type chooses.
 * Nulls take a place too, so row r stays at index r in the arrays its column uses, except the byte
 * buffer, which is reached through the offsets. The row count changes only after all columns have,
 * since the steps on a column work from the old count.
 */
#include "platform/odbc/result_set.h"

#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"

#include <stdexcept>
#include <utility>

namespace tavelon::odbc {

namespace {

// Dates and times packed into one whole number, so a column of them is one array.
std::int64_t packDate(const Date& d) {
    // Month gets 4 bits and day 5, under a year shifted by 65536 so that years down to -65536
    // still pack to a number that is not negative. 2024-03-15 becomes (67560 * 16 + 3) * 32 + 15 =
    // 34590831. Later dates pack to larger numbers.
    return (static_cast<std::int64_t>(d.year + 65536) * 16 + d.month) * 32 + d.day;
}
Date unpackDate(std::int64_t v) {
    // Takes the fields back by division and remainder, which only works while the packed number is
    // not negative: 34590831 / 512 = 67560, less 65536 is 2024; 34590831 / 32 % 16 = 3; 34590831 %
    // 32 = 15.
    return {static_cast<int>(v / 512) - 65536, static_cast<int>(v / 32 % 16),
            static_cast<int>(v % 32)};
}
std::int64_t packTime(const Time& t) {
    // Minute and second get 6 bits each, the hour what is above them: 13:45:30 becomes (13 * 64 +
    // 45) * 64 + 30 = 56158.
    return (static_cast<std::int64_t>(t.hour) * 64 + t.minute) * 64 + t.second;
}
Time unpackTime(std::int64_t v) {
    return {static_cast<int>(v / 4096), static_cast<int>(v / 64 % 64), static_cast<int>(v % 64)};
}
// 131072 leaves 5 bits for the hour above the 12 of minute and second, so hours up to 31 fit. A
// timestamp is its packed date times this plus its packed time, and an hour of 32 would run over
// into the day.
constexpr std::int64_t kTimeSpan = std::int64_t{1} << 17; // more than any packed time

bool bit(const PodArray<std::uint64_t>& bits, std::size_t r) {
    // Row 70 is bit 6 of word 1.
    return (bits[r / 64] >> (r % 64)) & 1U;
}

void setBit(PodArray<std::uint64_t>& bits, std::size_t r, bool on) {
    const std::uint64_t mask = std::uint64_t{1} << (r % 64);
    bits[r / 64] = on ? bits[r / 64] | mask : bits[r / 64] & ~mask;
}

// The bits of rows below r kept, those from r on moved up by one, row r's bit set to on; rows
// the count of rows before. The bits past the last row stay clear, as appending expects.
void insertBit(PodArray<std::uint64_t>& bits, std::size_t rows, std::size_t r, bool on) {
    // The words are full when the old count is a multiple of 64, also at zero rows, so the row to
    // come needs a new one. Otherwise the last word still has its top bit free and the shift below
    // loses nothing.
    if (rows % 64 == 0)
        bits.push_back(0);
    const std::size_t first = r / 64;
    // From the last word down, so that the top bit carried over from the word below is read before
    // that word is itself shifted.
    for (std::size_t w = bits.size() - 1; w > first; --w)
        bits[w] = (bits[w] << 1) | (bits[w - 1] >> 63);
    const std::uint64_t low = (std::uint64_t{1} << (r % 64)) - 1;
    // Inserting a clear bit at row 2 of 1011 (binary): the low two bits stay as 11, the rest moves
    // up to 10100, together 10111. Bit 2 is then a leftover of the old row 1, which the setBit
    // call overwrites, giving 10011.
    bits[first] = (bits[first] & low) | ((bits[first] << 1) & ~low);
    setBit(bits, r, on);
}

// Row r's bit dropped, the later ones moved down by one; rows the count of rows before.
void removeBit(PodArray<std::uint64_t>& bits, std::size_t rows, std::size_t r) {
    const std::size_t words = bits.size();
    const std::size_t first = r / 64;
    const std::uint64_t low = (std::uint64_t{1} << (r % 64)) - 1;
    // Upwards, the other way round from insertBit: each word takes the lowest bit of the word
    // above as its new top bit, so that word must not have been shifted yet. Removing row 2 from
    // 10011 keeps 11, moves the rest to 1000 and gives 1011.
    for (std::size_t w = first; w < words; ++w) {
        const std::uint64_t next = w + 1 < words ? bits[w + 1] << 63 : 0;
        const std::uint64_t kept = w == first ? bits[w] & low : 0;
        const std::uint64_t moved = w == first ? (bits[w] >> 1) & ~low : bits[w] >> 1;
        bits[w] = kept | moved | next;
    }
    // The last word held a single row before, so it holds none now. It has to go: the next append
    // at a multiple of 64 pushes a word of its own and sets bits in the last one.
    if ((rows - 1) % 64 == 0)
        bits.erase(words - 1, 1);
}

// The whole number a cell of a column of whole numbers, dates, times or timestamps is kept as.
std::int64_t packedNumber(CellType type, const CellView& cell) {
    // A null is kept as 0 only to fill its place; the bitmap tells it from a real 0.
    if (cell.isNull())
        return 0;
    switch (type) {
    case CellType::Integer:
        return cell.integer;
    case CellType::Date:
        return packDate(cell.date);
    case CellType::Time:
        return packTime(cell.time);
    case CellType::Timestamp:
        return packDate(cell.timestamp.date) * kTimeSpan + packTime(cell.timestamp.time);
    default:
        return 0;
    }
}

// A column of type Null counts here as well, so that it has a store in which each row has its
// place. The row changes and appendRows choose the arrays to touch by this test, which must agree
// with the switches in append, appendColumn and cell.
bool keptAsBytes(CellType type) {
    return type == CellType::Null || type == CellType::Decimal || type == CellType::Text ||
           type == CellType::Binary;
}

} // namespace

ResultSet ResultSet::readAll(Cursor& cursor, std::size_t limit) {
    ResultSet result;
    result.columns_ = cursor.columns();
    result.stores_.resize(result.columns_.size());
    const std::size_t columns = result.columns_.size();
    // Block by block, one column at a time: each store grows in one run.
    std::vector<CellView> cells;
    // The limit is tested before the cursor is moved, so a block that is not wanted yet is not
    // begun. With a limit of 100 and blocks of 64 rows the loop ends at 128 rows; a limit of 0
    // gives the columns alone.
    while (result.rows_ < limit && cursor.next()) {
        const std::size_t rows = cursor.rowsLeftInBlock();
        cells.resize(rows);
        for (std::size_t c = 0; c < columns; ++c) {
            cursor.cells(c, rows, cells.data());
            result.appendColumn(c, result.rows_, cells.data(), rows);
        }
        result.rows_ += rows;
        // The cells were taken as a block and not row by row, so the cursor is put at the block's
        // end for next() to go on behind it.
        cursor.toBlockEnd();
    }
    result.shrinkToFit();
    return result;
}

ResultSet::ResultSet(std::vector<ResultColumn> columns)
    : columns_(std::move(columns))
    , stores_(columns_.size()) {}

void ResultSet::appendRecords(RecordRow& row, std::string_view texts,
                              const std::vector<std::size_t>& ends) {
    const std::size_t columns = columns_.size();
    std::vector<CellView> cells(columns);
    // The ends are counted from the start of texts, so each text begins where the one before
    // ended: ends of 5 and 12 give the bytes 0 to 4 and 5 to 11.
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        row.read(texts.substr(start, end - start));
        start = end;
        // Every cell checked before any is kept: a row is appended whole or not at all.
        for (std::size_t c = 0; c < columns; ++c) {
            cells[c] = row.cell(c);
            // A null fits a column of any type. The row number in the message counts from 1 over
            // the whole result set, rows of earlier calls included.
            if (!cells[c].isNull() && cells[c].type != columns_[c].cellType)
                throw Error("22018", 0,
                            "row " + std::to_string(rows_ + 1) + ", column " + columns_[c].name +
                                ": \"" + std::string(cells[c].text) +
                                "\" is no value of the column's type");
        }
        for (std::size_t c = 0; c < columns; ++c)
            append(c, rows_, cells[c]);
        ++rows_;
    }
}

void ResultSet::shrinkToFit() {
    for (Store& store : stores_) {
        store.nulls.shrinkToFit();
        store.numbers.shrinkToFit();
        store.reals.shrinkToFit();
        store.nanos.shrinkToFit();
        store.bytes.shrinkToFit();
        store.offsets.shrinkToFit();
    }
}

ResultSet ResultSet::fromRows(std::vector<ResultColumn> columns,
                              const std::vector<std::vector<CellView>>& rows) {
    ResultSet result;
    result.columns_ = std::move(columns);
    result.stores_.resize(result.columns_.size());
    for (const std::vector<CellView>& row : rows) {
        if (row.size() != result.columns_.size())
            throw std::invalid_argument("a row of " + std::to_string(row.size()) + " cells for " +
                                        std::to_string(result.columns_.size()) + " columns");
        // Cells are checked as they are appended, so a refused row may be half stored by then.
        // That does no harm, as the exception drops the local result before a caller can see it.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (!row[c].isNull() && row[c].type != result.columns_[c].cellType)
                throw std::invalid_argument("a cell of another type than its column " +
                                            result.columns_[c].name);
            result.append(c, result.rows_, row[c]);
        }
        ++result.rows_;
    }
    return result;
}

void ResultSet::append(const ResultSet& more) {
    // Comes before the columns are compared, so an empty chunk is accepted whatever its columns.
    if (more.rows_ == 0)
        return;
    // A result set built without columns has nothing to compare with and takes over the columns
    // together with the rows. One that has columns but no rows yet goes through the comparison
    // below.
    if (rows_ == 0 && columns_.empty()) {
        *this = more;
        return;
    }
    // Stricter than checkColumnsOf: the number of columns must match too, with no extra ones at
    // the end.
    bool same = more.columns_.size() == columns_.size();
    for (std::size_t c = 0; same && c < columns_.size(); ++c)
        same = more.columns_[c].name == columns_[c].name &&
               more.columns_[c].cellType == columns_[c].cellType;
    if (!same)
        throw std::invalid_argument("rows of other columns cannot be appended");
    std::vector<CellView> cells(more.rows_);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        for (std::size_t r = 0; r < more.rows_; ++r)
            cells[r] = more.cell(r, c);
        appendColumn(c, rows_, cells.data(), more.rows_);
    }
    rows_ += more.rows_;
}

void ResultSet::append(std::size_t c, std::size_t r, const CellView& cell) {
    Store& store = stores_[c];
    // Every 64th row starts a new bitmap word. The bit is set in the last word without looking at
    // r / 64, so r must be the row right after those the column already holds.
    if (r % 64 == 0)
        store.nulls.push_back(0);
    const bool null = cell.isNull();
    if (null)
        store.nulls.back() |= std::uint64_t{1} << (r % 64);
    switch (columns_[c].cellType) {
    case CellType::Integer:
        store.numbers.push_back(null ? 0 : cell.integer);
        break;
    case CellType::Double:
        store.reals.push_back(null ? 0 : cell.real);
        break;
    case CellType::Date:
        store.numbers.push_back(null ? 0 : packDate(cell.date));
        break;
    case CellType::Time:
        store.numbers.push_back(null ? 0 : packTime(cell.time));
        break;
    case CellType::Timestamp:
        store.numbers.push_back(
            null ? 0 : packDate(cell.timestamp.date) * kTimeSpan + packTime(cell.timestamp.time));
        store.nanos.push_back(null ? 0 : cell.timestamp.nanoseconds);
        break;
    case CellType::Null:
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Binary:
        // Only the end of each text is kept, its start being the end of the row before: texts of
        // 2, 0 and 3 bytes leave the offsets 2, 2 and 5. A row without bytes still pushes its
        // offset, or the rows after it would read the wrong range.
        store.bytes.append(cell.text.data(), cell.text.size());
        store.offsets.push_back(store.bytes.size());
        break;
    }
}

void ResultSet::appendColumn(std::size_t c, std::size_t first, const CellView* cells,
                             std::size_t count) {
    Store& store = stores_[c];
    // The bitmap gets its own pass, so that the loops over the values have only one array or pair
    // of arrays to fill. As in append, first must be the number of rows the column holds.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = first + i;
        if (r % 64 == 0)
            store.nulls.push_back(0);
        if (cells[i].isNull())
            store.nulls.back() |= std::uint64_t{1} << (r % 64);
    }
    // One kind of cell a column: the loops below decide it once.
    switch (columns_[c].cellType) {
    case CellType::Integer:
        for (std::size_t i = 0; i < count; ++i)
            store.numbers.push_back(cells[i].isNull() ? 0 : cells[i].integer);
        return;
    case CellType::Double:
        for (std::size_t i = 0; i < count; ++i)
            store.reals.push_back(cells[i].isNull() ? 0 : cells[i].real);
        return;
    case CellType::Null:
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Binary:
        for (std::size_t i = 0; i < count; ++i) {
            store.bytes.append(cells[i].text.data(), cells[i].text.size());
            store.offsets.push_back(store.bytes.size());
        }
        return;
    case CellType::Date:
        for (std::size_t i = 0; i < count; ++i)
            store.numbers.push_back(cells[i].isNull() ? 0 : packDate(cells[i].date));
        return;
    case CellType::Time:
        for (std::size_t i = 0; i < count; ++i)
            store.numbers.push_back(cells[i].isNull() ? 0 : packTime(cells[i].time));
        return;
    case CellType::Timestamp:
        for (std::size_t i = 0; i < count; ++i) {
            const CellView& cell = cells[i];
            store.numbers.push_back(cell.isNull() ? 0
                                                  : packDate(cell.timestamp.date) * kTimeSpan +
                                                        packTime(cell.timestamp.time));
            store.nanos.push_back(cell.isNull() ? 0 : cell.timestamp.nanoseconds);
        }
        return;
    }
}

int ResultSet::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Out of the way of the checks, which every read of a cell makes.
[[noreturn]] void throwNoCell(std::size_t r, std::size_t c) {
    throw std::out_of_range("no cell (" + std::to_string(r) + ", " + std::to_string(c) + ")");
}

} // namespace

void ResultSet::check(std::size_t r, std::size_t c) const {
    if (r >= rows_ || c >= columns_.size())
        throwNoCell(r, c);
}

void ResultSet::checkColumnsOf(const ResultSet& from) const {
    // Extra columns at the end of from are let through, as callers read only the columns held
    // here. The size is tested first, so that the loop stays within from's columns.
    bool same = from.columns_.size() >= columns_.size();
    for (std::size_t c = 0; same && c < columns_.size(); ++c)
        same = from.columns_[c].name == columns_[c].name &&
               from.columns_[c].cellType == columns_[c].cellType;
    if (!same)
        throw std::invalid_argument("a row of other columns cannot be taken");
}

void ResultSet::replaceRow(std::size_t r, const ResultSet& from, std::size_t fromRow) {
    checkColumnsOf(from);
    if (r >= rows_ || fromRow >= from.rows_)
        throwNoCell(r, 0);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        setCell(c, r, from.cell(fromRow, c));
}

void ResultSet::insertRow(std::size_t r, const ResultSet& from, std::size_t fromRow) {
    checkColumnsOf(from);
    // Unlike replaceRow, r may equal the row count, which puts the row at the end.
    if (r > rows_ || fromRow >= from.rows_)
        throwNoCell(r, 0);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        insertCell(c, r, from.cell(fromRow, c));
    ++rows_;
}

void ResultSet::appendRows(const ResultSet& from, std::size_t first, std::size_t count) {
    checkColumnsOf(from);
    // Left early so that count - 1 below cannot wrap round.
    if (count == 0)
        return;
    if (first + count > from.rows_)
        throwNoCell(first + count - 1, 0);
    // A column at a time, each store's run copied whole: each grows at its end only.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        Store& store = stores_[c];
        const Store& source = from.stores_[c];
        // Bit by bit, because the run may start at another place within a word in the source than
        // it does here: source row 3 may become row 70.
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = rows_ + i;
            if (r % 64 == 0)
                store.nulls.push_back(0);
            if (bit(source.nulls, first + i))
                store.nulls.back() |= std::uint64_t{1} << (r % 64);
        }
        const CellType type = columns_[c].cellType;
        if (keptAsBytes(type)) {
            // The run's bytes start at the end of the row before first. With source offsets 2, 2,
            // 5 and 9, taking 2 rows from row 1 copies the bytes 2 to 4; if 10 bytes are held here
            // already, the new offsets are 10 and 13.
            const std::uint64_t begin = first == 0 ? 0 : source.offsets[first - 1];
            const std::uint64_t end = source.offsets[first + count - 1];
            const std::uint64_t base = store.bytes.size();
            store.bytes.append(source.bytes.data() + begin, end - begin);
            for (std::size_t i = 0; i < count; ++i)
                store.offsets.push_back(base + (source.offsets[first + i] - begin));
        } else if (type == CellType::Double) {
            store.reals.append(source.reals.data() + first, count);
        } else {
            store.numbers.append(source.numbers.data() + first, count);
            if (type == CellType::Timestamp)
                store.nanos.append(source.nanos.data() + first, count);
        }
    }
    rows_ += count;
}

void ResultSet::removeRow(std::size_t r) {
    if (r >= rows_)
        throwNoCell(r, 0);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        removeCell(c, r);
    --rows_;
}

void ResultSet::setCell(std::size_t c, std::size_t r, const CellView& cell) {
    Store& store = stores_[c];
    setBit(store.nulls, r, cell.isNull());
    const CellType type = columns_[c].cellType;
    if (keptAsBytes(type)) {
        const std::uint64_t begin = r == 0 ? 0 : store.offsets[r - 1];
        const std::uint64_t end = store.offsets[r];
        store.bytes.erase(begin, end - begin);
        store.bytes.insert(begin, cell.text.data(), cell.text.size());
        // Unsigned arithmetic: a shorter text moves the later ends down.
        const std::uint64_t delta = cell.text.size() - (end - begin);
        // Begins at r itself, whose own end moves too. Five bytes replaced by three make delta
        // wrap to 2^64 - 2, and adding that takes 2 off each offset.
        for (std::size_t i = r; i < rows_; ++i)
            store.offsets[i] += delta;
    } else if (type == CellType::Double) {
        store.reals[r] = cell.isNull() ? 0 : cell.real;
    } else {
        store.numbers[r] = packedNumber(type, cell);
        if (type == CellType::Timestamp)
            store.nanos[r] = cell.isNull() ? 0 : cell.timestamp.nanoseconds;
    }
}

void ResultSet::insertCell(std::size_t c, std::size_t r, const CellView& cell) {
    Store& store = stores_[c];
    insertBit(store.nulls, rows_, r, cell.isNull());
    const CellType type = columns_[c].cellType;
    if (keptAsBytes(type)) {
        const std::uint64_t begin = r == 0 ? 0 : store.offsets[r - 1];
        // The new row's end is worked out before the later ones move. Four bytes put before row 1
        // of the offsets 2 and 5 give 2, 6, 5 after the insertion and 2, 6, 9 after the loop.
        const std::uint64_t end = begin + cell.text.size();
        store.bytes.insert(begin, cell.text.data(), cell.text.size());
        store.offsets.insert(r, &end, 1);
        // The offsets now hold one more entry than rows_ says, hence the <= to reach the last.
        for (std::size_t i = r + 1; i <= rows_; ++i)
            store.offsets[i] += cell.text.size();
    } else if (type == CellType::Double) {
        const double real = cell.isNull() ? 0 : cell.real;
        store.reals.insert(r, &real, 1);
    } else {
        const std::int64_t number = packedNumber(type, cell);
        store.numbers.insert(r, &number, 1);
        if (type == CellType::Timestamp) {
            const std::uint32_t nanos = cell.isNull() ? 0 : cell.timestamp.nanoseconds;
            store.nanos.insert(r, &nanos, 1);
        }
    }
}

void ResultSet::removeCell(std::size_t c, std::size_t r) {
    Store& store = stores_[c];
    removeBit(store.nulls, rows_, r);
    const CellType type = columns_[c].cellType;
    if (keptAsBytes(type)) {
        // Start and length are read before the erasures, which shift the offset they come from.
        const std::uint64_t begin = r == 0 ? 0 : store.offsets[r - 1];
        const std::uint64_t length = store.offsets[r] - begin;
        store.bytes.erase(begin, length);
        store.offsets.erase(r, 1);
        // One offset fewer than rows_ is left, so the loop ends one earlier. Removing row 1 from
        // 2, 6, 9 takes out 4 bytes and leaves 2, 5.
        for (std::size_t i = r; i + 1 < rows_; ++i)
            store.offsets[i] -= length;
    } else if (type == CellType::Double) {
        store.reals.erase(r, 1);
    } else {
        store.numbers.erase(r, 1);
        if (type == CellType::Timestamp)
            store.nanos.erase(r, 1);
    }
}

bool ResultSet::isNull(std::size_t r, std::size_t c) const {
    check(r, c);
    return bit(stores_[c].nulls, r);
}

CellView ResultSet::cell(std::size_t r, std::size_t c) const {
    check(r, c);
    CellView cell;
    const Store& store = stores_[c];
    // A null leaves as the freshly made view, without the column's type; the 0 in its place is
    // never read as a value.
    if (bit(store.nulls, r))
        return cell;
    cell.type = columns_[c].cellType;
    switch (cell.type) {
    case CellType::Integer:
        cell.integer = store.numbers[r];
        break;
    case CellType::Double:
        cell.real = store.reals[r];
        break;
    case CellType::Date:
        cell.date = unpackDate(store.numbers[r]);
        break;
    case CellType::Time:
        cell.time = unpackTime(store.numbers[r]);
        break;
    case CellType::Timestamp:
        // Quotient and remainder by kTimeSpan part the date from the time; the fraction of a
        // second comes from its own array.
        cell.timestamp = {unpackDate(store.numbers[r] / kTimeSpan),
                          unpackTime(store.numbers[r] % kTimeSpan), store.nanos[r]};
        break;
    case CellType::Null:
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Binary: {
        const std::size_t begin = r == 0 ? 0 : store.offsets[r - 1];
        cell.text = std::string_view(store.bytes.data() + begin, store.offsets[r] - begin);
        // The row's bit says it is not null, so its bytes are given out as text and not under the
        // type Null.
        if (cell.type == CellType::Null)
            cell.type = CellType::Text;
        break;
    }
    }
    return cell;
}

Value ResultSet::at(std::size_t r, std::size_t c) const {
    return cell(r, c).toValue();
}

Value ResultSet::at(std::size_t r, std::string_view column) const {
    int c = columnIndex(column);
    if (c < 0)
        throw std::out_of_range("no column " + std::string(column));
    return at(r, static_cast<std::size_t>(c));
}

std::vector<Value> ResultSet::row(std::size_t r) const {
    std::vector<Value> values;
    values.reserve(columns_.size());
    // The row number is checked by at for each column; a result without columns therefore gives an
    // empty list for any r.
    for (std::size_t c = 0; c < columns_.size(); ++c)
        values.push_back(at(r, c));
    return values;
}

std::size_t ResultSet::memoryBytes() const {
    std::size_t bytes = 0;
    // Counts what the arrays have reserved, not what they use, so shrinkToFit can lower the
    // figure. The column descriptions are left out.
    for (const Store& store : stores_)
        bytes += store.nulls.capacity() * sizeof(std::uint64_t) +
                 store.numbers.capacity() * sizeof(std::int64_t) +
                 store.reals.capacity() * sizeof(double) +
                 store.nanos.capacity() * sizeof(std::uint32_t) + store.bytes.capacity() +
                 store.offsets.capacity() * sizeof(std::uint64_t);
    return bytes;
}

} // namespace tavelon::odbc
