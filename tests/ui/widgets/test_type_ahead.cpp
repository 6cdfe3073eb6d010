// The type-ahead of a list row on a clock the test moves, and the entries it chooses among.
#include "ui/widgets/list_choice.h"
#include "ui/widgets/type_ahead.h"

#include "tests/ui/widgets/typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::ui::testing::utf8;

namespace {

// Checks that typed characters and the time between them pick the right row of a list, and that a
// filled list maps its values to the right rows. The parameterised test feeds a table of timed
// keys to one TypeAhead, moving a local clock before each key, and then judges the last outcome
// and the prefix left behind. The six labels here are what it searches, so the expected selections
// are positions in this array: 0 Alfa, 1 Albert, 2 Beta, 3 Łódź, 4 Łomża, 5 alfa. Reordering them
// breaks the table. The ListChoice test stands apart and fills its own lists.
wxArrayString labels() {
    wxArrayString shown;
    for (const char* label : {"Alfa", "Albert", "Beta", "Łódź", "Łomża", "alfa"})
        shown.push_back(utf8(label));
    return shown;
}

// One key: milliseconds passed since the previous one, and the typed character.
struct Key {
    long long after;
    int character;
};

struct TypeAheadCase {
    const char* what;
    std::vector<Key> keys;
    // After the last key: whether it was taken, what it selects (-1 nothing new) and the prefix.
    bool consumed;
    int selection;
    const char* prefix;
};

class TypeAheadKeys : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAheadKeys, LastKey) {
    long long now = 5000;
    // The clock is captured by reference, so each step added to now below is what the type-ahead
    // reads at its next key.
    TypeAhead typeAhead([&now] { return now; });
    TypeAhead::Outcome outcome;
    for (const Key& key : GetParam().keys) {
        now += key.after;
        // Each key overwrites the outcome, so only the last key's answer is checked; what earlier
        // keys did shows only through the prefix they built.
        outcome = typeAhead.key(key.character, labels());
    }
    EXPECT_EQ(outcome.consumed, GetParam().consumed);
    EXPECT_EQ(outcome.selection, GetParam().selection);
    EXPECT_EQ(typeAhead.prefix(), utf8(GetParam().prefix));
}

constexpr int bs = TypeAhead::backspace;
// Given as code points because a key arrives as one int, while these letters take two bytes in
// UTF-8.
constexpr int capitalL = 0x141; // Ł
constexpr int smallO = 0xF3;    // ó

// The pause is measured from the previous key, not from the first: A, l, b at 0, 999 and 1998 ms
// still build "Alb", while a gap of exactly 1000 ms starts afresh. A match in the typed case wins
// over an earlier one in another case, so "a" gives 5 and not 0, and "b" falls back to Beta. A
// prefix that fits nothing is still kept, which is why "Ax" needs the backspace before "Alb" can
// be reached.
INSTANTIATE_TEST_SUITE_P(
    ListRow, TypeAheadKeys,
    ::testing::Values(
        TypeAheadCase{
            "one letter selects the first entry starting with it", {{0, 'A'}}, true, 0, "A"},
        TypeAheadCase{"two letters within a second select the first entry starting with both",
                      {{0, 'A'}, {999, 'l'}, {999, 'b'}},
                      true,
                      1,
                      "Alb"},
        TypeAheadCase{
            "a pause of a second starts a new prefix", {{0, 'A'}, {1000, 'B'}}, true, 2, "B"},
        TypeAheadCase{"a pause before a letter that fits only the old prefix",
                      {{0, 'A'}, {1500, 'l'}},
                      true,
                      -1,
                      "l"},
        TypeAheadCase{"the letters as typed first", {{0, 'a'}}, true, 5, "a"},
        TypeAheadCase{"then whatever their case", {{0, 'b'}}, true, 2, "b"},
        TypeAheadCase{"a Polish letter in the other case", {{0, 0x142}, {100, 'O'}}, true, 4, "łO"},
        TypeAheadCase{"backspace shortens the prefix and changes no selection",
                      {{0, 'A'}, {10, 'l'}, {10, 'b'}, {10, bs}},
                      true,
                      -1,
                      "Al"},
        TypeAheadCase{"after backspace typing goes on from the shorter prefix",
                      {{0, 'A'}, {10, 'x'}, {10, bs}, {10, 'l'}, {10, 'b'}},
                      true,
                      1,
                      "Alb"},
        TypeAheadCase{"backspace on an empty prefix goes to the control", {{0, bs}}, false, -1, ""},
        TypeAheadCase{
            "backspace after a pause goes to the control", {{0, 'A'}, {1000, bs}}, false, -1, ""},
        TypeAheadCase{"Polish letters take part", {{0, capitalL}, {100, smallO}}, true, 3, "Łó"},
        TypeAheadCase{
            "Polish letters tell entries apart", {{0, capitalL}, {100, 'o'}}, true, 4, "Ło"},
        TypeAheadCase{"no entry starts with the prefix", {{0, 'A'}, {10, 'x'}}, true, -1, "Ax"},
        TypeAheadCase{
            "a key without a character goes to the control", {{0, 'A'}, {10, 0}}, false, -1, "A"},
        TypeAheadCase{
            "control keys go to the control", {{0, 'A'}, {10, 13}, {10, 27}}, false, -1, "A"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ListChoice, LabelsByIndexOrTheValuesThemselvesAndTheLastLabelOfARepeatedValue) {
    ListChoice choice;
    wxArrayString values;
    // The repeated "1" gets two labels, "jeden" and "raz", so the lookup has to settle on one of
    // them.
    for (const char* value : {"1", "2", "1"})
        values.push_back(value);
    wxArrayString shown;
    for (const char* label : {"jeden", "dwa", "raz"})
        shown.push_back(label);
    choice.fill(values, shown, [](const wxString& label) { return label.Upper(); });
    ASSERT_EQ(choice.entries().size(), 3u);
    EXPECT_EQ(wxJoin(choice.labels(), ';'), "JEDEN;DWA;RAZ");
    EXPECT_EQ(choice.entries()[2].value, "1");
    // The value's label is its last one: the entry showing it is the third.
    EXPECT_EQ(choice.entryFor("1"), 2);
    EXPECT_EQ(choice.entryFor("2"), 1);

    // The second fill replaces the first. With no labels the values serve as labels, so both
    // entries of "1" look the same and the lookup stops at the first, 0 instead of 2.
    choice.fill(values, wxArrayString(), {});
    EXPECT_EQ(wxJoin(choice.labels(), ';'), "1;2;1");
    EXPECT_EQ(choice.entryFor("1"), 0);
    // This has to come before the lookup of "3", which itself makes the value known.
    EXPECT_FALSE(choice.knows("3"));
    EXPECT_EQ(choice.entryFor("3"), -1);
    EXPECT_TRUE(choice.knows("3")) << "an unknown value enters the map with an empty label";
}

} // namespace
