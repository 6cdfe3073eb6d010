/*
 * Copies field definitions with their limits, and turns a typed value into display text or SQL
 * text. A date variant serves both dates and times, so TASValue keeps a flag beside it that picks
 * the format; setDate and setTime set the flag, the other setters leave it as it was.
 */
#include "ASUnitDef.h"

#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tsysutils.h"

namespace tavelon::kestrel {

TASUnitDef::TASUnitDef(TCollection* collection)
    : TASCollectionItem(collection)
    , numberRestrictions_(std::make_unique<TASNumberRestrictions>()) {}

void TASUnitDef::Assign(const TPersistent& source) {
    // The base runs first: it raises for a source that is no collection item before anything here
    // has changed. A plain collection item gives its names only, and type and limits stay.
    TASCollectionItem::Assign(source);
    if (const auto* other = dynamic_cast<const TASUnitDef*>(&source)) {
        type = other->type;
        required = other->required;
        numberRestrictions_->Assign(*other->numberRestrictions_);
        setStringRestrictions(other->stringRestrictions_);
    }
}

void TASUnitDef::setNumberRestrictions(const TASNumberRestrictions& restrictions) {
    numberRestrictions_->Assign(restrictions);
}

void TASUnitDef::setStringRestrictions(const TASStringRestrictions& restrictions) {
    stringRestrictions_.setMinLength(restrictions.minLength());
    stringRestrictions_.setMaxLength(restrictions.maxLength());
    stringRestrictions_.setCharRestrictions(restrictions.charRestrictions());
}

bool TASUnitDef::number() const {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
        return true;
    // ftBCD ends here too and so does not count as a number.
    default:
        return false;
    }
}

void TASValue::setDate(const TDateTime& date) {
    value_ = Variant(date);
    isTime_ = false;
}

void TASValue::setTime(const TDateTime& time) {
    value_ = Variant(time);
    isTime_ = true;
}

bool TASValue::isSet() const {
    return !value_.isEmpty() && !value_.isNull();
}

std::string TASValue::asString() const {
    switch (value_.VarType()) {
    case varDate:
        return isTime_ ? TimeToStr(value_.asDateTime()) : DateToStr(value_.asDateTime());
    case varDouble:
    case varCurrency:
        return FloatToStr(value_.asDouble());
    default:
        return value_.asString();
    }
}

std::string TASValue::asSqlString() const {
    // Must come before the switch: an empty or null value would otherwise reach the default branch
    // and come out as a quoted literal.
    if (!isSet())
        return "null";
    switch (value_.VarType()) {
    case varDate:
        return isTime_ ? sqlTimeLiteral(value_.asDateTime()) : sqlDateLiteral(value_.asDateTime());
    case varCurrency:
        return sqlNumber(value_.asDouble());
    case varDouble:
        return sqlFloat(value_.asDouble());
    default:
        return sqlLiteral(value_.asString());
    }
}

void TASValue::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const TASValue*>(&source)) {
        value_ = other->value_;
        isTime_ = other->isTime_;
        return;
    }
    TPersistent::Assign(source);
}

} // namespace tavelon::kestrel
