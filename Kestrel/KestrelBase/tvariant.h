#pragma once

// A value of one of the kinds that columns and fields hold: empty (never set), null, a whole
// number, a double, a currency amount, a date-time or a text.

#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/texception.h"

#include <cstdint>
#include <string>
#include <variant>

namespace tavelon::kestrel {

enum TVarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varInteger = 3,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varString = 0x100,
};

// A conversion the value's kind does not allow.
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

class Variant {
public:
    Variant() = default;
    Variant(int value)
        : kind_(varInteger)
        , value_(value) {}
    Variant(double value)
        : kind_(varDouble)
        , value_(value) {}
    Variant(std::string value)
        : kind_(varString)
        , value_(std::move(value)) {}
    Variant(const char* value)
        : Variant(std::string(value)) {}
    // A date-time that is not valid makes a null.
    Variant(const TDateTime& value);

    static Variant Null();
    static Variant Currency(double amount);

    TVarType VarType() const { return kind_; }
    bool isEmpty() const { return kind_ == varEmpty; }
    bool isNull() const { return kind_ == varNull; }

    // "" for empty and null; whole numbers in decimal; doubles, amounts and dates in the
    // display form (FloatToStr, DateToStr, DateTimeToStr).
    std::string asString() const;
    // 0 for empty; a text as a number with "." or ","; dates as their serial number. Raises
    // EVariantError for null and for a text that is no number.
    double asDouble() const;
    // Not valid for empty and null; numbers as serial numbers; a text in the stored form
    // yyyy-mm-dd[ hh:nn[:ss]] or hh:nn[:ss]. Raises EVariantError for any other text.
    TDateTime asDateTime() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    TVarType kind_ = varEmpty;
    std::variant<std::monostate, int, double, TDateTime, std::string> value_;
};

} // namespace tavelon::kestrel
