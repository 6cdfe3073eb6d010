/*
 * Holds what a dialog field or table column is allowed to contain: its type, whether it is
 * required, and its limits for numbers and text. The state sits in Implementation structs behind
 * d_, which the accessors use without testing it, so each constructor has to create it first.
 * Values are stored as given, and no setter checks or adjusts another value.
 */
#include "ui/core/unit_def.h"

namespace tavelon::ui {

StringRestrictions::~StringRestrictions() = default;

struct NumberRestrictions::Implementation {
    float min = 0;
    float max = 9999;
    int precision = 2;
};

NumberRestrictions::NumberRestrictions() {
    d_.create();
}

// The order of min and max is left to the caller.
NumberRestrictions::NumberRestrictions(float min, float max, int precision) {
    d_.create(Implementation{min, max, precision});
}

NumberRestrictions::~NumberRestrictions() = default;

float NumberRestrictions::min() const {
    return d_->min;
}

void NumberRestrictions::setMin(float value) {
    d_->min = value;
}

float NumberRestrictions::max() const {
    return d_->max;
}

void NumberRestrictions::setMax(float value) {
    d_->max = value;
}

int NumberRestrictions::precision() const {
    return d_->precision;
}

void NumberRestrictions::setPrecision(int decimals) {
    d_->precision = decimals;
}

struct UnitDef::Implementation {
    FieldType type = ftNone;
    bool required = false;
    NumberRestrictions numberRestrictions;
    StringRestrictions stringRestrictions;
};

UnitDef::UnitDef() {
    d_.create();
}

UnitDef::UnitDef(const wxString& displayName, FieldType type)
    : CollectionItem(displayName, {}) {
    d_.create().type = type;
    // Whole-number types start with no decimals; others keep the default of 2.
    if (type == ftShort || type == ftInteger)
        d_->numberRestrictions.setPrecision(0);
}

UnitDef::~UnitDef() = default;

FieldType UnitDef::type() const {
    return d_->type;
}

// Leaves the restrictions alone: a unit switched from ftCurrency to ftInteger keeps its 2 decimals
// until setPrecision is called.
void UnitDef::setType(FieldType type) {
    d_->type = type;
}

bool UnitDef::required() const {
    return d_->required;
}

void UnitDef::setRequired(bool required) {
    d_->required = required;
}

// Refers to the unit's own restrictions, so a change made through it changes the unit.
NumberRestrictions& UnitDef::numberRestrictions() {
    return d_->numberRestrictions;
}

const NumberRestrictions& UnitDef::numberRestrictions() const {
    return d_->numberRestrictions;
}

void UnitDef::setNumberRestrictions(const NumberRestrictions& restrictions) {
    d_->numberRestrictions = restrictions;
}

StringRestrictions& UnitDef::stringRestrictions() {
    return d_->stringRestrictions;
}

const StringRestrictions& UnitDef::stringRestrictions() const {
    return d_->stringRestrictions;
}

void UnitDef::setStringRestrictions(const StringRestrictions& restrictions) {
    d_->stringRestrictions = restrictions;
}

// Auto-increment keys count as numbers; dates and times do not.
bool UnitDef::number() const {
    switch (d_->type) {
    case ftShort:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace tavelon::ui
