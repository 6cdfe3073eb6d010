// The small class-library layer under the connection: dates, string lists, owned components.

#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::kestrel;

namespace {

// Checks the date value, the string list, text comparison without letter case, component
// ownership, the data source's change signal and the Variant a decimal field gives, with no
// connection to a server. Tests with a table of cases run it through one loop, and SCOPED_TRACE
// names the case that failed. Ownership is watched through a journal that outlives the components
// and gets a component's name from its destructor, so the order of deletion can be compared as
// well. The decimal test puts rows made in memory into a data set and walks them in step with its
// table.
TEST(TDateTimeValue, SerialNumbersOfKnownDays) {
    struct Case {
        int year, month, day;
        double serial;
    };
    // Day 0 is 1899-12-30, and earlier days have negative serials. From 2000-01-01 (36526), 24
    // years of 365 days and 6 leap days give 45292 for 2024-01-01, and 59 days more give 45351 for
    // 2024-02-29.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1899, 12, 29, -1},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1970, 1, 1, 25569},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        const TDateTime d = TDateTime::fromDate(c.year, c.month, c.day);
        ASSERT_TRUE(d.isValid());
        EXPECT_EQ(d.serial(), c.serial);
        int y = 0, m = 0, dd = 0;
        d.decodeDate(y, m, dd);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(dd, c.day);
    }
}

// Made while the program's statics start, before main.
const TDateTime madeAtStart = TDateTime::fromDate(2024, 2, 29);

// The constant is made among the statics, so fromDate may not lean on a static of another source
// file: the language does not fix the order in which those start.
TEST(TDateTimeValue, DatesMadeBeforeMainAreRight) {
    EXPECT_EQ(madeAtStart.serial(), 45351);
}

TEST(TDateTimeValue, PartsThatNameNoDayOrTimeGiveNoValue) {
    EXPECT_FALSE(TDateTime().isValid());
    EXPECT_FALSE(TDateTime::fromDate(2023, 2, 29).isValid());
    EXPECT_FALSE(TDateTime::fromDate(2024, 13, 1).isValid());
    EXPECT_FALSE(TDateTime::fromDate(2024, 4, 31).isValid());
    EXPECT_FALSE(TDateTime::fromDate(0, 1, 1).isValid());
    EXPECT_FALSE(TDateTime::fromTime(24, 0, 0).isValid());
    EXPECT_FALSE(TDateTime::fromTime(12, 60, 0).isValid());
    // A day that does not exist spoils the whole value, even when the time beside it is a good
    // one.
    EXPECT_FALSE(TDateTime::fromDateAndTime(2023, 2, 29, 12, 0, 0).isValid());
    // 2000 is a leap year because 400 divides it; 1900 is divided by 100 but not by 400, so it has
    // no 29 February.
    EXPECT_TRUE(TDateTime::fromDate(2000, 2, 29).isValid());
    EXPECT_FALSE(TDateTime::fromDate(1900, 2, 29).isValid());
    // A value that is not valid is never equal to a valid one, not even to day 0.
    EXPECT_NE(TDateTime(), TDateTime::fromDate(1899, 12, 30));
    EXPECT_EQ(TDateTime(), TDateTime());
}

// Serials name days from 0001-01-01 (-693593) to 9999-12-31 (2958465, up to 23:59:59.999); a
// time of day that rounds to the next millisecond belongs to the day it rounds into.
TEST(TDateTimeValue, SerialsOutsideTheFirstAndTheLastDayAreNoDates) {
    // A millisecond as a part of a day. Doubles near 2958465 lie about 0.04 ms apart, fine enough
    // to keep 86399999 ms and 86399999.6 ms of the last day distinct.
    constexpr double ms = 1.0 / 86400000;
    struct Case {
        const char* what;
        double serial;
        int year, month, day; // year 0: not valid
    };
    // The time counts forward from the start of its day below day 0 too: -693592.5 is noon of day
    // -693593, not of day -693592. At the other end 86399999.6 ms rounds to 86400000, which is
    // already day 2958466 and so no date.
    const Case cases[] = {
        {"first day", -693593.0, 1, 1, 1},
        {"noon of the first day", -693592.5, 1, 1, 1},
        {"a millisecond before the first day", -693593.0 - ms, 0, 0, 0},
        {"the day before the first", -693594.0, 0, 0, 0},
        {"last day", 2958465.0, 9999, 12, 31},
        {"last millisecond of the last day", 2958465.0 + 86399999 * ms, 9999, 12, 31},
        {"rounds into the day after the last", 2958465.0 + 86399999.6 * ms, 0, 0, 0},
        {"the day after the last", 2958466.0, 0, 0, 0},
        {"day 0", 0.0, 1899, 12, 30},
        {"1e20", 1e20, 0, 0, 0},
        {"-1e20", -1e20, 0, 0, 0},
        {"largest double", DBL_MAX, 0, 0, 0},
        {"lowest double", -DBL_MAX, 0, 0, 0},
        {"not a number", NAN, 0, 0, 0},
        {"infinity", INFINITY, 0, 0, 0},
        {"minus infinity", -INFINITY, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime value(c.serial);
        EXPECT_EQ(value.isValid(), c.year != 0);
        // The parts start at 0, so for a refused serial the comparison holds whether decodeDate
        // writes zeros or leaves them alone.
        int year = 0, month = 0, day = 0;
        value.decodeDate(year, month, day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        if (c.year == 0) {
            // A refused serial such as 1e20 reads back as 0.0, which is also the serial of
            // 1899-12-30. The number alone cannot tell the two apart; isValid can.
            EXPECT_EQ(value.serial(), 0.0);
            EXPECT_EQ(value, TDateTime());
        }
    }
}

TEST(TDateTimeValue, TimeOfDayRoundTripsToTheMillisecond) {
    struct Case {
        int h, m, s, ms;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {9, 4, 3, 7}, {12, 0, 0, 0}, {23, 59, 59, 999}, {17, 30, 1, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s) +
                     "." + std::to_string(c.ms));
        const TDateTime t = TDateTime::fromDateAndTime(2024, 3, 5, c.h, c.m, c.s, c.ms);
        ASSERT_TRUE(t.isValid());
        // The time parts start at -1 because 0 is a right answer for midnight: a decodeTime that
        // wrote nothing would otherwise pass the first case.
        int h = -1, m = -1, s = -1, ms = -1, y = 0, mo = 0, d = 0;
        t.decodeTime(h, m, s, ms);
        t.decodeDate(y, mo, d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(y, 2024);
        EXPECT_EQ(mo, 3);
        EXPECT_EQ(d, 5);
        EXPECT_EQ(t.datePart(), TDateTime::fromDate(2024, 3, 5));
        // The time is left over from a serial of 45356 and a fraction, where doubles are much
        // coarser than near 0. It must still equal the time fromTime makes directly.
        EXPECT_EQ(t.timePart(), TDateTime::fromTime(c.h, c.m, c.s, c.ms));
    }
    EXPECT_EQ(TDateTime::fromTime(12, 0, 0).serial(), 0.5);
}

TEST(TStringListLines, NameValueLines) {
    TStringList params;
    params.SetValue("DSN", "TAVELON");
    params.Add("Database=tvt_1");
    EXPECT_EQ(params.Values("dsn"), "TAVELON");
    // The name is found without regard to letter case and its line is replaced where it stands,
    // taking the new spelling of the name. Setting an empty value further down removes the line
    // altogether.
    params.SetValue("Dsn", "INNY");
    EXPECT_EQ(params.Text(), "Dsn=INNY\nDatabase=tvt_1\n");
    EXPECT_EQ(params.Names(1), "Database");
    EXPECT_EQ(params.ValueFromIndex(1), "tvt_1");
    EXPECT_EQ(params.Values("Missing"), "");
    params.SetValue("DSN", "");
    EXPECT_EQ(params.Text(), "Database=tvt_1\n");
    // The first "=" ends the name; the rest is the value.
    params.Add("Opt=a=b");
    EXPECT_EQ(params.Values("Opt"), "a=b");
}

TEST(TStringListLines, IndexOfIgnoresLetterCaseOfPolishLetters) {
    TStringList list;
    list.Add("Zażółć");
    list.Add("ŁÓDŹ");
    EXPECT_EQ(list.IndexOf("zAŻÓŁĆ"), 0);
    EXPECT_EQ(list.IndexOf("łódź"), 1);
    // Whole lines are compared: "Lodz" has other letters than "ŁÓDŹ", not another case of them,
    // and a trailing space makes a different line.
    EXPECT_EQ(list.IndexOf("Lodz"), -1);
    EXPECT_EQ(list.IndexOf("Łódź "), -1);
    list.setCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("łódź"), -1);
    EXPECT_EQ(list.IndexOf("ŁÓDŹ"), 1);
    EXPECT_TRUE(SameText("ĄĘ", "ąę"));
    EXPECT_FALSE(SameText("ĄĘ", "ąęx"));
    EXPECT_FALSE(SameText("a", ""));
}

// Every pair of single characters, ASCII and Polish, compared whole and inside longer texts:
// the same answer as comparing the locale's lower cases character by character.
TEST(SameTextCompare, AgreesWithTheLowerCaseOfEveryCharacter) {
    std::vector<std::string> characters;
    // With the 20 entries added below this gives 147 characters, so 21609 pairs. The last entry,
    // the byte FF, cannot occur in UTF-8, so malformed text is compared too.
    for (int c = 1; c < 0x80; ++c)
        characters.push_back(std::string(1, static_cast<char>(c)));
    for (const char* polish : {"ą", "Ą", "ć", "Ć", "ę", "Ę", "ł", "Ł", "ń",        "Ń",
                               "ó", "Ó", "ś", "Ś", "ź", "Ź", "ż", "Ż", "\xC3\x9F", "\xFF"})
        characters.push_back(polish);
    // The reference answer: both texts are read a character at a time, nextCharacter moving the
    // index on, and they are the same only if they run out together. It asks towlower afresh, so
    // it follows the locale in force at the call.
    const auto expected = [](const std::string& a, const std::string& b) {
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const char32_t x = nextCharacter(a, i);
            const char32_t y = nextCharacter(b, j);
            if (std::towlower(static_cast<wint_t>(x)) != std::towlower(static_cast<wint_t>(y)))
                return false;
        }
        return i == a.size() && j == b.size();
    };
    const auto check = [&](const char* where) {
        for (const std::string& a : characters) {
            for (const std::string& b : characters) {
                ASSERT_EQ(SameText(a, b), expected(a, b)) << where << ": " << a << " " << b;
                // The text around the pair differs in letter case alone, so the answer still rests
                // on a and b, now away from the start and the end of the text.
                ASSERT_EQ(SameText("Id " + a + "x", "ID " + b + "X"), expected(a, b))
                    << where << ": " << a << " " << b;
            }
        }
    };
    check("the test's locale");
    {
        tavelon::test::PolishLocale polish;
        ASSERT_TRUE(polish.active()) << "the pl_PL.UTF-8 locale is missing";
        // Run again after the change of locale, so that lower cases SameText had kept from the
        // first run would show wherever the two locales differ.
        check("pl_PL.UTF-8");
    }
    EXPECT_TRUE(SameText("ID Przedmiotu", "id przedmiotu"));
    EXPECT_FALSE(SameText("ID Przedmiotu", "ID Przedmiotu "));
    // These two differ by the one bit 0x20 (5B and 7B), just as "A" and "a" do; a comparison that
    // merely ignored that bit would call them the same.
    EXPECT_FALSE(SameText("[", "{"));
}

// Writes its name into the journal when it is destroyed. The journal is held by reference and has
// to outlive the component, so the tests declare it before the owners.
class Tracked : public TComponent {
public:
    Tracked(TComponent* owner, std::vector<std::string>& journal, std::string name)
        : TComponent(owner)
        , journal_(journal)
        , name_(std::move(name)) {}
    ~Tracked() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

TEST(TComponentOwnership, OwnerDeletesWhatItStillOwns) {
    std::vector<std::string> journal;
    {
        TComponent owner;
        // No pointer needs keeping: given an owner, the constructor puts the component on the
        // owner's list, and the owner deletes it.
        new Tracked(&owner, journal, "first");
        auto* second = new Tracked(&owner, journal, "second");
        new Tracked(&owner, journal, "third");
        EXPECT_EQ(owner.ComponentCount(), 3);
        delete second; // leaves the owner's list
        EXPECT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(journal, std::vector<std::string>{"second"});
    }
    // What is left at the end goes newest first, so "third" comes before "first". "second" stands
    // there once, since its own destruction took it off the list.
    EXPECT_EQ(journal, (std::vector<std::string>{"second", "third", "first"}));
}

TEST(TComponentOwnership, AComponentHandedOverIsDeletedByItsNewOwner) {
    std::vector<std::string> journal;
    {
        TComponent second;
        {
            TComponent first;
            auto* moved = new Tracked(&first, journal, "moved");
            new Tracked(&first, journal, "stays");
            // Handing over also takes the component off the first owner's list. If it stayed on
            // both, the end of the inner block would delete it and the second owner would delete
            // it again.
            second.InsertComponent(moved);
            EXPECT_EQ(first.ComponentCount(), 1);
            EXPECT_EQ(second.ComponentCount(), 1);
            EXPECT_EQ(moved->Owner(), &second);
            second.InsertComponent(moved); // once only
            EXPECT_EQ(second.ComponentCount(), 1);
        }
        EXPECT_EQ(journal, std::vector<std::string>{"stays"});
        auto* unowned = new Tracked(nullptr, journal, "unowned");
        second.InsertComponent(unowned);
        EXPECT_EQ(second.ComponentCount(), 2);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"stays", "unowned", "moved"}));
}

struct FollowerCount {
    int changes = 0;
    void changed() { ++changes; }
};

TEST(TDataSourceFollowers, HearOfAnotherDataSetOnly) {
    TDataSource source;
    TDataSet first;
    TDataSet second;
    FollowerCount grid;
    source.OnDataSetChange.connect(&grid, &FollowerCount::changed);
    source.setDataSet(&first);
    source.setDataSet(&first);
    // Setting the same data set again sends no signal. The second set and then nullptr are both
    // changes, which brings the count to 3.
    EXPECT_EQ(grid.changes, 1);
    source.setDataSet(&second);
    source.setDataSet(nullptr);
    EXPECT_EQ(grid.changes, 3);
    EXPECT_EQ(source.DataSet(), nullptr);
}

// A data set over rows made in memory.
class RowsDataSet : public TDataSet {
public:
    explicit RowsDataSet(tavelon::odbc::ResultSet rows) { setResult(std::move(rows)); }
};

// An exact decimal as a Variant: an amount of up to two places as currency, more places as a
// double, each the double nearest to the text; text that is no number refused.
TEST(TFieldVariant, DecimalsAreAmountsOrDoublesNearestToTheirText) {
    namespace odbc = tavelon::odbc;
    struct Case {
        const char* text;
        TVarType kind; // varEmpty: refused
        double value;
    };
    // The number of decimal places picks the kind: "0.07" has two and is currency, "2.675" has
    // three and is a double. Near 12345678901234567.89 doubles step by 2, so the value expected
    // there is 12345678901234568.
    const std::vector<Case> cases = {
        {"1234.50", varCurrency, 1234.5},
        {"-0.01", varCurrency, -0.01},
        {"0.07", varCurrency, 0.07},
        {"9999999999999.99", varCurrency, 9999999999999.99},
        {"12345678901234567.89", varCurrency, 12345678901234567.89},
        {"150000", varCurrency, 150000},
        {"2.675", varDouble, 2.675},
        {"0.00000000000000000001", varDouble, 1e-20},
        // Not the server's form: read the careful way.
        {"1,5", varCurrency, 1.5},
        {" 12.5", varCurrency, 12.5},
        {"NaN", varEmpty, 0},
        {"12a", varEmpty, 0},
    };
    odbc::ResultColumn column;
    column.name = "kwota";
    column.cellType = odbc::CellType::Decimal;
    std::vector<std::vector<odbc::CellView>> rows;
    for (const Case& c : cases) {
        odbc::CellView cell;
        cell.type = odbc::CellType::Decimal;
        cell.text = c.text;
        rows.push_back({cell});
    }
    RowsDataSet data(odbc::ResultSet::fromRows({column}, rows));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.kind == varEmpty) {
            // The text is refused when the field is read, not when the set is made, so the bad
            // rows can sit among the good ones.
            EXPECT_THROW(data.Fields(0).AsVariant(), EConvertError);
        } else {
            const Variant value = data.Fields(0).AsVariant();
            EXPECT_EQ(value.VarType(), c.kind);
            EXPECT_EQ(value.asDouble(), c.value);
        }
        // Moves on after a refused row too; otherwise the rows and the table would fall out of
        // step.
        data.Next();
    }
}

} // namespace
