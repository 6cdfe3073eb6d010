// The message that tells what another user changed in a row while this user's form was open.

#include "platform/listed_items.h"
#include "platform/row_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::platform;

namespace {

TEST(RowChanges, EachChangeIsOneLineInTheFormUsersRead) {
    // The fourth field marks an amount: with true, 1234.50 reads 1 234,50 with a no-break space,
    // while the ISO day becomes 29.02.2024 although its flag is false. A missing old value and an
    // empty new one both read (puste). The last field is the user's own value, which stays.
    const std::vector<ColumnChange> changes = {
        {"Budynek", "B1", "B7", false, std::nullopt},
        {"Umorzenie Narast", "1234.50", "100000.00", true, std::nullopt},
        {"Data Ost Obliczen", std::nullopt, "2024-02-29", false, std::nullopt},
        {"Pomieszczenie", "P1", "", false, std::string("P2")},
    };
    const std::string text = changedMeanwhileText("Nagłówek.", changes);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(text.rfind("Nagłówek.\n\n", 0), 0u) << text;
    // The newlines on both sides make each match a whole line, so extra text after a change would
    // fail.
    for (const char* line :
         {"\nBudynek: „B1” → „B7”\n", "\nUmorzenie Narast: „1\u00a0234,50” → „100\u00a0000,00”\n",
          "\nData Ost Obliczen: „(puste)” → „29.02.2024”\n",
          "\nPomieszczenie: „P1” → „(puste)” (zostaje Twoja wartość „P2”)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_NE(text.find("naciśnij OK, aby zapisać"), std::string::npos) << text;
}

TEST(RowChanges, ALongListShowsItsFirstChangesAndCountsThemAll) {
    std::vector<ColumnChange> changes;
    for (std::size_t i = 0; i < kListedItems + 5; ++i)
        changes.push_back({"Pole " + std::to_string(i), "a", "b", false, std::nullopt});
    const std::string text = changedMeanwhileText("Nagłówek.", changes);
    // Numbering starts at 0, so this is the last change listed. The colon ends the number, keeping
    // "Pole 1" from matching "Pole 10".
    EXPECT_NE(text.find("Pole " + std::to_string(kListedItems - 1) + ":"), std::string::npos);
    EXPECT_EQ(text.find("Pole " + std::to_string(kListedItems) + ":"), std::string::npos);
    // The count covers the whole list, not just the five left out.
    EXPECT_NE(text.find("wszystkich zmienionych pól: " + std::to_string(kListedItems + 5)),
              std::string::npos)
        << text;
}

} // namespace
