#pragma once

// A named, typed field with its restrictions (TASUnitDef), and one value of such a field
// (TASValue) with its display text and its SQL text.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ASRestrictions.h"
#include "Kestrel/KestrelBase/fieldtype.h"
#include "Kestrel/KestrelBase/tvariant.h"

#include <memory>
#include <string>

namespace tavelon::kestrel {

class TASUnitDef : public TASCollectionItem {
public:
    explicit TASUnitDef(TCollection* collection);

    // Names from any TASCollectionItem; from a TASUnitDef also type, required flag and both
    // restrictions. A source that is no collection item raises EConvertError.
    void Assign(const TPersistent& source) override;

    TFieldType type = ftUnknown;
    bool required = false;

    TASNumberRestrictions& numberRestrictions() { return *numberRestrictions_; }
    const TASNumberRestrictions& numberRestrictions() const { return *numberRestrictions_; }
    // Copies the three values into the unit's own object.
    virtual void setNumberRestrictions(const TASNumberRestrictions& restrictions);

    TASStringRestrictions& stringRestrictions() { return stringRestrictions_; }
    const TASStringRestrictions& stringRestrictions() const { return stringRestrictions_; }
    void setStringRestrictions(const TASStringRestrictions& restrictions);

    // Small integer, integer, word, float, currency and automatic number.
    bool number() const;

private:
    std::unique_ptr<TASNumberRestrictions> numberRestrictions_;
    TASStringRestrictions stringRestrictions_;
};

class TASValue : public TPersistent {
public:
    TASValue() = default;

    void setString(const std::string& text) { value_ = Variant(text); }
    void setFloat(double value) { value_ = Variant(value); }
    void setInteger(int value) { value_ = Variant(value); }
    // A date or time that is not valid leaves the value unset (null).
    void setDate(const TDateTime& date);
    void setTime(const TDateTime& time);
    // Keeps the is-time flag.
    void setVariant(const Variant& value) { value_ = value; }

    const Variant& asVariant() const { return value_; }
    bool isTime() const { return isTime_; }
    // Raise EVariantError when the value does not convert.
    double asFloat() const { return value_.asDouble(); }
    TDateTime asDateTime() const { return value_.asDateTime(); }
    // Display text: dates as date or time by the is-time flag, numbers with a decimal comma,
    // anything else as its text; "" when unset.
    std::string asString() const;
    // SQL text: "null" when unset; dates and times as quoted literals; currency amounts with
    // two decimals and doubles with every digit, unquoted; anything else (texts, integers)
    // as a quoted literal.
    std::string asSqlString() const;

    // False when empty or null.
    virtual bool isSet() const;
    // Empties the value; the is-time flag stays.
    virtual void clear() { value_ = Variant(); }

    // From another TASValue: value and is-time flag; any other source raises EConvertError.
    void Assign(const TPersistent& source) override;

private:
    Variant value_;
    bool isTime_ = false;
};

} // namespace tavelon::kestrel
