// The history copy's statements, per key shape and batch form.

#include "platform/history_copy.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::platform;

namespace {

// Each key becomes a quoted name, "=" and its constant, joined by AND in the order given. The
// constants go in as they stand, so the caller must bring them as finished SQL: 'A-1' with its
// quotes, 2026 without.
TEST(HistoryCopy, RowCopyNamesEveryKeyQuoted) {
    struct Case {
        const char* name;
        std::vector<KeyConstant> keys;
        const char* expected;
    };
    const Case cases[] = {
        {"one key",
         {{"ID Przedmiotu", "'A-1'"}},
         R"(INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE "ID Przedmiotu"='A-1')"},
        {"two keys in order",
         {{"Rok", "2026"}, {"Typ", "'OT'"}},
         R"(INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE "Rok"=2026 AND "Typ"='OT')"},
        {"a quote in a name stays inside it",
         {{"a\"b", "1"}},
         R"(INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE "a""b"=1)"},
        // No key must never become a copy of the whole table.
        {"no key copies nothing",
         {},
         R"(INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE 1=0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowHistoryCopy("Historia", "Tavelon", c.keys), c.expected) << c.name;
}

TEST(HistoryCopy, KeyConditionIsTheRowCopysCondition) {
    const std::vector<KeyConstant> keys = {{"Rok", "2026"}, {"Nr", "7"}};
    EXPECT_EQ(keyCondition(keys), R"("Rok"=2026 AND "Nr"=7)");
    // No keys give an empty text here, not the row copy's 1=0, so whoever puts this after a WHERE
    // has to deal with the empty case.
    EXPECT_EQ(keyCondition({}), "");
}

// The set form binds one array for a single key, but compares two keys as a pair: separate tests
// per column would also match the year of one key with the type of another. The row form numbers
// its placeholders in key order, {0} then {1}.
TEST(HistoryCopy, BatchFormsPerKeyShape) {
    struct Case {
        std::vector<std::string> keys;
        KeyBatchForm form;
        const char* expected;
    };
    const Case cases[] = {
        {{"ID Przedmiotu"},
         KeyBatchForm::SetBased,
         R"(INSERT INTO "H" SELECT * FROM "A""x" WHERE "ID Przedmiotu" = ANY({0}))"},
        {{"ID Przedmiotu"},
         KeyBatchForm::PerRow,
         R"(INSERT INTO "H" SELECT * FROM "A""x" WHERE "ID Przedmiotu" = {0})"},
        {{"Rok", "Typ"},
         KeyBatchForm::SetBased,
         R"(INSERT INTO "H" SELECT * FROM "A""x" WHERE ("Rok","Typ") IN (SELECT * FROM {rows}))"},
        {{"Rok", "Typ"},
         KeyBatchForm::PerRow,
         R"(INSERT INTO "H" SELECT * FROM "A""x" WHERE "Rok" = {0} AND "Typ" = {1})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batchHistoryCopy("H", "A\"x", c.keys, c.form), c.expected)
            << c.keys.size() << " keys, form " << static_cast<int>(c.form);
}

// Where the row copy turns no keys into a condition that is never true, the batch copy throws, in
// either form.
TEST(HistoryCopy, BatchWithoutKeyIsRefused) {
    for (KeyBatchForm form : {KeyBatchForm::SetBased, KeyBatchForm::PerRow})
        EXPECT_THROW(batchHistoryCopy("H", "A", {}, form), std::invalid_argument);
}

} // namespace
