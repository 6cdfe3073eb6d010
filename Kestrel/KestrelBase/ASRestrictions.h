#pragma once

// The limits that number and text fields carry: every unit definition holds one of each, and
// the input controls of the record views enforce them.

#include "Kestrel/KestrelBase/tclasses.h"

#include <cstdint>

namespace tavelon::kestrel {

class TASNumberRestrictions : public TPersistent {
public:
    float Min = 0.0f;
    float Max = 9999.0f;
    int Precision = 2; // decimal places

    // From another TASNumberRestrictions; any other source raises EConvertError.
    void Assign(const TPersistent& source) override;
};

enum TASCharRestrictions : std::uint8_t {
    crNone = 0,
    crLetters = 1,
    crDigits = 2,
    crLettersAndDigits = 3,
};

class TASStringRestrictions {
public:
    virtual ~TASStringRestrictions() = default;

    // -1: no limit. Kept as given, read back truncated toward zero.
    void setMinLength(int length) { minLength_ = static_cast<float>(length); }
    int minLength() const { return static_cast<int>(minLength_); }
    void setMaxLength(int length) { maxLength_ = static_cast<float>(length); }
    int maxLength() const { return static_cast<int>(maxLength_); }
    void setCharRestrictions(TASCharRestrictions restrictions) { charRestrictions_ = restrictions; }
    TASCharRestrictions charRestrictions() const { return charRestrictions_; }

private:
    float minLength_ = -1.0f;
    float maxLength_ = -1.0f;
    TASCharRestrictions charRestrictions_ = crNone;
};

} // namespace tavelon::kestrel
