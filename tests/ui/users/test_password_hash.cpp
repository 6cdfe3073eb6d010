/*
 * Checks how a password is turned into its stored form, how a typed password is compared with it,
 * and which stored forms are due for renewal. A stored value is empty for an account without a
 * password, an Argon2id string, or plain text. The parameterised cases put these three forms
 * through verifyPassword with matching and nearly matching input, and the closing test asks
 * needsUpgrade about the same forms.
 */
#include "ui/users/password_hash.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tavelon::ui::hashPassword;
using tavelon::ui::needsUpgrade;
using tavelon::ui::verifyPassword;

wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// A failed hash is recorded as a test failure, but EXPECT does not stop the test: the caller goes
// on with an empty string, which is the stored form of an account without a password.
wxString hashed(const char* password) {
    const std::optional<wxString> stored = hashPassword(utf8(password));
    EXPECT_TRUE(stored.has_value());
    return stored.value_or(wxString());
}

TEST(PasswordHash, TypedPasswordBecomesSaltedArgon2idString) {
    const wxString first = hashed("Tajne Hasło");
    const wxString second = hashed("Tajne Hasło");
    EXPECT_TRUE(first.StartsWith("$argon2id$")) << first;
    // A fresh salt each time: equal passwords do not show as equal rows.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.Contains("Tajne"));
    EXPECT_FALSE(needsUpgrade(first));
}

TEST(PasswordHash, EmptyPasswordIsAnAccountWithoutPassword) {
    const std::optional<wxString> stored = hashPassword(wxString());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "");
}

struct CheckCase {
    const char* name;
    const char* stored; // "#" followed by a password: that password hashed
    const char* typed;
    bool accepted;
};

class PasswordCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PasswordCheck, AcceptsExactlyTheSamePassword) {
    const CheckCase& c = GetParam();
    const std::string stored = c.stored;
    // The marker is cut off by the + 1, so "#Żółć 12" gives a fresh hash of "Żółć 12", while
    // "Sekret" goes in unchanged as a plain stored form.
    const wxString form = stored.starts_with("#") ? hashed(stored.c_str() + 1) : utf8(c.stored);
    EXPECT_EQ(verifyPassword(form, utf8(c.typed)), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    StoredForms, PasswordCheck,
    ::testing::Values(CheckCase{"HashSame", "#Żółć 12", "Żółć 12", true},
                      CheckCase{"HashCase", "#Żółć 12", "żółć 12", false},
                      CheckCase{"HashTrailingBlank", "#Żółć 12", "Żółć 12 ", false},
                      CheckCase{"HashLeadingBlank", "#Żółć 12", " Żółć 12", false},
                      CheckCase{"HashEmptyTyped", "#Żółć 12", "", false},
                      CheckCase{"PlainSame", "Sekret", "Sekret", true},
                      CheckCase{"PlainCase", "Sekret", "sekret", false},
                      CheckCase{"PlainTrailingBlank", "Sekret", "Sekret ", false},
                      CheckCase{"PlainPrefix", "Sekret", "Sekre", false},
                      CheckCase{"PlainPolish", "Łukasz", "Łukasz", true},
                      CheckCase{"PlainPolishCase", "Łukasz", "łukasz", false},
                      CheckCase{"NoPasswordEmpty", "", "", true},
                      CheckCase{"NoPasswordBlank", "", " ", false},
                      CheckCase{"NoPasswordText", "", "x", false},
                      // The stored form itself is no password.
                      CheckCase{"HashTypedAsStored", "$argon2id$v=19$m=65536,t=2,p=1$broken",
                                "$argon2id$v=19$m=65536,t=2,p=1$broken", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordHash, PlainTextAndWeakerHashesAreUpgraded) {
    EXPECT_TRUE(needsUpgrade("Sekret"));
    // A single blank counts as a plain-text password and needs hashing; the empty string means no
    // password, so there is nothing to upgrade.
    EXPECT_TRUE(needsUpgrade(" "));
    EXPECT_FALSE(needsUpgrade(""));
    EXPECT_FALSE(needsUpgrade(hashed("Sekret")));
    // Made with fewer passes than the interactive limits ask for.
    EXPECT_TRUE(needsUpgrade("$argon2id$v=19$m=65536,t=1,p=1$c29tZXNhbHRzb21lc2FsdA$"
                             "YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXphYmNkZWY"));
}

} // namespace
