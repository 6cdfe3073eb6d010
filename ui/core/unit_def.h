#pragma once

#include "ui/core/collection_item.h"
#include "ui/core/field_type.h"
#include "ui/core/hidden_implementation.h"

#include <wx/string.h>

namespace tavelon::ui {

enum CharRestrictions {
    crNone = 0,
    crLetters = 1,
    crDigits = 2,
    crLettersAndDigits = 3,
};

// Length and character limits of a text field; -1 means no limit.
class StringRestrictions {
public:
    StringRestrictions() = default;
    StringRestrictions(const StringRestrictions&) = default;
    StringRestrictions& operator=(const StringRestrictions&) = default;
    virtual ~StringRestrictions();

    int minLength() const { return minLength_; }
    void setMinLength(int length) { minLength_ = length; }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    CharRestrictions charRestrictions() const { return charRestrictions_; }
    void setCharRestrictions(CharRestrictions restrictions) { charRestrictions_ = restrictions; }

private:
    int minLength_ = -1;
    int maxLength_ = -1;
    CharRestrictions charRestrictions_ = crNone;
};

// Lowest value, highest value and number of decimals of a number field.
class NumberRestrictions {
public:
    NumberRestrictions();
    // No check that the lowest value is below the highest.
    NumberRestrictions(float min, float max, int precision);
    NumberRestrictions(const NumberRestrictions&) = default;
    NumberRestrictions& operator=(const NumberRestrictions&) = default;
    virtual ~NumberRestrictions();

    float min() const;
    void setMin(float value);
    float max() const;
    void setMax(float value);
    int precision() const;
    void setPrecision(int decimals);

private:
    struct Implementation;
    HiddenImplementation<NumberRestrictions, Implementation> d_;
};

// A named, typed field with a required flag and number and string restrictions. Copies own
// their restrictions: changing a copy leaves the original alone.
class UnitDef : public CollectionItem {
public:
    UnitDef();
    // For the short and integer types the precision is 0.
    UnitDef(const wxString& displayName, FieldType type);
    UnitDef(const UnitDef&) = default;
    UnitDef& operator=(const UnitDef&) = default;
    virtual ~UnitDef();

    FieldType type() const;
    void setType(FieldType type);
    bool required() const;
    void setRequired(bool required);

    NumberRestrictions& numberRestrictions();
    const NumberRestrictions& numberRestrictions() const;
    virtual void setNumberRestrictions(const NumberRestrictions& restrictions);

    StringRestrictions& stringRestrictions();
    const StringRestrictions& stringRestrictions() const;
    void setStringRestrictions(const StringRestrictions& restrictions);

    // True for short, integer, float, currency and automatic number.
    bool number() const;

private:
    struct Implementation;
    HiddenImplementation<UnitDef, Implementation> d_;
};

} // namespace tavelon::ui
