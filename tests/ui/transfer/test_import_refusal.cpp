// The sentences a refused import row is told in, as a Polish user reads them: one per kind of
// refusal, naming the row, the column and what is wrong; and the counts in their plural forms.
#include "tavelon/test/polish_catalogue.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_refusal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// Server answers made up for one case: the state of each column's cast, the broken key.
class StubFacts : public RefusalFacts {
public:
    // Keyed by the column's index in the row; a column with no entry is answered with an empty
    // state, which stands for a cast that succeeds.
    std::map<std::size_t, std::string> castStates;
    // Left as built, it names no columns and no table, so the sentence has to fall back to its
    // general form.
    BrokenConstraint key;
    // Both kinds of question are logged here in the order they come, so a test can check what was
    // asked as well as what was answered.
    std::vector<std::string> asked;

    // Logs the question as index=text, such as "5=zły dzień", before looking up the answer, so
    // columns whose cast succeeds show in the log too.
    std::string castState(std::size_t column, const std::string& text) override {
        asked.push_back(std::to_string(column) + "=" + text);
        const auto found = castStates.find(column);
        return found == castStates.end() ? std::string() : found->second;
    }
    // Logs the kind letter, a space and the server's text unchanged; the answer is the same key
    // whatever was asked.
    BrokenConstraint constraint(char kind, const std::string& serverText) override {
        asked.push_back(std::string(1, kind) + " " + serverText);
        return key;
    }
};

// A length of -1 stands for a column with no limit on its characters. The server type is kept as
// text because some sentences quote it word for word, such as "typu numeric(15,2)".
RefusalColumn column(const char* name, FieldType type, const char* serverType, int length = -1,
                     bool notNull = false) {
    RefusalColumn c;
    c.name = wxString::FromUTF8(name);
    c.type = type;
    c.serverType = serverType;
    c.length = length;
    c.notNull = notNull;
    return c;
}

// The order matters: the cases address these columns by index in their rows, cast states and keys.
// Inserting a column anywhere but at the end would shift them all.
const std::vector<RefusalColumn> columns = {
    column("id", ftInteger, "integer", -1, true),
    column("kod", ftString, "character(5)", 5),
    column("znak", ftString, "character varying(1)", 1),
    column("para", ftString, "character varying(2)", 2),
    column("kwota", ftCurrency, "numeric(15,2)"),
    column("data", ftDate, "date"),
    column("chwila", ftNone, "timestamp without time zone"),
    column("tak", ftNone, "boolean"),
    column("towar", ftInteger, "integer"),
};

// An optional without a value is how a row carries NULL, as distinct from an empty text.
std::optional<std::string> none;

TEST(ImportRefusal, EachKindOfRefusalNamesRowColumnAndWhatIsWrong) {
    // The expected sentences are Polish, so the catalogue is set up before any sentence is built,
    // and the test stops here if it did not load.
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // One refusal: the state the server gave for the row, the row itself, what the stub will
    // answer about casts and the key, and the whole sentence expected.
    struct Case {
        const char* state;
        RefusedRow values;
        std::map<std::size_t, std::string> castStates;
        BrokenConstraint key;
        const char* sentence;
    };
    // Each value fits its column, so a case that uses this row unchanged and gives the stub no
    // answers leaves nothing to blame, and the sentence names the row alone.
    const RefusedRow good = {"7", "abc", "a", "ab", "12.50", "2024-03-01", "2024-03-01 10:00:00",
                             "t", "3"};
    // Copies the good row and replaces one cell, so that the changed column is the only one that
    // can be at fault.
    const auto with = [&good](std::size_t c, std::optional<std::string> value) {
        RefusedRow row = good;
        row[c] = std::move(value);
        return row;
    };
    // Most states come twice: once with a column to blame and once without, where the general
    // sentence must appear. A key of one column, {0}, takes the singular wording and {0, 1} the
    // plural, with names and values listed in key order. The last state is of none of the kinds
    // above it and gets the plainest sentence.
    const Case cases[] = {
        // Too long: the limit in its plural form.
        {"22001",
         with(1, "abcdef"),
         {},
         {},
         "Wiersz 12, kolumna \"kod\": tekst jest dłuższy niż 5 znaków."},
        {"22001",
         with(2, "żó"),
         {},
         {},
         "Wiersz 12, kolumna \"znak\": tekst jest dłuższy niż 1 znak."},
        {"22001",
         with(3, "żół"),
         {},
         {},
         "Wiersz 12, kolumna \"para\": tekst jest dłuższy niż 2 znaki."},
        // Characters count, not bytes: "żó" fits two.
        {"22001", with(3, "żó"), {}, {}, "Wiersz 12: tekst jest dłuższy, niż mieści jego kolumna."},
        {"23502",
         with(0, none),
         {},
         {},
         "Wiersz 12, kolumna \"id\": kolumna wymaga wartości, a plik jej nie podaje (NULL)."},
        {"23505",
         good,
         {},
         {{0}, ""},
         "Wiersz 12, kolumna \"id\": wartość \"7\" jest już w tabeli lub wcześniej w pliku, a "
         "klucz dopuszcza ją tylko raz."},
        {"23505",
         good,
         {},
         {{0, 1}, ""},
         "Wiersz 12, kolumny \"id\", \"kod\": wartości \"7\", \"abc\" są już w tabeli lub "
         "wcześniej w pliku, a klucz dopuszcza je tylko raz."},
        {"23505",
         good,
         {},
         {},
         "Wiersz 12: wiersz powtarza klucz, który jest już w tabeli lub wcześniej w pliku."},
        {"22P02",
         with(7, "może"),
         {{7, "22P02"}},
         {},
         "Wiersz 12, kolumna \"tak\": \"może\" nie jest wartością typu boolean."},
        {"22P02",
         with(4, "12a"),
         {{4, "22P02"}},
         {},
         "Wiersz 12, kolumna \"kwota\": \"12a\" nie jest liczbą."},
        {"22007",
         with(5, "wczoraj"),
         {{5, "22007"}},
         {},
         "Wiersz 12, kolumna \"data\": \"wczoraj\" nie jest datą."},
        {"22008",
         with(6, "2024-02-30 10:00"),
         {{6, "22008"}},
         {},
         "Wiersz 12, kolumna \"chwila\": \"2024-02-30 10:00\" nie jest datą z godziną."},
        {"22P02", good, {}, {}, "Wiersz 12: wartość nie pasuje do typu swojej kolumny."},
        {"22003",
         with(4, "1e20"),
         {{4, "22003"}},
         {},
         "Wiersz 12, kolumna \"kwota\": liczba 1e20 jest poza zakresem typu numeric(15,2)."},
        {"22003", good, {}, {}, "Wiersz 12: liczba jest poza zakresem typu swojej kolumny."},
        {"23503",
         with(8, "9"),
         {},
         {{8}, "towary"},
         "Wiersz 12, kolumna \"towar\": wartość \"9\" odwołuje się do wiersza, którego nie ma w "
         "tabeli \"towary\"."},
        {"23503",
         good,
         {},
         {},
         "Wiersz 12: wiersz odwołuje się do wiersza, którego nie ma w innej tabeli."},
        {"40001", good, {}, {}, "Wiersz 12: baza danych odrzuciła wiersz."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // A fresh stub for each case keeps the answers of one from reaching the next.
        StubFacts facts;
        facts.castStates = c.castStates;
        facts.key = c.key;
        // The sentence is compared whole, so the constraint name in the server's text must not
        // leak into it.
        EXPECT_EQ(refusalSentence(12, columns, c.values, c.state, "ERROR: \"k_pkey\"", facts)
                      .utf8_string(),
                  c.sentence);
    }
}

// A sentence that quotes a value never quotes a password column's: a key that holds one, a
// value not of its column's type, a value the import cannot read.
TEST(ImportRefusal, APasswordColumnsValueIsNeverQuoted) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // Nothing that column() sets marks a password except the column's name. The type is integer so
    // that the same text can also fail as a value not of its type.
    const std::vector<RefusalColumn> committees = {
        column("Nazwa", ftString, "character varying(40)", 40, true),
        column("Haslo", ftInteger, "integer"),
    };
    const RefusedRow row = {"K1", "TajneHaslo77"};
    StubFacts key;
    // The key spans both columns, so a single sentence has to quote one value and mask the other.
    key.key = {{0, 1}, ""};
    StubFacts cast;
    cast.castStates = {{1, "22P02"}};
    const std::string sentences[] = {
        refusalSentence(3, committees, row, "23505", "ERROR", key).utf8_string(),
        refusalSentence(3, committees, row, "22P02", "ERROR", cast).utf8_string(),
        unreadableValueSentence(3, committees[1], "TajneHaslo77").utf8_string(),
    };
    for (const std::string& sentence : sentences) {
        SCOPED_TRACE(sentence);
        EXPECT_EQ(sentence.find("TajneHaslo77"), std::string::npos);
        EXPECT_NE(sentence.find("\"***\""), std::string::npos);
        EXPECT_NE(sentence.find("Wiersz 3"), std::string::npos);
    }
    // Masking goes by column: the name beside the password in the same key is still quoted.
    EXPECT_NE(sentences[0].find("\"K1\""), std::string::npos);
}

TEST(ImportRefusal, OnlyTheServerIsAskedWhatOnlyItKnows) {
    StubFacts facts;
    // Only column 5 is refused. The "x" in column 4 is no number, yet the stub gives no state for
    // it, so the search goes on: the server's answer decides, not a look at the text.
    facts.castStates = {{5, "22007"}};
    RefusedRow values = {"1", none, "a", "ab", "x", "zły dzień", none, none, none};
    refusalSentence(3, columns, values, "22007", "", facts);
    // Every value up to the column that fails is tried, a null never.
    EXPECT_EQ(facts.asked, (std::vector<std::string>{"0=1", "2=a", "3=ab", "4=x", "5=zły dzień"}));

    StubFacts key;
    refusalSentence(3, columns, values, "23505", "ERROR: \"k_pkey\"", key);
    // A repeated key costs one question, of kind u with the server's text passed on whole, and no
    // cast is tried.
    EXPECT_EQ(key.asked, (std::vector<std::string>{"u ERROR: \"k_pkey\""}));
    // Too long and missing values are seen in the row itself.
    StubFacts own;
    // No text here exceeds its limit and the one required column has a value, so neither state
    // finds a column to blame; even then the server is not asked.
    refusalSentence(3, columns, values, "22001", "", own);
    refusalSentence(3, columns, values, "23502", "", own);
    EXPECT_TRUE(own.asked.empty());
}

TEST(ImportRefusal, AValueTheImportCannotReadIsToldTheSameWay) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    EXPECT_EQ(unreadableValueSentence(4, columns[0], "1,5x").utf8_string(),
              "Wiersz 4, kolumna \"id\": \"1,5x\" nie jest liczbą.");
    // The server type is empty here, so the word for a time can come only from the field type.
    EXPECT_EQ(unreadableValueSentence(4, column("czas", ftTime, ""), "25:00").utf8_string(),
              "Wiersz 4, kolumna \"czas\": \"25:00\" nie jest godziną.");
    // A long value is cut in the sentence.
    const std::string longText(100, 'x');
    // Of the 100 characters the first 60 are kept and an ellipsis marks the cut.
    EXPECT_EQ(unreadableValueSentence(4, columns[5], longText).utf8_string(),
              "Wiersz 4, kolumna \"data\": \"" + std::string(60, 'x') + "…\" nie jest datą.");
    // The line break at the end of the server's text is dropped, so the message does not end in an
    // empty line.
    EXPECT_EQ(withDetails("Zdanie.", "ERROR: value too long\n").utf8_string(),
              "Zdanie.\n\nSzczegóły:\nERROR: value too long");
    // Blank details add nothing, not even their heading.
    EXPECT_EQ(withDetails("Zdanie.", " ").utf8_string(), "Zdanie.");
    // A carriage return with its line feed counts as one break: "b\r\nc" gives one separator, not
    // two.
    EXPECT_EQ(oneLine("a\nb\r\nc\rd"), "a | b | c | d");
}

// A value with a carriage return, an escape sequence, a line break or a C1 control would
// rewrite the box's sentence or forge a line of the log: each is shown by its code.
TEST(ImportRefusal, ControlCharactersOfAValueAreShownByTheirCodes) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // The bytes C2 9B are one C1 control in UTF-8 and are shown as two codes, one for each byte.
    // The two bytes of "ł" stay as they are, so the check cannot go by single high bytes. Of the
    // escape sequence only its first byte is replaced; "[2K" is ordinary text without it.
    const std::string forged = "12\r\x1b[2K2024-01-01 fałszywy\nwiersz\x7f\xc2\x9b\x01";
    const std::string shown = "12\\x0D\\x1B[2K2024-01-01 fałszywy\\x0Awiersz\\x7F\\xC2\\x9B\\x01";
    EXPECT_EQ(unreadableValueSentence(4, columns[0], forged).utf8_string(),
              "Wiersz 4, kolumna \"id\": \"" + shown + "\" nie jest liczbą.");

    StubFacts facts;
    facts.castStates = {{0, "22P02"}};
    // The cells start as NULL, which is never tried as a cast, so only the column filled in below
    // can be blamed.
    RefusedRow values(columns.size());
    values[0] = forged;
    EXPECT_EQ(refusalSentence(3, columns, values, "22P02", "", facts).utf8_string(),
              "Wiersz 3, kolumna \"id\": \"" + shown + "\" nie jest liczbą.");
    StubFacts range;
    range.castStates = {{4, "22003"}};
    // Column 0 gets a plain value again, so that the control character in column 4 is the only one
    // in the row.
    values[0] = "1";
    values[4] = "9\r9";
    // This sentence gives the number without quotation marks, so it needs its own check that the
    // value is shown by code.
    EXPECT_EQ(refusalSentence(3, columns, values, "22003", "", range).utf8_string(),
              "Wiersz 3, kolumna \"kwota\": liczba 9\\x0D9 jest poza zakresem typu numeric(15,2).");

    // The server quotes the value back: its lines stay, the rest is shown by code.
    EXPECT_EQ(withDetails("Zdanie.",
                          wxString::FromUTF8("ERROR: invalid input: \"" + forged + "\"\nDETAIL: x"))
                  .utf8_string(),
              "Zdanie.\n\nSzczegóły:\nERROR: invalid input: \"12\\x0D\\x1B[2K2024-01-01 "
              "fałszywy\nwiersz\\x7F\\xC2\\x9B\\x01\"\nDETAIL: x");
    // On a single line a break becomes the separator, while the escape and the tab are shown by
    // their codes. Inside a quoted value a line feed is shown by code instead, and in the details
    // it stays a break.
    EXPECT_EQ(oneLine(wxString::FromUTF8("a\nb\x1b[1A\tc")).utf8_string(), "a | b\\x1B[1A\\x09c");
}

TEST(ImportRefusal, CountsTakeTheirPolishPluralForms) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // One alone takes "rekord"; numbers ending in 2 to 4 take "rekordy", except those ending in 12
    // to 14; the rest take "rekordów". So 22 gives "rekordy" but 112, which ends in 12, gives
    // "rekordów", and 1004 ends in 04 and gives "rekordy".
    const std::map<long, const char*> forms = {
        {0, "rekordów"},  {1, "rekord"},   {2, "rekordy"},   {4, "rekordy"},    {5, "rekordów"},
        {12, "rekordów"}, {22, "rekordy"}, {25, "rekordów"}, {112, "rekordów"}, {1004, "rekordy"},
    };
    for (const auto& [rows, form] : forms) {
        const std::string count = std::to_string(rows) + " " + form;
        EXPECT_EQ(exportedMessage(rows).utf8_string(), "Dane wyeksportowano pomyślnie - " + count);
        EXPECT_EQ(importedMessage(rows).utf8_string(), "Dane zaimportowano pomyślnie - " + count);
    }
}

} // namespace
