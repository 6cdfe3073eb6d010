#include "ui/core/sql_literals.h"

#include "platform/sql_text.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

namespace {

wxString& sqlDateFormatSetting() {
    static wxString format;
    return format;
}

// The dialect decides what a value that is not a finite number becomes; without one no server
// is known to read it.
wxString numberConstant(double value, int decimals, const SqlUnifier* dialect) {
    if (dialect)
        return dialect->numberConst(value, decimals);
    return fromUtf8(platform::numberConstant(value, decimals, platform::NonFiniteNumbers::Refused,
                                             std::string_view()));
}

} // namespace

wxString sqlLiteral(const wxString& text) {
    return fromUtf8(platform::quoteText(toUtf8(text)));
}

wxString Literal(const wxString& name) {
    return fromUtf8(platform::quoteIdentifier(toUtf8(name)));
}

wxString sqlLiteralList(const wxArrayString& items) {
    wxString out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ",";
        out += sqlLiteral(items[i]);
    }
    return out;
}

wxString sqlNumber(double value, const SqlUnifier* dialect) {
    return numberConstant(value, 2, dialect);
}

void setSqlDateFormat(const wxString& format) {
    sqlDateFormatSetting() = format;
}

wxString sqlDateFormat(const SqlUnifier* dialect) {
    if (!sqlDateFormatSetting().empty())
        return sqlDateFormatSetting();
    return dialect ? dialect->dateFormat() : wxString("%Y%m%d");
}

wxString sqlDate(const wxDateTime& date, const wxString& format) {
    // Only numeric fields are used in SQL date formats: the result is the same in any locale.
    return date.Format(format);
}

wxString sqlTime(const wxDateTime& time) {
    return time.Format("%H:%M:%S");
}

wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat,
                    const SqlUnifier* dialect) {
    if (value.IsNull())
        return "null";
    auto number = [&]() -> double {
        if (value.GetType() == "string")
            return platform::readNumber(toUtf8(value.GetString()), false).value_or(0.0);
        double d = 0;
        if (!value.Convert(&d)) {
            long l = 0;
            if (value.Convert(&l))
                d = static_cast<double>(l);
        }
        return d;
    };
    auto dateTime = [&]() -> wxDateTime {
        if (value.GetType() == "datetime")
            return value.GetDateTime();
        wxDateTime parsed;
        parsed.ParseISOCombined(value.GetString(), ' ') || parsed.ParseISODate(value.GetString()) ||
            parsed.ParseISOTime(value.GetString());
        return parsed;
    };
    switch (type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
        // Whole numbers without decimals, floats with every digit they have.
        return numberConstant(number(), -1, dialect);
    case ftCurrency:
        return sqlNumber(number(), dialect);
    case ftDate:
    case ftTime: {
        // An empty or unreadable text holds no date: formatting it would invent one.
        const wxDateTime at = dateTime();
        if (!at.IsValid())
            return "null";
        return sqlLiteral(type == ftDate ? sqlDate(at, dateFormat) : sqlTime(at));
    }
    default:
        return sqlLiteral(value.GetString());
    }
}

} // namespace tavelon::ui
