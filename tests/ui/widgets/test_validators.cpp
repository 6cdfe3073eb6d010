// The validators as objects: found and made under their names, copied whole, and switching the
// error bell on.
#include "ui/widgets/number_validator.h"
#include "ui/widgets/text_validator_ext.h"
#include "ui/widgets/time_picker.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tavelon::ui;

namespace {

// Restores the validators' silent flag.
class BellFlag {
public:
    BellFlag()
        : silent_(wxValidator::IsSilent()) {}
    // Runs also when a failed ASSERT leaves the test early, so the changed flag doesn't leak into
    // later tests.
    ~BellFlag() { wxValidator::SuppressBellOnError(silent_); }

private:
    // The flag is static in wxValidator and shared by all validators, hence the saved copy.
    bool silent_;
};

// Creation by name works only for classes registered with wxWidgets' run-time type information; an
// unregistered name yields null. The caller owns the object made.
TEST(Validators, AreMadeDynamicallyUnderTheirNamesAsTextValidators) {
    for (const char* name : {"NumberValidator", "TextValidatorExt"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(wxDynamicCast(made.get(), wxTextValidator), nullptr);
        // The cast above would also accept a plain wxTextValidator; the class name shows that the
        // exact class was made.
        EXPECT_EQ(made->GetClassInfo()->GetClassName(), wxString(name));
    }
    std::unique_ptr<wxObject> number(wxCreateDynamicObject("NumberValidator"));
    ASSERT_NE(wxDynamicCast(number.get(), NumberValidator), nullptr);
    // IsKindOf, not wxDynamicCast: the macro casts its argument down before it checks.
    EXPECT_FALSE(number->IsKindOf(wxCLASSINFO(TextValidatorExt)));
    EXPECT_EQ(wxDynamicCast(number.get(), NumberValidator)->precision(), 15);

    std::unique_ptr<wxObject> text(wxCreateDynamicObject("TextValidatorExt"));
    auto* textValidator = wxDynamicCast(text.get(), TextValidatorExt);
    ASSERT_NE(textValidator, nullptr);
    EXPECT_EQ(textValidator->restrictions().minLength(), -1);
    EXPECT_EQ(textValidator->restrictions().maxLength(), -1);
    EXPECT_EQ(textValidator->GetStyle(), wxFILTER_NONE);
}

// Clone hands back a new object that the caller must delete. If a class merely inherited Clone
// from wxTextValidator, the copy would be of that base class and the casts below would give null.
TEST(Validators, ClonesKeepEveryLimit) {
    NumberValidator number(NumberRestrictions(-5, 5, 3));
    std::unique_ptr<wxObject> numberCopy(number.Clone());
    auto* numberClone = wxDynamicCast(numberCopy.get(), NumberValidator);
    ASSERT_NE(numberClone, nullptr);
    EXPECT_EQ(numberClone->precision(), 3);
    EXPECT_EQ(numberClone->GetStyle(), wxFILTER_NUMERIC);
    bool separator = false, sign = false;
    wxString integerDigits, fractionDigits;
    // The character check comes first because the flags and digits it is given are passed on to
    // the limit check.
    EXPECT_TRUE(numberClone->validateByChar("-5", separator, sign, integerDigits, fractionDigits));
    EXPECT_TRUE(numberClone->validateFullRestrictions("-5", separator, sign, integerDigits,
                                                      fractionDigits));
    // Cleared so that nothing left from "-5" affects the reading of "-6".
    separator = sign = false;
    integerDigits.clear();
    // "-6" is well formed, so it passes the character check and only the copied lower limit of -5
    // can reject it.
    EXPECT_TRUE(numberClone->validateByChar("-6", separator, sign, integerDigits, fractionDigits));
    EXPECT_FALSE(numberClone->validateSoftRestrictions("-6", separator, sign, integerDigits,
                                                       fractionDigits));

    StringRestrictions limits;
    limits.setMinLength(2);
    limits.setMaxLength(8);
    limits.setCharRestrictions(crLetters);
    TextValidatorExt text;
    // The filter style follows from the character restriction: crLetters becomes wxFILTER_ALPHA,
    // which the clone must show along with both lengths.
    text.setFromRestrictions(limits);
    std::unique_ptr<wxObject> textCopy(text.Clone());
    auto* textClone = wxDynamicCast(textCopy.get(), TextValidatorExt);
    ASSERT_NE(textClone, nullptr);
    EXPECT_EQ(textClone->GetStyle(), wxFILTER_ALPHA);
    EXPECT_EQ(textClone->restrictions().minLength(), 2);
    EXPECT_EQ(textClone->restrictions().maxLength(), 8);
    EXPECT_EQ(textClone->restrictions().charRestrictions(), crLetters);

    TimePickerValidator time;
    std::unique_ptr<wxObject> timeCopy(time.Clone());
    auto* timeClone = wxDynamicCast(timeCopy.get(), wxTextValidator);
    ASSERT_NE(timeClone, nullptr);
    // The style and the character list are both checked, since the style alone doesn't say which
    // characters are let through.
    EXPECT_EQ(timeClone->GetStyle(), wxFILTER_INCLUDE_CHAR_LIST);
    EXPECT_EQ(timeClone->GetCharIncludes(), "0123456789:");
}

TEST(Validators, MakingOneSwitchesTheBellOnButCopyingDoesNot) {
    BellFlag restore;
    // Silence is set first, so a flag found off afterwards can only have been switched by the
    // constructor.
    wxValidator::SuppressBellOnError(true);
    NumberValidator number;
    EXPECT_FALSE(wxValidator::IsSilent());

    // The constructor has just switched the bell on; without silencing it again, the check after
    // the copy couldn't tell whether copying leaves the flag alone.
    wxValidator::SuppressBellOnError(true);
    NumberValidator numberCopy(number);
    EXPECT_TRUE(wxValidator::IsSilent());

    // The flag is still silent here, as the check before has just shown, so this constructor
    // starts from the same state.
    TextValidatorExt text;
    EXPECT_FALSE(wxValidator::IsSilent());

    wxValidator::SuppressBellOnError(true);
    TextValidatorExt textCopy(text);
    EXPECT_TRUE(wxValidator::IsSilent());
}

} // namespace
