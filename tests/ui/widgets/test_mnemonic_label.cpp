// The "&" of a label: what is shown, what is underlined, and which Alt key presses it.
#include "ui/widgets/mnemonic_label.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;

namespace {

struct SplitCase {
    const wchar_t* label;
    const wchar_t* before;
    const wchar_t* mnemonic;
    const wchar_t* after;
    const wchar_t* shown;
    wchar_t key;
};

const SplitCase splitCases[] = {
    {L"&OK", L"", L"O", L"K", L"OK", L'O'},
    {L"OK", L"OK", L"", L"", L"OK", 0},
    {L"", L"", L"", L"", L"", 0},
    // "&" last: nothing underlined, no key.
    {L"OK&", L"OK", L"", L"", L"OK", 0},
    {L"&", L"", L"", L"", L"", 0},
    // Only the first "&" counts; the second is an ordinary character.
    {L"A&B&C", L"A", L"B", L"&C", L"AB&C", L'B'},
    {L"E&xport / Import", L"E", L"x", L"port / Import", L"Export / Import", L'X'},
    {L"&Łącz", L"", L"Ł", L"ącz", L"Łącz", L'Ł'},
    {L"Zapi&sz", L"Zapi", L"s", L"z", L"Zapisz", L'S'},
    {L"Wy&łącz", L"Wy", L"ł", L"ącz", L"Wyłącz", L'Ł'},
};

TEST(MnemonicLabel, SplitsAtTheFirstAmpersand) {
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(testing::Message() << "label #" << (&c - splitCases));
        const MnemonicLabel split = splitMnemonic(c.label);
        EXPECT_EQ(split.before, c.before);
        EXPECT_EQ(split.mnemonic, c.mnemonic);
        EXPECT_EQ(split.after, c.after);
        EXPECT_EQ(split.shown(), c.shown);
        EXPECT_EQ(mnemonicKey(c.label), c.key);
    }
}

TEST(MnemonicLabel, APressedKeyMatchesInEitherCase) {
    EXPECT_TRUE(isMnemonicKey(L'O', L'o'));
    EXPECT_TRUE(isMnemonicKey(L'O', L'O'));
    EXPECT_TRUE(isMnemonicKey(L'Ł', L'ł'));
    EXPECT_FALSE(isMnemonicKey(L'O', L'K'));
    EXPECT_FALSE(isMnemonicKey(L'Ł', L'L'));
    // A label without a mnemonic answers to no key, not even to none.
    EXPECT_FALSE(isMnemonicKey(0, 0));
}

} // namespace
