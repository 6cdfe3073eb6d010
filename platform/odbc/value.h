#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tavelon::odbc {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const Time&, const Time&) = default;
};

struct Timestamp {
    Date date;
    Time time;
    std::uint32_t nanoseconds = 0;
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// An exact decimal kept as the server writes it ("-1234.50"): never rounded through a double.
struct Decimal {
    std::string text;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

using Bytes = std::vector<std::uint8_t>;

enum class CellType { Null, Integer, Double, Decimal, Text, Date, Time, Timestamp, Binary };

// One cell of a result set or one bound parameter. Text is UTF-8; an empty text and NULL
// stay distinct.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v)
        : v_(std::int64_t{v}) {}
    Value(std::int64_t v)
        : v_(v) {}
    Value(double v)
        : v_(v) {}
    Value(Decimal v)
        : v_(std::move(v)) {}
    Value(std::string v)
        : v_(std::move(v)) {}
    Value(const char* v)
        : v_(std::string(v)) {}
    Value(Date v)
        : v_(v) {}
    Value(Time v)
        : v_(v) {}
    Value(Timestamp v)
        : v_(v) {}
    Value(Bytes v)
        : v_(std::move(v)) {}

    CellType type() const { return static_cast<CellType>(v_.index()); }
    bool isNull() const { return type() == CellType::Null; }

    // Typed reads; each throws std::bad_variant_access when the cell holds another type.
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    // On a temporary (such as ResultSet::at's answer) they hand out a copy, so that a reference
    // kept from them never outlives the value.
    const Decimal& decimal() const& { return std::get<Decimal>(v_); }
    const std::string& text() const& { return std::get<std::string>(v_); }
    const Date& date() const& { return std::get<Date>(v_); }
    const Time& time() const& { return std::get<Time>(v_); }
    const Timestamp& timestamp() const& { return std::get<Timestamp>(v_); }
    const Bytes& bytes() const& { return std::get<Bytes>(v_); }
    Decimal decimal() && { return std::get<Decimal>(std::move(v_)); }
    std::string text() && { return std::get<std::string>(std::move(v_)); }
    Date date() && { return std::get<Date>(v_); }
    Time time() && { return std::get<Time>(v_); }
    Timestamp timestamp() && { return std::get<Timestamp>(v_); }
    Bytes bytes() && { return std::get<Bytes>(std::move(v_)); }

    // Makes the cell an empty text (or decimal) and hands out its text to fill: a cell that held
    // one already keeps its storage, so that a row refilled value by value allocates nothing.
    std::string& emptyText() { return emptied<std::string>(); }
    std::string& emptyDecimal() { return emptied<Decimal>().text; }
    // The cell as text in the locale-independent stored form ("." decimals, ISO dates);
    // NULL gives an empty text.
    std::string toString() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    template <typename T>
    T& emptied() {
        if (T* held = std::get_if<T>(&v_)) {
            if constexpr (std::is_same_v<T, std::string>)
                held->clear();
            else
                held->text.clear();
            return *held;
        }
        return v_.template emplace<T>();
    }

    std::variant<std::monostate, std::int64_t, double, Decimal, std::string, Date, Time, Timestamp,
                 Bytes>
        v_;
};

} // namespace tavelon::odbc
