/*
 * Builds the tagged values the header does not build inline and converts them to text, number or
 * date-time. Each conversion switches on kind_, and that tag decides which alternative std::get
 * reads from value_, so tag and payload must be set together: a mismatch throws
 * std::bad_variant_access. Empty and null carry no payload. Among the conversions only asDouble
 * tells them apart, giving 0 for empty and raising for null.
 */
#include "tvariant.h"

#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/sql_text.h"

namespace tavelon::kestrel {

namespace {

const char* kindName(TVarType kind) {
    switch (kind) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varInteger:
        return "Integer";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varString:
        return "String";
    }
    return "?";
}

} // namespace

// An invalid date leaves value_ without a payload, so the result compares equal to Null().
Variant::Variant(const TDateTime& value) {
    if (value.isValid()) {
        kind_ = varDate;
        value_ = value;
    } else {
        kind_ = varNull;
    }
}

Variant Variant::Null() {
    Variant v;
    v.kind_ = varNull;
    return v;
}

// Goes through the double constructor and then changes only the tag, so the amount is kept as a
// double without rounding. Equality compares the tag too: Currency(5.0) is not equal to
// Variant(5.0).
Variant Variant::Currency(double amount) {
    Variant v(amount);
    v.kind_ = varCurrency;
    return v;
}

std::string Variant::asString() const {
    switch (kind_) {
    case varEmpty:
    case varNull:
        return {};
    case varInteger:
        return std::to_string(std::get<int>(value_));
    case varDouble:
    case varCurrency:
        return FloatToStr(std::get<double>(value_));
    case varDate: {
        const TDateTime& d = std::get<TDateTime>(value_);
        // The time is left out only when it is exactly zero, so a date-time at midnight prints as
        // a date alone.
        return d.timePart().serial() == 0.0 ? DateToStr(d) : DateTimeToStr(d);
    }
    case varString:
        return std::get<std::string>(value_);
    }
    return {};
}

double Variant::asDouble() const {
    switch (kind_) {
    case varEmpty:
        return 0.0;
    case varInteger:
        return std::get<int>(value_);
    case varDouble:
    case varCurrency:
        return std::get<double>(value_);
    case varDate:
        return std::get<TDateTime>(value_).serial();
    case varString:
        if (auto number = platform::readNumber(std::get<std::string>(value_)))
            return *number;
        throw EVariantError("Could not convert variant of type (String) into type (Double)");
    // Null leaves the switch for the shared throw below, which names the kind.
    case varNull:
        break;
    }
    throw EVariantError(std::string("Could not convert variant of type (") + kindName(kind_) +
                        ") into type (Double)");
}

TDateTime Variant::asDateTime() const {
    switch (kind_) {
    case varEmpty:
    case varNull:
        return {};
    case varInteger:
    case varDouble:
    case varCurrency:
        // These three kinds cannot raise in asDouble; an integer 2 becomes the serial number 2.0.
        return TDateTime(asDouble());
    case varDate:
        return std::get<TDateTime>(value_);
    case varString: {
        const TDateTime out = readStoredDateTime(std::get<std::string>(value_));
        if (out.isValid())
            return out;
        throw EVariantError("Could not convert variant of type (String) into type (Date)");
    }
    }
    return {};
}

} // namespace tavelon::kestrel
