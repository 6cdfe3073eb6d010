/*
 * Checks both directions of the stocktaking exchange format, whose lines are Windows-1250 text
 * with fields set apart by a TAB, or by a comma after a location code. Half the work builds lines
 * and compares either their bytes or their refusal message; the other half feeds raw bytes to the
 * reader and compares the records, or the numbers and reasons of bad lines. One test joins the
 * halves by reading back what the result writer made. The tables of cases run in loops, and the
 * trace names the row that failed. No state passes from one test to another.
 */
#include "tavelon/test/log_capture.h"
#include "ui/stocktaking/exchange_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// The literals here are UTF-8, and FromUTF8 decodes them the same way under every locale. Expected
// Windows-1250 bytes such as \xB3 must stay plain std::string, because on their own they are not
// valid UTF-8.
wxString u(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

// Covers lines that need no mending: Polish letters turn into one byte each (Ł is \xA3, € is
// \x80), and empty fields keep their separators, so an item with only a code still has four TABs.
TEST(ExchangeLines, EachKindInWindows1250EndingInCrLf) {
    struct Case {
        const char* what;
        ExchangeLine line;
        std::string bytes;
    };
    // The literals are split after \xF3 because a hex escape swallows every hex digit that
    // follows: "\xF3d" would be read as one escape, not as ó and d. A pair's list name is absent
    // from the bytes, and the comma inside "Biuro, piętro 2" is kept because the separator is the
    // first comma.
    const Case cases[] = {
        {"item", itemLine("0123", "-", u("Łódź ąęłńóśźż €"), "A//C", "tak"),
         "0123\t-\t\xA3\xF3"
         "d\x9F \xB9\xEA\xB3\xF1\xF3\x9C\x9F\xBF \x80\tA//C\ttak\r\n"},
        {"item of empty values", itemLine("7", "", "", "", ""), "7\t\t\t\t\r\n"},
        {"section", sectionLine(u("Pokój")), "[Pok\xF3j]\r\n"},
        {"pair", pairLine(u("Pokój"), "12", u("Biuro, piętro 2")), "12,Biuro, pi\xEAtro 2\r\n"},
        {"pair of a code alone", pairLine("Pokój", "12", ""), "12,\r\n"},
        {"commission, members already split",
         tripleLine(u("hasło"), u("Komisja Ż"), u("Jan\t Ewa\tŁucja")),
         "has\xB3o\tKomisja \xAF\tJan\t Ewa\t\xA3ucja\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.line.refused()) << c.line.refusal;
        EXPECT_EQ(c.line.bytes, c.bytes);
    }
}

// Two rules meet here. A code, path, U value, password or commission name is refused if it holds a
// separator, a line end or a character outside the page. A name, mark, section name, location
// value or member list is mended instead: one space for each bad control character, "?" for each
// foreign character.
TEST(ExchangeLines, AValueThatComesBackRefusesWhatWouldShiftItAndShownTextsAreMended) {
    struct Case {
        const char* what;
        ExchangeLine line;
        std::string bytes;       // when written
        const char* refusalText; // when refused: held by the message, with the subject
    };
    // Mending works character by character, so "a\tb\r\nc" becomes "a b  c", with two spaces for
    // CR LF. Among members the TAB is the separator between them and stays, while their line ends
    // still turn into spaces. The password row shows that the message takes the commission's name
    // as its subject, although the password is the value at fault.
    const Case cases[] = {
        {"TAB in an item code", itemLine("12\t3", "S", "N", "A", ""), "",
         "Składnik \"12\t3\": wartości \"12\t3\" nie można zapisać do pliku wymiany, bo zawiera "
         "znak tabulacji."},
        {"LF in a path", itemLine("12", "S", "N", "A\nB", ""), "", "znak końca wiersza"},
        {"CR in a U value", itemLine("12", "S", "N", "A", "tak\r"), "", "znak końca wiersza"},
        {"TAB and line ends in a name and a mark", itemLine("12", "S\tT", "a\tb\r\nc", "A", ""),
         "12\tS T\ta b  c\tA\t\r\n", nullptr},
        {"a character outside the page in a name", itemLine("12", "-", u("Kot 中"), "A", ""),
         "12\t-\tKot ?\tA\t\r\n", nullptr},
        {"a character outside the page in a path", itemLine("12", "-", "N", u("A/中"), ""), "",
         "znak \"中\" spoza strony kodowej Windows-1250"},
        {"comma in a location code", pairLine(u("Pokój"), "1,2", "Biuro"), "",
         "Lokalizacja \"1,2\" listy \"Pokój\": wartości \"1,2\" nie można zapisać do pliku "
         "wymiany, bo zawiera przecinek."},
        {"a character outside the page in a location code", pairLine("Pokój", u("Ω1"), "x"), "",
         "znak \"Ω\" spoza strony kodowej Windows-1250"},
        {"a line end and TAB in a location value", pairLine("Pokój", "1", "a\r\nb\tc"),
         "1,a  b c\r\n", nullptr},
        {"a line end in a section name", sectionLine("Pok\nój"), "[Pok \xF3j]\r\n", nullptr},
        {"TAB in a commission password", tripleLine("ha\tsło", "K", "Jan"), "",
         "Komisja \"K\": wartości \"ha\tsło\""},
        {"LF in a commission name", tripleLine("h", "K\n1", "Jan"), "", "znak końca wiersza"},
        {"line ends among members", tripleLine("h", "K", "Jan\r\n\tEwa 中"),
         "h\tK\tJan  \tEwa ?\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null refusalText marks a row that must be written. In the other rows the empty bytes
        // are a placeholder, and the line itself is checked for being empty.
        if (c.refusalText) {
            EXPECT_TRUE(c.line.refused());
            EXPECT_TRUE(c.line.bytes.empty());
            // A substring is enough, so one row can spell out the whole sentence and its
            // neighbours only the reason that differs.
            EXPECT_TRUE(c.line.refusal.Contains(u(c.refusalText))) << c.line.refusal;
        } else {
            EXPECT_FALSE(c.line.refused()) << c.line.refusal;
            EXPECT_EQ(c.line.bytes, c.bytes);
        }
    }
}

// The database's texts go into the line without the toolkit's strings: the same bytes, or the
// same refusal, as the toolkit's strings give, ASCII or not.
TEST(ExchangeLines, AnItemFromUtf8TextsIsTheSameLineAsFromToolkitStrings) {
    // No expected bytes are listed, because the line built from toolkit strings is the reference.
    // The rows cover plain ASCII, DEL beside a Polish letter, mended control characters, a foreign
    // character in a name and in a path, and a control character in the code.
    const std::vector<std::vector<std::string>> cases = {
        {"0123", "-", "Przedmiot 17", "B1/P5", "tak"},
        {"7", "", "", "", ""},
        {"12", "S", "Pokój \x7F del", "A", "~!"},
        {"12", "S\tT", "a\tb\r\nc", "A", ""},
        {"12", "-", "Kot 中", "A", ""},
        {"12\t3", "S", "N", "A", ""},
        {"12", "S", "N", "A/中", ""},
        {"12", "S", "N", "A", "tak\r"},
        {"\x01", "S", "N", "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0] + "|" + c[1] + "|" + c[2] + "|" + c[3] + "|" + c[4]);
        const ExchangeLine wide = itemLine(u(c[0].c_str()), u(c[1].c_str()), u(c[2].c_str()),
                                           u(c[3].c_str()), u(c[4].c_str()));
        const ExchangeLine utf8 = itemLineUtf8(c[0], c[1], c[2], c[3], c[4]);
        EXPECT_EQ(utf8.bytes, wide.bytes);
        EXPECT_EQ(utf8.refusal, wide.refusal);
        // Empty bytes can stand for a refusal because even an item of empty values has its TABs
        // and line end.
        EXPECT_EQ(utf8.bytes.empty(), utf8.refused());
        // The usual line appended in place: the same bytes after those already there, or
        // nothing at all where a field asks for more than joining.
        std::string appended = "before\r\n";
        // The text already in the buffer shows that a field which is not plain leaves the buffer
        // as it was, with no half-joined line behind.
        const bool plain = appendPlainItemLine(appended, c[0], c[1], c[2], c[3], c[4]);
        EXPECT_EQ(appended, plain ? "before\r\n" + wide.bytes : "before\r\n");
        // Only the first two cases are printable ASCII throughout.
        EXPECT_EQ(plain, &c - cases.data() < 2);
    }
}

// Uses EXPECT because the ASSERT macros return without a value, which a function returning a
// string cannot do. A refusal therefore fails the test but lets the joining go on.
std::string joined(const std::vector<ResultRecord>& records) {
    std::string bytes;
    for (const ResultRecord& record : records) {
        const ExchangeLine line = resultLine(record);
        EXPECT_FALSE(line.refused()) << line.refusal;
        bytes += line.bytes;
    }
    return bytes;
}

// A record of printable ASCII is joined as it is; any other goes through the code page and the
// checks of a value that comes back, each way to the same bytes a file of results holds.
TEST(ResultLines, EachRecordInWindows1250OrRefusedWithItsKey) {
    struct Case {
        const char* what;
        ResultRecord record;
        std::string bytes;       // when written
        const char* refusalText; // when refused
    };
    // The third field is the key, and the refusal names the result by it. The DEL row is written
    // with its byte unchanged, although DEL lies outside printable ASCII.
    const Case cases[] = {
        {"printable ASCII",
         {"24-05-13", "Kolektor 2", "0123", "B1/P5", "tak"},
         "24-05-13\tKolektor 2\t0123\tB1/P5\ttak\r\n",
         nullptr},
        {"empty fields", {"", "", "7", "", ""}, "\t\t7\t\t\r\n", nullptr},
        {"Polish letters",
         {"", u("Łódź"), "1", u("Pokój 5"), u("nie")},
         "\t\xA3\xF3"
         "d\x9F\t1\tPok\xF3j 5\tnie\r\n",
         nullptr},
        {"DEL among ASCII", {"", "", "1", "A\x7F", ""}, "\t\t1\tA\x7F\t\r\n", nullptr},
        {"TAB in a key",
         {"", "", "12\t3", "A", ""},
         "",
         "Wynik spisu przedmiotu \"12\t3\": wartości \"12\t3\" nie można zapisać do pliku "
         "wymiany, bo zawiera znak tabulacji."},
        {"CR in a value", {"", "", "12", "A", "tak\r"}, "", "znak końca wiersza"},
        {"a character outside the page in a path",
         {"", "", "12", u("A/中"), ""},
         "",
         "znak \"中\" spoza strony kodowej Windows-1250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExchangeLine line = resultLine(c.record);
        if (c.refusalText) {
            EXPECT_TRUE(line.refused());
            EXPECT_TRUE(line.bytes.empty());
            EXPECT_TRUE(line.refusal.Contains(u(c.refusalText))) << line.refusal;
        } else {
            EXPECT_FALSE(line.refused()) << line.refusal;
            EXPECT_EQ(line.bytes, c.bytes);
        }
    }
}

TEST(ResultLines, WrittenByTheResultWriterReadBackAsTheSameRecords) {
    // The rows hold what could get lost on the way: a leading zero in a key, an empty part in
    // "A//C", a time after the date, the euro sign, and a record with nothing but a date and a
    // key.
    const std::vector<ResultRecord> records = {
        {"24-05-13", "Kolektor 2", "0123", "A/B/C", "tak"},
        {"", "", "77", "A//C", ""},
        {u("24-02-29 12:30"), u("Komisja Łódź"), u("ŻÓŁW-1"), u("Pokój 5/Piętro"), u("nie €")},
        {"00-01-01", "", "x", "", ""},
    };
    const std::string bytes = joined(records);
    // Fixes the order of fields in the bytes themselves. The comparison of records would also pass
    // if the writer and the reader swapped the same two fields. The 28 bytes are 8 + 1 + 10 + 1 +
    // 4 + 1 + 3, ending inside the path.
    EXPECT_EQ(bytes.substr(0, 28), "24-05-13\tKolektor 2\t0123\tA/B");
    const ResultLines read = readResultLines(bytes);
    EXPECT_TRUE(read.bad.empty());
    EXPECT_EQ(read.records, records);
}

TEST(ResultLines, FieldsAfterTheFifthAreIgnoredAndFourGiveAnEmptyValue) {
    // The second line stops after its path and the third has a TAB there with nothing after it;
    // both must give the same empty value.
    const ResultLines read =
        readResultLines("24-05-13\tK\t1\tA/B\ttak\tsix\tseven\r\n\t\t2\tC\r\n\t\t3\tD\t\r\n");
    EXPECT_TRUE(read.bad.empty());
    const std::vector<ResultRecord> expected = {
        {"24-05-13", "K", "1", "A/B", "tak"}, {"", "", "2", "C", ""}, {"", "", "3", "D", ""}};
    EXPECT_EQ(read.records, expected);
}

TEST(ResultLines, EveryLineEndAndNoneAtTheEndBlankLinesSkipped) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each row must give the same three records. In the row with blank lines, " \t" counts as
    // blank although its TAB would split it into two fields, so it is skipped and not reported as
    // too short.
    const Case cases[] = {
        {"LF", "\t\t1\tA\n\t\t2\tB\n\t\t3\tC\n"},
        {"CR", "\t\t1\tA\r\t\t2\tB\r\t\t3\tC\r"},
        {"CR LF", "\t\t1\tA\r\n\t\t2\tB\r\n\t\t3\tC\r\n"},
        {"none at the end", "\t\t1\tA\r\n\t\t2\tB\r\n\t\t3\tC"},
        {"mixed", "\t\t1\tA\n\t\t2\tB\r\t\t3\tC"},
        {"blank lines between and after", "\t\t1\tA\r\n\r\n\t\t2\tB\n\n \t\n\t\t3\tC\r\n\r\n"},
        {"a blank line first", "\r\n\t\t1\tA\r\n\t\t2\tB\r\n\t\t3\tC"},
    };
    const std::vector<ResultRecord> expected = {
        {"", "", "1", "A", ""}, {"", "", "2", "B", ""}, {"", "", "3", "C", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResultLines read = readResultLines(c.bytes);
        EXPECT_TRUE(read.bad.empty());
        EXPECT_EQ(read.records, expected);
    }
    // Empty input and input of line ends alone give an empty list of records.
    EXPECT_TRUE(readResultLines("").records.empty());
    EXPECT_TRUE(readResultLines("\r\n\n").records.empty());
}

TEST(ResultLines, EveryBadLineIsFoundWithItsNumberAndNothingIsHandedOut) {
    // Line numbers count every line end, blank lines included.
    const std::string bytes = "24-05-13\tK\t1\tA\r\n"     // 1 good
                              "24-05-13\tK\t2\r\n"        // 2 three fields
                              "\r\n"                      // 3 blank
                              "24-05-13\tK\t\tA\r\n"      // 4 empty key
                              "24-13-01\tK\t4\tA\r\n"     // 5 no month 13
                              "24-02-30\tK\t5\tA\n"       // 6 no 30 February
                              "2024-5-1\tK\t6\tA\r"       // 7 not yy-mm-dd
                              "24-05-1\tK\t7\tA\r\n"      // 8 shorter than eight characters
                              "\tK\x81\t8\tA\r\n"         // 9 a byte Windows-1250 leaves undefined
                              "tylko jedno pole\r\n"      // 10 one field
                              "24-05-13\tK\t9\tA\tU\r\n"; // 11 good
    const ResultLines read = readResultLines(bytes);
    struct Bad {
        int number;
        const char* reason;
    };
    const Bad expected[] = {
        {2, "za mało pól (3, potrzeba co najmniej 4)"},
        {4, "pusty kod przedmiotu"},
        {5, "data \"24-13-01\" nie ma postaci rr-mm-dd"},
        {6, "data \"24-02-30\" nie ma postaci rr-mm-dd"},
        {7, "data \"2024-5-1\" nie ma postaci rr-mm-dd"},
        {8, "data \"24-05-1\" nie ma postaci rr-mm-dd"},
        {9, "bajt 0x81 nieokreślony w stronie kodowej Windows-1250"},
        {10, "za mało pól (1, potrzeba co najmniej 4)"},
    };
    // Must be an ASSERT: the loop below runs to the size of read.bad and would index past the end
    // of expected if there were more bad lines than that.
    ASSERT_EQ(read.bad.size(), std::size(expected));
    for (std::size_t i = 0; i < read.bad.size(); ++i) {
        EXPECT_EQ(read.bad[i].number, expected[i].number);
        EXPECT_EQ(read.bad[i].reason, u(expected[i].reason));
    }

    // Created after the reading, so the records counted below come from the report alone. The
    // lines were read from a string, and the path serves just to be quoted in the messages.
    tavelon::test::LogCapture log;
    reportBadResultLines(read.bad, "/x/wyniki.txt");
    const auto records = log.records();
    ASSERT_EQ(records.size(), std::size(expected));
    EXPECT_EQ(records[0].first, wxLOG_Error);
    EXPECT_EQ(records[0].second, u("Błędny wiersz 2 pliku \"/x/wyniki.txt\": za mało pól (3, "
                                   "potrzeba co najmniej 4)."));
    EXPECT_EQ(records[7].second, u("Błędny wiersz 10 pliku \"/x/wyniki.txt\": za mało pól (1, "
                                   "potrzeba co najmniej 4)."));
}

// The reader keeps all 25 bad lines and the limit belongs to the report: 20 are described and one
// closing message counts the other 25 - 20 = 5, which makes 21 records.
TEST(ResultLines, AFileOfManyBadLinesReportsTheFirstOnesAndTheirCount) {
    std::string bytes;
    for (int i = 0; i < 25; ++i)
        bytes += "zły wiersz\n";
    const ResultLines read = readResultLines(bytes);
    ASSERT_EQ(read.bad.size(), 25u);
    tavelon::test::LogCapture log;
    reportBadResultLines(read.bad, "/x/f");
    const auto records = log.records();
    ASSERT_EQ(records.size(), 21u);
    EXPECT_TRUE(records[19].second.StartsWith(u("Błędny wiersz 20 pliku")));
    EXPECT_EQ(records[20].second, u("Pominięto opis 5 dalszych błędnych wierszy pliku \"/x/f\"."));
}

TEST(ResultLines, DatesReadFromTheFirstEightCharactersAsYearsOfThisCentury) {
    struct Case {
        const char* text;
        int year, month, day; // 0: not a date
    };
    // The rows test the calendar as well as the shape: 29 February passes for 24 and fails for 23.
    // Text after the eighth character is ignored, so a time or an "x" does no harm, but
    // "2024-05-13" fails because its first eight characters are "2024-05-". A space in place of a
    // digit is not accepted either.
    const Case cases[] = {
        {"24-05-13", 2024, 5, 13},
        {"00-01-01", 2000, 1, 1},
        {"99-12-31", 2099, 12, 31},
        {"24-02-29", 2024, 2, 29},
        {"23-02-29", 0, 0, 0},
        {"24-04-31", 0, 0, 0},
        {"24-05-13 10:22", 2024, 5, 13},
        {"24-05-13x", 2024, 5, 13},
        {"24-00-10", 0, 0, 0},
        {"24-05-00", 0, 0, 0},
        {"24/05/13", 0, 0, 0},
        {"2024-05-13", 0, 0, 0},
        {"24-5-13", 0, 0, 0},
        {" 4-05-13", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ResultDate> date = resultDate(c.text);
        if (c.year == 0) {
            EXPECT_FALSE(date);
        } else {
            // Guards the dereferences below. When it fails it leaves the whole test, so later rows
            // are not tried.
            ASSERT_TRUE(date);
            EXPECT_EQ(date->year, c.year);
            EXPECT_EQ(date->month, c.month);
            EXPECT_EQ(date->day, c.day);
        }
    }
}

} // namespace
