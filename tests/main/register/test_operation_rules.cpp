// The rules every asset operation shares, without a database: the confirmation method, the
// item-state check and the section and title of a document's additional fields.

#include "Kestrel/KestrelBase/tstrings.h"
#include "main/register/document_fields.h"
#include "main/register/updaters/edit_updater.h"
#include "main/register/updaters/item_updater.h"
#include "tests/main/register/refusal_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tavelon::assets;
using Lines = std::vector<std::string>;

using namespace tavelon::test::refusal;

namespace {

// Only the exact text "Confirmation dialog" asks the question, but "No confirmation" stores "tak"
// as well, so the two answers have to be checked separately. Any other text in the table, the
// empty one included, falls through to the two-stage result: no question and "nie".
TEST(ConfirmationMethod, StoredTextDecidesTheQuestionAndTheConfirmedValue) {
    struct Case {
        const char* stored;
        bool asked;
        const char* confirmed;
    };
    const Case cases[] = {
        {"Confirmation dialog", true, "tak"},
        {"No confirmation", false, "tak"},
        {"Two-stage operations", false, "nie"},
        {"", false, "nie"},
        // Compared exactly: another letter case is the two-stage method.
        {"confirmation dialog", false, "nie"},
        {"No Confirmation", false, "nie"},
        {"Confirmation dialog ", false, "nie"},
    };
    for (const Case& c : cases) {
        // The added quotes make the empty text and the trailing space visible in a failure
        // message.
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        EXPECT_EQ(confirmationAsked(c.stored), c.asked);
        EXPECT_EQ(confirmedDataValue(c.stored), c.confirmed);
    }
}

// The caption goes on a line of its own between plain double quotes, with the question mark after
// the closing quote. Its own hyphen and Polish letters come through unchanged.
TEST(ConfirmationMethod, QuestionNamesTheCaptionInQuotes) {
    EXPECT_EQ(confirmationQuestion("Korekta - Zmień Lokalizację"),
              "Czy jesteś pewny, że chcesz wykonać operację\n\"Korekta - Zmień Lokalizację\"?");
}

// Mark and name are joined by one space, and the en dash is written only if at least one of them
// is present. With both empty the title is the bare caption, with no dash left hanging.
TEST(ItemFormTitle, NamesTheItemAfterTheCaption) {
    struct Case {
        const char* mark;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"ST-001", "Budynek biurowy", "Likwidacja \u2013 ST-001 Budynek biurowy"},
        {"ST-001", "", "Likwidacja \u2013 ST-001"},
        {"", "Budynek biurowy", "Likwidacja \u2013 Budynek biurowy"},
        {"", "", "Likwidacja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(itemFormTitle("Likwidacja", c.mark, c.name), c.title);
    }
}

using Row = std::map<std::string, std::string>;

// A row of the item as the check reads it; a column not given is null and reads as "". Every
// read is counted.
class ItemRow {
public:
    explicit ItemRow(Row values)
        : values_(std::move(values)) {}

    // The returned function holds a pointer to this row, so the row must outlive it. It notes the
    // column before looking it up, so reading a null column is counted too.
    ItemColumnReader reader() {
        return [this](const std::string& column) {
            read.push_back(column);
            auto it = values_.find(column);
            return it == values_.end() ? std::string() : it->second;
        };
    }

    // Column names in the order they were read, repeats kept. Tests compare it to see where the
    // check stopped.
    Lines read;

private:
    Row values_;
};

// Each bit is tried alone against two rows, one in the state it refuses and one in a related state
// it must let through. The trace prints the bit in decimal, so 0x080 shows as 128.
TEST(ItemState, EachBitRefusesItsStateAndPassesAnother) {
    struct Case {
        int bit;
        const char* column;
        const char* refused;
        const char* passed;
        const char* message;
    };
    // 0x004 and 0x010 each refuse one loan text, while 0x008 and 0x020 refuse everything except
    // one. That is why "użyczony k." is refused by both 0x008 and 0x010.
    const Case cases[] = {
        {0x001, "Status", "błędnie wprowadzony", "zlikwidowany", kError},
        {0x002, "Status", "zlikwidowany", "błędnie wprowadzony", kLiquidated},
        {0x004, "Uzyczenie", "użyczony od k.", "użyczony k.", kBorrowed},
        {0x008, "Uzyczenie", "użyczony k.", "użyczony od k.", kNotBorrowed},
        {0x010, "Uzyczenie", "użyczony k.", "użyczony od k.", kLent},
        {0x020, "Uzyczenie", "użyczony od k.", "użyczony k.", kNotLent},
        {0x040, "Status", "przekazany", "zwrócony właścicielowi", kHandedOver},
        {0x080, "Status", "zwrócony właścicielowi", "przekazany", kReturned},
        {0x100, "Dane Potwierdzone", "tak", "nie", kConfirmed},
        {0x200, "Dane Potwierdzone", "nie", "tak", kUnconfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        ItemRow refused(Row{{c.column, c.refused}});
        EXPECT_EQ(itemStateRefusal(c.bit, refused.reader()), c.message);
        // A single bit costs exactly one read, of its own column.
        EXPECT_EQ(refused.read, Lines{c.column});
        ItemRow passed(Row{{c.column, c.passed}});
        EXPECT_EQ(itemStateRefusal(c.bit, passed.reader()), "");
        // Texts compare exactly.
        ItemRow upper(Row{{c.column, std::string(c.refused) + " "}});
        // The changed text is the refused one with a space added. Eight bits look for one exact
        // text and now let the row pass. 0x008 and 0x020 demand one exact text, so "użyczony k. "
        // is still not "użyczony od k." and 0x008 refuses it as before.
        EXPECT_EQ(itemStateRefusal(c.bit, upper.reader()) == c.message,
                  c.bit == 0x008 || c.bit == 0x020);
    }
}

// Set bits are tried from the lowest up, each reading its column afresh, and the first refusal
// ends the check. Mask 0x2c3 is 0x200, 0x080, 0x040, 0x002 and 0x001. A liquidated item passes
// 0x001 and is refused at 0x002, hence two reads of "Status". An unconfirmed one passes four
// status bits before 0x200 refuses it.
TEST(ItemState, NullsAndMasksOfSeveralBits) {
    struct Case {
        const char* name;
        int mask;
        Row row;
        const char* message;
        // The expected reads, in order. They tell a check that stopped early from one that went on
        // after its answer was known.
        Lines read;
    };
    const Case cases[] = {
        {"mask 0 reads nothing",
         0,
         {{"Status", "zlikwidowany"}, {"Dane Potwierdzone", "nie"}},
         "",
         {}},
        {"null confirmation passes both confirmation bits",
         0x300,
         {},
         "",
         {"Dane Potwierdzone", "Dane Potwierdzone"}},
        {"null loan refused as not borrowed", 0x008, {}, kNotBorrowed, {"Uzyczenie"}},
        {"null loan refused as not lent", 0x020, {}, kNotLent, {"Uzyczenie"}},
        {"null loan passes borrowed and lent", 0x014, {}, "", {"Uzyczenie", "Uzyczenie"}},
        {"liquidated and unconfirmed: the lower bit speaks",
         0x2c3,
         {{"Status", "zlikwidowany"}, {"Dane Potwierdzone", "nie"}},
         kLiquidated,
         {"Status", "Status"}},
        {"unconfirmed alone under 0x2c3",
         0x2c3,
         {{"Status", "nie wyróżniony"}, {"Dane Potwierdzone", "nie"}},
         kUnconfirmed,
         {"Status", "Status", "Status", "Status", "Dane Potwierdzone"}},
        {"a confirmation of a confirmed item",
         0x101,
         {{"Dane Potwierdzone", "tak"}},
         kConfirmed,
         {"Status", "Dane Potwierdzone"}},
        {"a liquidated item may still be marked as error",
         0x001,
         {{"Status", "zlikwidowany"}},
         "",
         {"Status"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemRow row(c.row);
        EXPECT_EQ(itemStateRefusal(c.mask, row.reader()), c.message);
        EXPECT_EQ(row.read, c.read);
    }
}

// The section is year, type and number joined by "#", while the caption puts the type first. An
// empty type or a zero number is still written out, so the shape of the text does not change.
TEST(DocumentFieldSections, OneFormForEveryWriterAndReader) {
    EXPECT_EQ(documentSection(2024, "T", 7), "2024#T#7");
    EXPECT_EQ(documentSection(2025, "LT", 12), "2025#LT#12");
    EXPECT_EQ(documentInfoCaption(2024, "T", 7), "T(2024/7) - Dodatkowe informacje");
    EXPECT_EQ(documentInfoCaption(2024, "", 0), "(2024/0) - Dodatkowe informacje");
}

// A line break at the very end adds no caption, and "\r\n" counts as one break. A blank line in
// the middle is kept as an empty caption: "A\n\nB" gives three entries, so "B" stays third.
TEST(DocumentFieldSections, CaptionsOnePerLine) {
    struct Case {
        const char* text;
        Lines captions;
    };
    const Case cases[] = {
        {"Na podstawie\nZ dnia", {"Na podstawie", "Z dnia"}},
        {"Na podstawie\nZ dnia\nKomu\n", {"Na podstawie", "Z dnia", "Komu"}},
        {"Na podstawie\r\nZ dnia", {"Na podstawie", "Z dnia"}},
        {"", {}},
        {"A\n\nB", {"A", "", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tavelon::kestrel::TStringList list;
        splitCaptions(c.text, list);
        // Copied into a vector so that one comparison covers both the count and the texts.
        Lines got;
        for (int i = 0; i < list.Count(); ++i)
            got.push_back(list[i]);
        EXPECT_EQ(got, c.captions);
    }
}

} // namespace
