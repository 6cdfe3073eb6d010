/*
 * Holds a result in memory and moves one current row over it, with begin and end flags kept apart
 * from the row number. A field stores a column index and a pointer back to its data set, so a read
 * takes the cell of whichever row is current and converts it on request. Derived classes load rows
 * through setResult, which builds the fields, and later change them through the row methods, which
 * shift the current row where needed.
 */
#include "tdataset.h"

#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/decimal_text.h"
#include "platform/sql_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tavelon::kestrel {

namespace {

TDateTime fromDate(const odbc::Date& d) {
    return TDateTime::fromDate(d.year, d.month, d.day);
}

TDateTime fromTime(const odbc::Time& t, int millisecond = 0) {
    return TDateTime::fromTime(t.hour, t.minute, t.second, millisecond);
}

// Spaces around the number are skipped, and from_chars takes no leading plus, so that is stepped
// over by hand: " +42 " gives 42. The whole text has to be used up: "12a" stops at the a and
// throws, as do an empty text and a number beyond 64 bits.
std::int64_t wholeNumber(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    std::int64_t value = 0;
    if (start != std::string_view::npos) {
        const char* first = text.data() + start;
        if (*first == '+')
            ++first;
        const char* last = text.data() + end + 1;
        auto [ptr, error] = std::from_chars(first, last, value);
        if (error == std::errc() && ptr == last)
            return value;
    }
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

namespace {

TDateTime dateTimeOf(const odbc::CellView& v) {
    switch (v.type) {
    case odbc::CellType::Null:
        return {};
    case odbc::CellType::Date:
        return fromDate(v.date);
    case odbc::CellType::Time:
        return fromTime(v.time);
    case odbc::CellType::Timestamp: {
        const odbc::Timestamp& ts = v.timestamp;
        const TDateTime date = fromDate(ts.date);
        // Nanoseconds are cut to milliseconds, not rounded: 123999999 becomes 123.
        const TDateTime time = fromTime(ts.time, static_cast<int>(ts.nanoseconds / 1000000));
        return date.isValid() && time.isValid() ? TDateTime(date.serial() + time.serial())
                                                : TDateTime();
    }
    default:
        throw EConvertError("'" + v.toValue().toString() + "' is not a valid date and time");
    }
}

} // namespace

// --- TField ---

odbc::Value TField::value() const {
    return cell().toValue();
}

odbc::CellView TField::cell() const {
    return cellAt(dataSet_->row_);
}

// A row outside the result, or an inactive data set, reads as a null cell, so the conversions need
// no check of their own for missing rows.
odbc::CellView TField::cellAt(int row) const {
    const odbc::ResultSet& rs = dataSet_->result_;
    if (!dataSet_->active_ || row < 0 || static_cast<std::size_t>(row) >= rs.rowCount())
        return {};
    return rs.cell(static_cast<std::size_t>(row), static_cast<std::size_t>(index_));
}

TFieldType TField::DataType() const {
    const auto& columns = dataSet_->result_.columns();
    if (index_ < 0 || static_cast<std::size_t>(index_) >= columns.size())
        return ftUnknown;
    switch (columns[static_cast<std::size_t>(index_)].cellType) {
    case odbc::CellType::Integer:
        return ftInteger;
    case odbc::CellType::Double:
    case odbc::CellType::Decimal:
        return ftFloat;
    case odbc::CellType::Text:
        return ftString;
    case odbc::CellType::Date:
        return ftDate;
    case odbc::CellType::Time:
        return ftTime;
    case odbc::CellType::Timestamp:
        return ftDateTime;
    case odbc::CellType::Binary:
        return ftBlob;
    case odbc::CellType::Null:
        break;
    }
    return ftUnknown;
}

std::string TField::DisplayText() const {
    return displayTextOf(cell());
}

std::string TField::DisplayTextAt(int row) const {
    return displayTextOf(cellAt(row));
}

std::string TField::displayTextOf(const odbc::CellView& c) const {
    switch (c.type) {
    case odbc::CellType::Null:
        return {};
    case odbc::CellType::Integer:
        // Formatted from its digits, since a double can't hold every 64-bit number exactly.
        return FormatDecimal(displayFormat_, std::to_string(c.integer));
    case odbc::CellType::Double:
        return FormatFloat(displayFormat_, c.real);
    case odbc::CellType::Decimal:
        return FormatDecimal(displayFormat_, c.text);
    // What the user reads: Polish dates, day first; the stored form is for statements.
    case odbc::CellType::Date:
        return FormatDateTime("dd.mm.yyyy", dateTimeOf(c), '.');
    case odbc::CellType::Time:
        return TimeToStr(dateTimeOf(c));
    case odbc::CellType::Timestamp:
        return FormatDateTime("dd.mm.yyyy hh:nn:ss", dateTimeOf(c), '.');
    case odbc::CellType::Text:
        return std::string(c.text);
    case odbc::CellType::Binary:
        break;
    }
    return c.toValue().toString();
}

std::string TField::AsString() const {
    const odbc::CellView c = cell();
    if (c.type == odbc::CellType::Text || c.type == odbc::CellType::Decimal)
        return std::string(c.text);
    return c.toValue().toString();
}

// Doubles, dates and bytes throw here instead of being rounded or reinterpreted.
std::int64_t TField::AsLargeInt() const {
    const odbc::CellView v = cell();
    switch (v.type) {
    case odbc::CellType::Null:
        return 0;
    case odbc::CellType::Integer:
        return v.integer;
    case odbc::CellType::Text:
    case odbc::CellType::Decimal:
        return wholeNumber(v.text);
    default:
        throw EConvertError("'" + v.toValue().toString() + "' is not a valid integer value");
    }
}

int TField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    // Checked in 64 bits before narrowing, so 2147483648 throws instead of wrapping.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(std::to_string(v) + " is not a valid integer value");
    return static_cast<int>(v);
}

double TField::AsFloat() const {
    const odbc::CellView v = cell();
    switch (v.type) {
    case odbc::CellType::Null:
        return 0.0;
    case odbc::CellType::Integer:
        return static_cast<double>(v.integer);
    case odbc::CellType::Double:
        return v.real;
    case odbc::CellType::Date:
    case odbc::CellType::Time:
    case odbc::CellType::Timestamp:
        return AsDateTime().serial();
    default:
        // Texts and decimals are read in place.
        const bool inPlace = v.type == odbc::CellType::Text || v.type == odbc::CellType::Decimal;
        // The view below may point into copied, so copied has to live until the number is read and
        // the message is built.
        const std::string copied = inPlace ? std::string() : v.toValue().toString();
        const std::string_view text = inPlace ? v.text : std::string_view(copied);
        if (auto number = platform::readNumber(text))
            return *number;
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
}

TDateTime TField::AsDateTime() const {
    return dateTimeOf(cell());
}

Variant TField::AsVariant() const {
    const odbc::CellView v = cell();
    switch (v.type) {
    case odbc::CellType::Null:
        return Variant::Null();
    case odbc::CellType::Integer: {
        const std::int64_t n = v.integer;
        // 3000000000 doesn't fit an int and goes out as a double, which holds whole numbers
        // exactly up to 2^53.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return Variant(static_cast<int>(n));
        return Variant(static_cast<double>(n));
    }
    case odbc::CellType::Double:
        return Variant(v.real);
    case odbc::CellType::Decimal: {
        const std::string_view text = v.text;
        const auto point = text.find('.');
        // Digits after the point: "-1234.50" has length 8 and its point at 5, so 8 - 5 - 1 = 2 and
        // it becomes Currency; "0.125" has 3 and becomes a double.
        const std::size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
        // The server's own form ("-1234.50") is read in place; anything else the careful way.
        std::optional<double> number = platform::decimalValue(text);
        // The empty check has to come before text[0] is read. A text such as ".5" fails the
        // first-character test and goes to readNumber.
        if (!number || !std::isfinite(*number) || text.empty() ||
            !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) {
            number = platform::readNumber(text);
            if (!number)
                throw EConvertError("'" + std::string(text) +
                                    "' is not a valid floating point value");
        }
        // An amount is written back with two places: more would be lost.
        return places <= 2 ? Variant::Currency(*number) : Variant(*number);
    }
    case odbc::CellType::Date:
    case odbc::CellType::Time:
    case odbc::CellType::Timestamp:
        return Variant(dateTimeOf(v));
    case odbc::CellType::Text:
        return Variant(std::string(v.text));
    case odbc::CellType::Binary:
        break;
    }
    return Variant(v.toValue().toString());
}

// --- TDataSet ---

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner) {}

void TDataSet::setResult(odbc::ResultSet result) {
    // The fields are rebuilt for the new columns, so pointers to the old ones are no longer valid
    // and their display formats are lost.
    clearResult();
    result_ = std::move(result);
    for (std::size_t c = 0; c < result_.columnCount(); ++c)
        fields_.push_back(TField(*this, static_cast<int>(c), result_.columns()[c].name));
    active_ = true;
    First();
}

void TDataSet::appendResult(const odbc::ResultSet& more) {
    const bool wasEmpty = IsEmpty();
    result_.append(more);
    if (wasEmpty)
        First();
}

void TDataSet::replaceResultRow(int row, const odbc::ResultSet& from, std::size_t fromRow) {
    result_.replaceRow(static_cast<std::size_t>(row), from, fromRow);
}

// Rows at or after the new one shift down. With row 3 current, inserting at 3 makes it 4, the same
// record; inserting at 4 leaves it alone.
void TDataSet::insertResultRow(int row, const odbc::ResultSet& from, std::size_t fromRow) {
    const bool wasEmpty = IsEmpty();
    result_.insertRow(static_cast<std::size_t>(row), from, fromRow);
    if (wasEmpty)
        First();
    else if (row <= row_)
        ++row_;
}

void TDataSet::removeResultRow(int row) {
    result_.removeRow(static_cast<std::size_t>(row));
    if (row < row_)
        --row_;
    if (IsEmpty()) {
        First();
        return;
    }
    // When the current row itself was removed, its number now names the next record. If it was the
    // last, min steps back: of rows 0 to 4, removing current row 4 leaves row 3.
    row_ = std::min(row_, RecordCount() - 1);
    // The end flag survives only while the current row is still the last.
    eof_ = eof_ && row_ == RecordCount() - 1;
}

void TDataSet::takeResultRows(odbc::ResultSet rows, const std::function<std::int64_t(int)>& place) {
    const bool wasEmpty = IsEmpty();
    // Asked before the rows are replaced, so place can still look at the old ones here. It gets
    // the old row number and returns the new one. The fields are not rebuilt, so the columns must
    // stay the same.
    const std::int64_t current = wasEmpty ? -1 : place(row_);
    result_ = std::move(rows);
    if (wasEmpty || current < 0 || IsEmpty()) {
        First();
        return;
    }
    row_ = static_cast<int>(std::min<std::int64_t>(current, RecordCount() - 1));
    eof_ = eof_ && row_ == RecordCount() - 1;
    bof_ = bof_ && row_ == 0;
}

odbc::ResultSet TDataSet::takeResult() {
    odbc::ResultSet rows = std::move(result_);
    clearResult();
    return rows;
}

void TDataSet::clearResult() {
    active_ = false;
    fields_.clear();
    result_ = odbc::ResultSet();
    row_ = 0;
    eof_ = bof_ = true;
}

// An empty data set is at its beginning and its end at once, so a loop until Eof runs zero times.
void TDataSet::First() {
    row_ = 0;
    bof_ = true;
    eof_ = IsEmpty();
}

// The step past the last row only sets the flag; the row stays. With 3 rows, First and two calls
// reach row 2 and the third call sets Eof, so a loop until Eof sees the last row too.
void TDataSet::Next() {
    if (row_ + 1 < RecordCount()) {
        ++row_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior() {
    if (row_ > 0) {
        --row_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// Both flags are cleared even on the first or last row, so a loop until Eof started here still
// handles that row.
void TDataSet::setRecNo(int row) {
    if (IsEmpty())
        return;
    row_ = std::clamp(row, 0, RecordCount() - 1);
    bof_ = false;
    eof_ = false;
}

void TDataSet::Last() {
    row_ = IsEmpty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = IsEmpty();
}

// Of several fields with the same name the first is found. The pointer holds until the fields are
// rebuilt or cleared.
const TField* TDataSet::FindField(const std::string& name) const {
    for (const TField& field : fields_)
        if (SameText(field.FieldName(), name))
            return &field;
    return nullptr;
}

const TField& TDataSet::FieldByName(const std::string& name) const {
    if (const TField* field = FindField(name))
        return *field;
    throw EDatabaseError("Field '" + name + "' not found");
}

// A call without a matching DisableControls is ignored; a negative count would swallow a later
// disable.
void TDataSet::EnableControls() {
    if (disabledControls_ > 0)
        --disabledControls_;
}

// --- TDataSource ---

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_)
        return;
    // Stored before the signal, so a follower that asks DataSet() gets the new one. A change to
    // null is announced as well.
    dataSet_ = dataSet;
    KESTREL_EMIT(OnDataSetChange);
}

} // namespace tavelon::kestrel
