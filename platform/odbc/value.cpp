/*
 * Turns one cell into text by switching on the type its variant holds. Date and time cells go
 * through two formatters, and a timestamp joins the results of both with a space.
 */
#include "value.h"

#include <charconv>
#include <cstdio>

namespace tavelon::odbc {

namespace {

std::string formatDate(const Date& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string formatTime(const Time& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

} // namespace

std::string Value::toString() const {
    switch (type()) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        return std::to_string(integer());
    case CellType::Double: {
        // Shortest text that reads back as the same double, whatever the locale.
        char buf[64];
        // to_chars writes no terminating zero, so the string ends at res.ptr. The shortest form of
        // a double needs at most 24 characters, so the buffer cannot run out.
        auto res = std::to_chars(buf, buf + sizeof buf, real());
        return std::string(buf, res.ptr);
    }
    case CellType::Decimal:
        return decimal().text;
    case CellType::Text:
        return text();
    case CellType::Date:
        return formatDate(date());
    case CellType::Time:
        return formatTime(time());
    case CellType::Timestamp:
        return formatDate(timestamp().date) + " " + formatTime(timestamp().time);
    case CellType::Binary:
        // The bytes are copied unchanged, so the string may hold zeros and need not be UTF-8.
        return std::string(bytes().begin(), bytes().end());
    }
    return {};
}

} // namespace tavelon::odbc
