#include "ui/transfer/delimited_file.h"

#include "platform/fixed_digits.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/export_escape.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace tavelon::ui {

namespace {

using platform::digitsAt;

constexpr std::size_t kBlockBytes = 1 << 16;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool validDate(const odbc::Date& d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days[d.month - 1])
        return false;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.month != 2 || d.day <= 28 || leap;
}

// "HH:MM:SS" or "HH:MM"; with fraction, "HH:MM:SS.fff" too (up to nine digits), whose fraction
// the time structure cannot hold.
bool parseTime(std::string_view text, odbc::Time& t, bool* fraction = nullptr) {
    text = trimmed(text);
    if (fraction) {
        *fraction = false;
        const std::size_t point = text.find('.');
        if (point != std::string_view::npos) {
            const std::string_view digits = text.substr(point + 1);
            if (digits.empty() || digits.size() > 9 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos)
                return false;
            *fraction = true;
            text = text.substr(0, point);
            if (text.size() < 7) // seconds are needed before a fraction
                return false;
        }
    }
    const std::size_t hourDigits = text.size() > 1 && text[1] == ':' ? 1 : 2;
    if (!digitsAt(text, 0, hourDigits, t.hour) || text.size() < hourDigits + 3 ||
        text[hourDigits] != ':' || !digitsAt(text, hourDigits + 1, 2, t.minute))
        return false;
    std::size_t at = hourDigits + 3;
    t.second = 0;
    if (at < text.size()) {
        if (text[at] != ':' || !digitsAt(text, at + 1, 2, t.second))
            return false;
        at += 3;
    }
    return at == text.size() && t.hour < 24 && t.minute < 60 && t.second < 60;
}

// "yyyy-mm-dd" or "dd.mm.yyyy", with an optional time of day after a blank.
bool parseDate(std::string_view text, odbc::Date& d, odbc::Time* time) {
    text = trimmed(text);
    std::string_view rest;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!digitsAt(text, 0, 4, d.year) || !digitsAt(text, 5, 2, d.month) ||
            !digitsAt(text, 8, 2, d.day))
            return false;
    } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
        if (!digitsAt(text, 0, 2, d.day) || !digitsAt(text, 3, 2, d.month) ||
            !digitsAt(text, 6, 4, d.year))
            return false;
    } else {
        return false;
    }
    rest = text.substr(10);
    odbc::Time t;
    if (!rest.empty() && (rest.front() != ' ' || !parseTime(rest, t)))
        return false;
    if (time)
        *time = t;
    return validDate(d);
}

bool parseInteger(std::string_view text, std::int64_t& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// A decimal in C form; a decimal comma (older files, Polish input) is read as a point.
bool parseDecimal(std::string_view text, std::string& number) {
    number.assign(trimmed(text));
    if (number.find('.') == std::string::npos) {
        const std::size_t comma = number.find(',');
        if (comma != std::string::npos && number.find(',', comma + 1) == std::string::npos)
            number[comma] = '.';
    }
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '-' || number[i] == '+'))
        ++i;
    std::size_t digits = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9')
        ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        std::size_t exponent = 0;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == number.size();
}

bool isTimestamp(const std::string& serverType) {
    return serverType.rfind("timestamp", 0) == 0 || serverType == "datetime";
}

// A server's type none of whose values is an empty text.
bool hasNoEmptyValue(const std::string& serverType) {
    return isTimestamp(serverType) || serverType == "interval" || serverType == "boolean" ||
           serverType == "uuid";
}

} // namespace

LineReader::LineReader(const wxString& path) {
    file_ = std::fopen(toUtf8(path).c_str(), "rb");
    if (!file_) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fileno(file_), &info) != 0)
        return;
    if (S_ISREG(info.st_mode)) {
        size_ = info.st_size;
    } else if (S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        error_ = EISDIR;
    }
}

LineReader::~LineReader() {
    if (file_)
        std::fclose(file_);
}

bool LineReader::fill() {
    if (atEnd_ || !file_)
        return false;
    // Keep the unread bytes, then read a block behind them.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() < end_ + kBlockBytes)
        buffer_.resize(end_ + kBlockBytes);
    const std::size_t got = std::fread(buffer_.data() + end_, 1, kBlockBytes, file_);
    end_ += got;
    if (got < kBlockBytes) {
        atEnd_ = true;
        if (std::ferror(file_)) {
            failed_ = true;
            error_ = errno;
        }
    }
    return got > 0;
}

bool LineReader::next(std::string& line, std::string_view* end) {
    std::size_t scanned = 0;
    while (true) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        // The first line end of either kind, found by the C library's search a stretch at a
        // time: a file of one kind of line end is never searched far for the other.
        std::size_t at = scanned;
        while (at < available) {
            const std::size_t stretch = std::min<std::size_t>(available - at, 256);
            std::size_t end = stretch;
            if (const void* lf = std::memchr(start + at, '\n', stretch))
                end = static_cast<std::size_t>(static_cast<const char*>(lf) - (start + at));
            if (const void* cr = std::memchr(start + at, '\r', end))
                end = static_cast<std::size_t>(static_cast<const char*>(cr) - (start + at));
            at += end;
            if (end < stretch)
                break;
        }
        if (at < available) {
            // A carriage return at the end of the block may be followed by a line feed.
            if (start[at] == '\r' && at + 1 == available && !atEnd_) {
                scanned = at;
                if (fill())
                    continue;
            }
            start = buffer_.data() + begin_;
            line.assign(start, at);
            const bool crLf = start[at] == '\r' && at + 1 < end_ - begin_ && start[at + 1] == '\n';
            const std::size_t consumed = at + (crLf ? 2 : 1);
            if (end)
                *end = crLf ? "\r\n" : start[at] == '\r' ? "\r" : "\n";
            begin_ += consumed;
            position_ += static_cast<std::int64_t>(consumed);
            return true;
        }
        scanned = available;
        if (!fill()) {
            if (failed_ || end_ == begin_)
                return false;
            // The last line, without an end.
            line.assign(buffer_.data() + begin_, end_ - begin_);
            if (end)
                *end = "";
            position_ += static_cast<std::int64_t>(end_ - begin_);
            begin_ = end_;
            return true;
        }
    }
}

void splitFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(delimiter, start);
        if (at == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

RecordReader::RecordReader(char delimiter, NextLine nextLine)
    : delimiter_(delimiter)
    , nextLine_(std::move(nextLine)) {}

bool RecordReader::take() {
    if (lines_.size() == used_)
        lines_.emplace_back();
    TextLine& line = lines_[used_];
    if (!ahead_.empty()) {
        std::swap(line, ahead_.front());
        ahead_.pop_front();
    } else if (nextLine_(line)) {
        ++taken_;
    } else {
        return false;
    }
    ++used_;
    return true;
}

// The record's lines from the given one on are read again as the next record's.
void RecordReader::giveBack(std::size_t from) {
    for (std::size_t i = used_; i-- > from;) {
        ahead_.emplace_front();
        std::swap(ahead_.front(), lines_[i]);
    }
    used_ = from;
}

void RecordReader::restart() {
    spans_.clear();
    field_ = 0;
    open_ = false;
    doubled_ = false;
    searchFrom_ = 0;
    end_ = 0;
}

bool RecordReader::scan(bool atEnd) {
    const std::string_view text = record_;
    const std::size_t size = text.size();
    const char stops[] = {delimiter_, '\r', '\n'};
    const std::string_view stop(stops, sizeof stops);
    while (true) {
        if (!open_ && field_ < size && text[field_] == '"') {
            open_ = true;
            doubled_ = false;
            searchFrom_ = field_ + 1;
        }
        if (open_) {
            std::size_t quote = searchFrom_;
            bool enclosed = false;
            while ((quote = text.find('"', quote)) != std::string_view::npos) {
                if (quote + 1 < size && text[quote + 1] == '"') {
                    doubled_ = true;
                    quote += 2;
                    continue;
                }
                // A closing quote stands only before the delimiter or the end of the line.
                enclosed =
                    quote + 1 == size || stop.find(text[quote + 1]) != std::string_view::npos;
                break;
            }
            if (quote == std::string_view::npos && !atEnd) {
                searchFrom_ = size;
                return false;
            }
            open_ = false;
            if (enclosed) {
                spans_.push_back({field_ + 1, quote - field_ - 1, doubled_});
                const std::size_t after = quote + 1;
                if (after < size && text[after] == delimiter_) {
                    field_ = after + 1;
                    continue;
                }
                end_ = after;
                return true;
            }
        }
        // The text up to the next delimiter or line end, as it stands.
        const std::size_t at = text.find_first_of(stop, field_);
        const std::size_t fieldEnd = at == std::string_view::npos ? size : at;
        spans_.push_back({field_, fieldEnd - field_, false});
        if (fieldEnd < size && text[fieldEnd] == delimiter_) {
            field_ = fieldEnd + 1;
            continue;
        }
        end_ = fieldEnd;
        return true;
    }
}

bool RecordReader::next(std::vector<std::string_view>& fields) {
    used_ = 0;
    if (!take())
        return false;
    firstLine_ = taken_ - static_cast<long>(ahead_.size());
    if (lines_.front().text.find('"') == std::string::npos) {
        // Most lines hold no quote: their fields are viewed where they stand.
        splitFields(lines_.front().text, delimiter_, fields);
        return true;
    }
    record_ = lines_.front().text;
    const std::size_t firstSize = record_.size();
    starts_.assign(1, 0);
    restart();
    bool closed = scan(false);
    while (!closed) {
        if (record_.size() > kMostQuotedBytes || !take()) {
            // No closing quote: the opening one is taken as it stands, on its own line.
            giveBack(1);
            starts_.resize(1);
            record_.resize(firstSize);
            restart();
            closed = scan(true);
            break;
        }
        record_ += lines_[used_ - 2].end;
        starts_.push_back(record_.size());
        record_ += lines_[used_ - 1].text;
        closed = scan(false);
    }
    // Lines after the one the record ends on start the next record.
    std::size_t last = 0;
    while (last + 1 < starts_.size() && starts_[last + 1] <= end_)
        ++last;
    giveBack(last + 1);
    finish(fields);
    return true;
}

void RecordReader::finish(std::vector<std::string_view>& fields) {
    // A field with "" inside is made in unquoted_ first: its views are taken once it is whole.
    unquoted_.clear();
    std::vector<std::size_t> made(spans_.size(), std::string::npos);
    for (std::size_t f = 0; f < spans_.size(); ++f) {
        if (!spans_[f].doubled)
            continue;
        made[f] = unquoted_.size();
        const std::string_view inside(record_.data() + spans_[f].begin, spans_[f].length);
        for (std::size_t i = 0; i < inside.size(); ++i) {
            unquoted_ += inside[i];
            if (inside[i] == '"')
                ++i;
        }
        spans_[f].length = unquoted_.size() - made[f];
    }
    fields.clear();
    for (std::size_t f = 0; f < spans_.size(); ++f)
        fields.push_back(made[f] == std::string::npos
                             ? std::string_view(record_.data() + spans_[f].begin, spans_[f].length)
                             : std::string_view(unquoted_.data() + made[f], spans_[f].length));
}

bool fieldValue(const ImportColumn& column, std::string_view field, odbc::Value& value) {
    if (field == "NULL") {
        value = odbc::Value();
        return true;
    }
    // Most fields hold no escape at all: they are read where they stand, and a text is copied
    // into the storage its value already has.
    std::string unescaped;
    if (field.find('\\') != std::string_view::npos) {
        append_unescaped(unescaped, field);
        field = unescaped;
    }
    const std::string_view text = field;
    switch (column.type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
        // A spreadsheet's empty cell: these types have no empty value, so it is none at all.
        if (trimmed(text).empty()) {
            value = odbc::Value();
            return true;
        }
        break;
    default:
        // So do the server's types that a text file can only give as text.
        if (hasNoEmptyValue(column.serverType) && trimmed(text).empty()) {
            value = odbc::Value();
            return true;
        }
        break;
    }
    switch (column.type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc: {
        std::int64_t number = 0;
        if (!parseInteger(text, number))
            return false;
        value = odbc::Value(number);
        return true;
    }
    case ftFloat:
    case ftCurrency: {
        return parseDecimal(text, value.emptyDecimal());
    }
    case ftDate: {
        odbc::Date d;
        odbc::Time t;
        if (!parseDate(text, d, &t))
            return false;
        if (isTimestamp(column.serverType))
            value = odbc::Value(odbc::Timestamp{d, t, 0});
        else
            value = odbc::Value(d);
        return true;
    }
    case ftTime: {
        odbc::Time t;
        bool fraction = false;
        if (!parseTime(text, t, &fraction))
            return false;
        // A fraction of a second goes as text, for the server to read whole.
        value = fraction ? odbc::Value(std::string(trimmed(text))) : odbc::Value(t);
        return true;
    }
    case ftBlob:
        value = odbc::Value(odbc::Bytes(text.begin(), text.end()));
        return true;
    default:
        value.emptyText().assign(text);
        return true;
    }
}

} // namespace tavelon::ui
