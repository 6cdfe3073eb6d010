// The delimited text of export and import without a database: how values are escaped into the
// file's code page and read back, how lines and fields are found, and how a field becomes a
// value of its column.
#include "platform/utf8_text.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/text/code_pages.h"
#include "ui/text/export_escape.h"
#include "ui/transfer/delimited_file.h"
#include "ui/transfer/query_exporters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace tavelon::ui;
namespace odbc = tavelon::odbc;

namespace {

// The table is built on the first call and lives until the program ends. The options below keep
// only a pointer to it, so it has to outlive every EscapeOptions made here.
const tavelon::platform::CodePageTable& cp1250() {
    static const tavelon::platform::CodePageTable table(kDelimitedFileCodePage);
    return table;
}

// Leaves guardFormula at its default, so this is the plain escape of a value; the tests of the
// formula guard build their own options.
std::string inFile(const std::string& utf8, char delimiter) {
    EscapeOptions options;
    options.delimiter = delimiter;
    options.codePage = &cp1250();
    return escape_string(utf8, options);
}

// What the import makes of a field written by the export.
std::string readBack(const std::string& field) {
    // The order matters. Escapes are pure ASCII and pass through the code-page conversion
    // unchanged, while unescaping first could produce characters such as U+0416 that the code page
    // has no byte for.
    return unescape_string(codePageToUtf8(field, cp1250()));
}

TEST(DelimitedEscape, EveryValueComesBackAndTheFileHoldsTheCodePagesBytes) {
    struct Case {
        const char* value;
        char delimiter;
        const char* file;
    };
    // Of comma and semicolon, only the one in use as delimiter is escaped: "1,5;2" becomes
    // 1\x2c5;2 with a comma and 1,5\x3b2 with a semicolon. A tab has its named escape \t whatever
    // the delimiter is.
    const Case cases[] = {
        {"\xc5\x81\xc3\xb3\x64\xc5\xba", '\t', "\xa3\xf3\x64\x9f"}, // Łódź in Windows-1250
        {"\xd0\x96", '\t', "\\u0416"},                              // Ж is not in the code page
        {"\xf0\x9f\x98\x80", '\t', "\\U0001f600"},                  // beyond U+FFFF
        {"a\tb\\c\nd\re", '\t', "a\\tb\\\\c\\nd\\re"},
        {"\x01", '\t', "\\x01"},
        {"1,5;2", ',', "1\\x2c5;2"},
        {"1,5;2", ';', "1,5\\x3b2"},
        {"1,5;2", '\t', "1,5;2"},
        {"\\u0416", '\t', "\\\\u0416"}, // a backslash of the text is never an escape
        {"", '\t', ""},
    };
    for (const Case& c : cases) {
        const std::string written = inFile(c.value, c.delimiter);
        EXPECT_EQ(written, c.file) << c.value;
        EXPECT_EQ(readBack(written), c.value) << c.file;
        // The import splits a line at its delimiters before it unescapes the fields, so a single
        // raw delimiter left in a value would shift all the fields after it.
        EXPECT_EQ(written.find(c.delimiter), std::string::npos) << c.value;
    }
}

TEST(DelimitedEscape, ATextThatWouldStartAFormulaStaysText) {
    struct Case {
        const char* value;
        const char* file;
    };
    // Only the first byte is guarded. Written as \x3d, a leading "=" makes the cell start with a
    // backslash, which begins no formula, and the ordinary unescape brings it back. That is why
    // "a=b" and " =x" stay as they are, and why "\=" needs just its backslash doubled. A leading
    // tab becomes \x09 here instead of \t, while a leading line feed keeps its named form \n.
    const Case cases[] = {
        {"=1+1", "\\x3d1+1"},
        {"+x", "\\x2bx"},
        {"-x", "\\x2dx"},
        {"@x", "\\x40x"},
        {"-5", "\\x2d5"},
        {"=", "\\x3d"},
        {"a=b", "a=b"},
        {" =x", " =x"},
        // A spreadsheet drops a leading tab or carriage return before it reads a formula.
        {"\t=x", "\\x09=x"},
        {"\r=x", "\\x0d=x"},
        {"\n=x", "\\n=x"},
        // A CSV reader takes a leading quote for a quoted field: the rest of the line, or a
        // formula between the quotes.
        {"\"ABC\" Sp. z o.o.", "\\x22ABC\" Sp. z o.o."},
        {"\"=1+1\"", "\\x22=1+1\""},
        {"\"", "\\x22"},
        {"a\"b\"", "a\"b\""},
        {"", ""},
        {"=\xc5\x81", "\\x3d\xa3"},
        {"\\=", "\\\\="},
    };
    for (const Case& c : cases) {
        EscapeOptions options;
        options.codePage = &cp1250();
        options.guardFormula = true;
        const std::string written = escape_string(c.value, options);
        EXPECT_EQ(written, c.file) << c.value;
        EXPECT_EQ(readBack(written), c.value) << c.file;
    }
    // Numbers keep their sign.
    EXPECT_EQ(inFile("-5", '\t'), "-5");
}

TEST(DelimitedEscape, OlderFilesStillRead) {
    // Written before: raw code-page letters, \xhh of control bytes, unknown escapes kept.
    EXPECT_EQ(readBack("\xa3\xf3\x64\x9f \\x01 \\q"), "\xc5\x81\xc3\xb3\x64\xc5\xba \x01 \\q");
    // An escape cut short is kept as it stands.
    EXPECT_EQ(unescape_string(std::string("\\u04")), "\\u04");
    // This escape has all its four digits, but D800 is half of a surrogate pair and no character
    // by itself, so there is no valid UTF-8 to turn it into.
    EXPECT_EQ(unescape_string(std::string("\\ud800")), "\\ud800");
}

TEST(DelimitedEscape, HeaderNamesOnlyChangeWhereTheCodePageLacksACharacter) {
    EscapeOptions names;
    names.codePage = &cp1250();
    names.charactersOnly = true;
    EXPECT_EQ(escape_string(std::string("Kwota, z\xc5\x82\tx\\\xd0\x96"), names),
              "Kwota, z\xb3\tx\\\\u0416");
}

// The escape as it was written a byte at a time, appending to a text, before the writers
// escaped in place: every file must keep the bytes it had.
std::string escapedByteByByte(std::string_view bytes, const EscapeOptions& options) {
    // The result is built in a fixed order of decisions per byte: plain bytes first, then named
    // escapes, then the delimiter, then whole UTF-8 characters, and last the bytes that fit none
    // of these. A later step relies on the earlier ones having taken their bytes away, so the
    // order can't be changed freely.
    std::string out;
    const auto hexByte = [&out](unsigned char b) {
        static const char digits[] = "0123456789abcdef";
        out += '\\';
        out += 'x';
        out += digits[b >> 4];
        out += digits[b & 15];
    };
    // Comma and semicolon are the only delimiters that need an escape of their own. A tab is below
    // 0x20 and is escaped anyway; any other delimiter, such as the '|' used in the test below,
    // counts as none and is written raw.
    const char delimiter =
        options.delimiter == ',' || options.delimiter == ';' ? options.delimiter : '\0';
    // With charactersOnly and no code page there is nothing to translate, so every byte passes,
    // even broken UTF-8. With a code page ASCII passes and the rest has to be decoded. For values,
    // plain means printable ASCII other than the backslash and the delimiter.
    const auto plain = [&](unsigned char b) {
        if (options.charactersOnly)
            return !options.codePage || b < 0x80;
        return b >= 0x20 && b <= 0x7E && b != '\\' && (delimiter == '\0' || b != delimiter);
    };
    std::size_t i = 0;
    // The first byte goes out in hex even if it has a named escape, so a leading tab is \x09 and
    // not \t. Starting the loop at 1 keeps it from being written twice.
    if (options.guardFormula && !options.charactersOnly && !bytes.empty() &&
        std::string_view("=+-@\"\t\r").find(bytes.front()) != std::string_view::npos) {
        hexByte(static_cast<unsigned char>(bytes.front()));
        i = 1;
    }
    for (; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (plain(b)) {
            out += static_cast<char>(b);
            continue;
        }
        if (!options.charactersOnly) {
            const char* named = b == '\t'   ? "\\t"
                                : b == '\n' ? "\\n"
                                : b == '\r' ? "\\r"
                                : b == '\\' ? "\\\\"
                                            : nullptr;
            if (named) {
                out += named;
                continue;
            }
            // Printable bytes that are neither plain nor a backslash can only be the delimiter
            // here, so a comma ends up as \x2c.
            if (b >= 0x20 && b <= 0x7E) {
                hexByte(b);
                continue;
            }
        }
        char32_t cp = 0;
        // Binary data is never decoded: length stays 0 and each high byte falls through to the
        // last step, even where two of them would happen to form a valid letter.
        const std::size_t length = b >= 0x80 && !options.binary
                                       ? tavelon::platform::utf8CharacterLength(bytes, i, &cp)
                                       : 0;
        // U+0080 to U+009F are control characters, so they are left to the last step byte by byte:
        // U+0080, stored as C2 80, becomes \xc2\x80. U+00A0 is the first one treated as a
        // character.
        if (length > 1 && cp >= 0xA0) {
            const int byte = options.codePage ? options.codePage->byteOf(cp) : -1;
            // Without a code page the output stays UTF-8 and the character is copied whole. With
            // one, a negative result of byteOf means the page lacks the character, and it is
            // spelled out by its code point.
            if (!options.codePage) {
                out.append(bytes.substr(i, length));
            } else if (byte >= 0) {
                out += static_cast<char>(byte);
            } else {
                // The longest text is \U with eight digits, ten characters and the terminating
                // null, so 16 bytes are enough.
                char text[16];
                std::snprintf(text, sizeof text, cp <= 0xFFFF ? "\\u%04x" : "\\U%08x",
                              static_cast<unsigned>(cp));
                out += text;
            }
            // The loop's own increment takes the last byte: a three-byte character such as € moves
            // i by two here and by one there.
            i += length - 1;
            continue;
        }
        if (options.charactersOnly)
            out += '?';
        else
            hexByte(b);
    }
    return out;
}

// Every text under every choice of the options, written in place and appended after a text, as
// the byte-at-a-time escape wrote it: letters in and out of the code page, every kind of
// escaped byte, broken and overlong UTF-8, and texts made of them at random.
TEST(DelimitedEscape, TheEscapeInPlaceWritesWhatTheByteByByteEscapeWrote) {
    std::vector<std::string> texts = {
        "",
        "plain text of ASCII only, long enough to pass many bytes at once 0123456789",
        "\xc5\x81\xc3\xb3\x64\xc5\xba, \"gęś\"; (żółw)",
        "=SUM(A1)",
        "-12.50",
        "\"quoted\" \\ back\tslash\r\n",
        "\xd0\x96\xf0\x9f\x98\x80\xe2\x82\xac",
        "\xc2\x80\xc2\x9f\xc2\xa0\x7f\x01\x1f",
        "\xc0\xaf\xed\xa0\x80\xff\xc5",
        "NULL",
    };
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing text
    // turns up again on every run and platform. The pieces include halves of characters, which can
    // meet: C5 followed by 80 joins into the valid letter U+0140, while C5 before a comma stays
    // broken.
    std::mt19937 random(20241216);
    const std::string pieces[] = {"a",
                                  ",",
                                  ";",
                                  "\"",
                                  "\\",
                                  "\t",
                                  "\n",
                                  "\r",
                                  "=",
                                  "-",
                                  " ",
                                  "\x01",
                                  "\x7f",
                                  "\xc5\x82",
                                  "\xc4\x99",
                                  "\xd0\x96",
                                  "\xe2\x82\xac",
                                  "\xf0\x9f\x98\x80",
                                  "\x80",
                                  "\xc5",
                                  "\xff",
                                  "0123456789"};
    for (int t = 0; t < 2000; ++t) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k)
            text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // Four delimiters, with and without a code page, and six sets of flags make 48
        // combinations for each text.
        for (const char delimiter : {'\t', ',', ';', '|'})
            for (const bool codePage : {false, true})
                for (const int flags : {0, 1, 2, 4, 5, 6}) {
                    EscapeOptions options;
                    options.delimiter = delimiter;
                    options.codePage = codePage ? &cp1250() : nullptr;
                    // The bits of flags are 1 for binary, 2 for guardFormula and 4 for
                    // charactersOnly. Binary together with the guard, which would be 3 or 7, is
                    // not among the combinations compared.
                    options.binary = flags & 1;
                    options.guardFormula = flags & 2;
                    options.charactersOnly = flags & 4;
                    const std::string expected = escapedByteByByte(text, options);
                    EXPECT_EQ(escape_string(text, options), expected) << text;
                    // The text already present must neither change nor influence the escape: a
                    // guarded "=" is still the first byte of its value although it isn't the first
                    // byte of the output.
                    std::string after = "before,";
                    append_escaped(after, text, options);
                    EXPECT_EQ(after, "before," + expected) << text;
                    // The block is one byte longer than the bound and filled with '#'. The writer
                    // may use the space between its end and the bound as it likes, but if the last
                    // '#' is gone it wrote past what a caller has to reserve.
                    std::string block(escapedSizeBound(text.size()) + 1, '#');
                    char* end = write_escaped(block.data(), text, options);
                    EXPECT_EQ(std::string(block.data(), end), expected) << text;
                    EXPECT_LE(static_cast<std::size_t>(end - block.data()),
                              escapedSizeBound(text.size()));
                    EXPECT_EQ(block.back(), '#');
                }
    }
}

// The records of a file as the import reads them: fields a spreadsheet program enclosed in
// quotes are unquoted, line breaks and delimiters inside included; anything else stands as it is.
TEST(DelimitedRecords, QuotedFieldsAreReadAsTheSpreadsheetMeantThem) {
    struct Record {
        // Counted from 1 in lines of the file, not in records: after a record that spans three
        // lines the next one has firstLine 4.
        long firstLine;
        long lines;
        std::vector<std::string> fields;
        bool emptyLine = false;
    };
    struct Case {
        const char* what;
        char delimiter;
        std::string file;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"every text cell quoted",
         ',',
         "1,\"Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85\",\"a,b;c\",12.5\n",
         {{1, 1, {"1", "Zażółć gęślą", "a,b;c", "12.5"}}}},
        {"a quote inside doubled",
         ';',
         "\"\"\"ABC\"\" Sp. z o.o.\";\"x\"\"y\"\r\n",
         {{1, 1, {"\"ABC\" Sp. z o.o.", "x\"y"}}}},
        {"line breaks inside, each as the file has it",
         '\t',
         "\"wiersz 1\nwiersz 2\r\nwiersz 3\"\tx\r\nnast\xc4\x99pny\t\"\"\r\n\"\n\"\t\"\t\"\n",
         {{1, 3, {"wiersz 1\nwiersz 2\r\nwiersz 3", "x"}},
          {4, 1, {"następny", ""}},
          {5, 2, {"\n", "\t"}}}},
        {"empty quoted fields and an empty last field",
         ',',
         "\"\",,\"\"\n\"a\",\n",
         {{1, 1, {"", "", ""}}, {2, 1, {"a", ""}}}},
        // The program's own files, older ones too: a field that only starts with a quote.
        {"a field that only starts with a quote",
         '\t',
         "1\t\"ABC\" Sp. z o.o.\tx\r\n2\t\"a\"\"\"b\t\"\"\"\r\n",
         {{1, 1, {"1", "\"ABC\" Sp. z o.o.", "x"}}, {2, 1, {"2", "\"a\"\"\"b", "\"\"\""}}}},
        {"a quote in the middle", ',', "a\"b,c\"\n", {{1, 1, {"a\"b", "c\""}}}},
        {"a quote no closing quote follows",
         '\t',
         "\"ABC\t1\r\n2\t3\r\n",
         {{1, 1, {"\"ABC", "1"}}, {2, 1, {"2", "3"}}}},
        {"a quote whose closing quote stands before other text",
         ',',
         "\"a,1\nb\" c,2\n\"d\",3",
         {{1, 1, {"\"a", "1"}}, {2, 1, {"b\" c", "2"}}, {3, 1, {"d", "3"}}}},
        {"a quote the next line closes after a doubled one",
         ',',
         "\"a\"\"\nb\",1\n",
         {{1, 2, {"a\"\nb", "1"}}}},
        {"an empty line", ',', "a\n\nb\n", {{1, 1, {"a"}}, {2, 1, {""}, true}, {3, 1, {"b"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavelon::test::TemporaryFolder folder("tavelon-records");
        const auto path = folder / "records.csv";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the LineReader opens it.
        std::ofstream(path, std::ios::binary) << c.file;
        LineReader lines(wxString::FromUTF8(path.string()));
        // The reader takes its lines from a callback and knows nothing of files. The callback also
        // has to deliver each line's end, since a quoted field that spans lines is put together
        // with the breaks the file really has, "\n" and "\r\n" mixed if need be. It holds lines by
        // reference, so lines must outlive records.
        RecordReader records(c.delimiter,
                             [&lines](TextLine& line) { return lines.next(line.text, &line.end); });
        std::vector<std::string_view> fields;
        std::vector<Record> read;
        // The fields are views, so each record is copied into strings before next is called again.
        while (records.next(fields))
            read.push_back({records.firstLine(),
                            records.lines(),
                            {fields.begin(), fields.end()},
                            records.emptyLine()});
        // The loop below indexes both lists by the same number, so it must not start with
        // different sizes.
        ASSERT_EQ(read.size(), c.records.size());
        for (std::size_t r = 0; r < read.size(); ++r) {
            SCOPED_TRACE(testing::Message() << "record " << r);
            EXPECT_EQ(read[r].firstLine, c.records[r].firstLine);
            EXPECT_EQ(read[r].lines, c.records[r].lines);
            EXPECT_EQ(read[r].fields, c.records[r].fields);
            EXPECT_EQ(read[r].emptyLine, c.records[r].emptyLine);
        }
    }
}

TEST(DelimitedRecords, AQuoteLeftOpenForMegabytesStandsAsItIs) {
    // A quote that no closing quote follows for more than a spreadsheet's cell can hold is the
    // text of an older file of the program's own, not the start of a quoted field.
    std::vector<std::string> file = {"\"a\t1"};
    const std::string line(1000, 'x');
    while (file.size() * line.size() <= RecordReader::kMostQuotedBytes)
        file.push_back(line);
    // This quote stands before a tab and would properly close the field opened in the first line.
    // Only the size limit makes the first line come back alone, with its quote kept.
    file.push_back("b\"\t2");
    std::size_t at = 0;
    RecordReader records('\t', [&](TextLine& next) {
        // Returning false tells the reader that there are no more lines; it may ask for many of
        // them during a single call of next while it looks for the closing quote.
        if (at == file.size())
            return false;
        next.text = file[at++];
        next.end = "\n";
        return true;
    });
    std::vector<std::string_view> fields;
    ASSERT_TRUE(records.next(fields));
    EXPECT_EQ(fields, (std::vector<std::string_view>{"\"a", "1"}));
    EXPECT_EQ(records.firstLine(), 1);
    long count = 1;
    while (records.next(fields))
        ++count;
    // The lines read in the vain search for a closing quote must all come back as records, once
    // each and in order. A lost or repeated line would show in the count or in the number of the
    // last line.
    EXPECT_EQ(count, static_cast<long>(file.size()));
    EXPECT_EQ(records.firstLine(), static_cast<long>(file.size()));
    // The call that found no further record must leave fields and firstLine at the last one, since
    // both are looked at after the loop has ended.
    EXPECT_EQ(fields, (std::vector<std::string_view>{"b\"", "2"}));
}

TEST(DelimitedFields, SplitKeepsEveryEmptyField) {
    std::vector<std::string_view> fields;
    // A line has one field more than it has delimiters: three commas give four fields, the last
    // one empty, and an empty line gives one empty field. Each call replaces what the vector held.
    splitFields("a,,b,", ',', fields);
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "", "b", ""}));
    splitFields("", '\t', fields);
    EXPECT_EQ(fields, (std::vector<std::string_view>{""}));
}

TEST(DelimitedLines, EveryKindOfLineEndEndsALine) {
    tavelon::test::TemporaryFolder folder("tavelon-lines");
    const auto path = folder / "lines.txt";
    // A CR LF that falls across the reader's block boundary is still one line end.
    const std::string longLine(65535, 'x');
    // A CR LF taken for two ends would add an empty line, and the real empty line after "d" must
    // not be swallowed either. The last line has no break, so it has to be returned with an empty
    // end.
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\rd\r\n\r\n" << longLine << "\r\nlast";
    LineReader reader(wxString::FromUTF8(path.string()));
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.size(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::vector<std::string> lines;
    std::vector<std::string_view> ends;
    // The ends are collected as views and compared after the loop, so next must point them at text
    // that outlives the call. The lines themselves are copied because the same string is filled
    // again.
    std::string_view end;
    for (std::string line; reader.next(line, &end);) {
        lines.push_back(line);
        ends.push_back(end);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", longLine, "last"}));
    // Each line end as the file has it, for a quoted field that holds it.
    EXPECT_EQ(ends,
              (std::vector<std::string_view>{"\r\n", "\n", "\r", "\r\n", "\r\n", "\r\n", ""}));
    // The loop stops when next returns false, which by itself doesn't say why. These two checks
    // make sure it was the end of the file, with every byte consumed, and not a failed read.
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.position(), reader.size());

    LineReader missing(wxString::FromUTF8((folder / "none.txt").string()));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_NE(missing.error(), 0);
}

TEST(DelimitedValues, FieldsAreTypedByTheirColumn) {
    using odbc::Value;
    struct Case {
        FieldType type;
        // For ftNone the server's type name decides what an empty field means: null for a
        // timestamp or a boolean, an empty text for jsonb.
        const char* serverType;
        const char* field;
        bool fits;
        Value value;
    };
    // A field is null only if it reads exactly NULL before unescaping, so \x4eULL gives the text
    // "NULL" and "null" stays a text. A decimal comma is accepted, 1234,50 as 1234.50, but a field
    // with both separators is refused. Decimals keep their digits as text, and so does a time with
    // a fraction, which arrives as "23:59:59.25" while 12:00:00 becomes a Time.
    const Case cases[] = {
        {ftInteger, "int4", "1234567", true, Value(std::int64_t{1234567})},
        {ftShort, "int2", " -3 ", true, Value(std::int64_t{-3})},
        {ftInteger, "int4", "12a", false, Value()},
        // An empty cell of a spreadsheet: nothing, where the type has no empty value.
        {ftInteger, "int4", "", true, Value()},
        {ftCurrency, "numeric", " ", true, Value()},
        {ftDate, "date", "", true, Value()},
        {ftTime, "time", "", true, Value()},
        {ftString, "varchar", "", true, Value("")},
        {ftBlob, "bytea", "", true, Value(odbc::Bytes{})},
        {ftNone, "timestamp without time zone", "", true, Value()},
        {ftNone, "boolean", " ", true, Value()},
        {ftNone, "jsonb", "", true, Value("")},
        {ftCurrency, "numeric", "1234.50", true, Value(odbc::Decimal{"1234.50"})},
        {ftCurrency, "numeric", "1234,50", true, Value(odbc::Decimal{"1234.50"})},
        {ftFloat, "float8", "-1.5e-3", true, Value(odbc::Decimal{"-1.5e-3"})},
        {ftCurrency, "numeric", "1.234,50", false, Value()},
        {ftDate, "date", "2024-03-01", true, Value(odbc::Date{2024, 3, 1})},
        {ftDate, "date", "01.03.2024", true, Value(odbc::Date{2024, 3, 1})},
        {ftDate, "date", "2023-02-29", false, Value()},
        {ftDate, "date", "2024-02-29", true, Value(odbc::Date{2024, 2, 29})},
        {ftDate, "datetime", "2024-03-01 10:20:30", true,
         Value(odbc::Timestamp{{2024, 3, 1}, {10, 20, 30}, 0})},
        {ftTime, "time", "12:00:00", true, Value(odbc::Time{12, 0, 0})},
        {ftTime, "time", "8:05", true, Value(odbc::Time{8, 5, 0})},
        {ftTime, "time", "23:59:59.25", true, Value("23:59:59.25")},
        {ftTime, "time", "23:59:59.", false, Value()},
        {ftTime, "time", "23:59.5", false, Value()},
        {ftTime, "time", "23:59:59.5x", false, Value()},
        {ftTime, "time", "25:00:00", false, Value()},
        {ftTime, "time", "noon", false, Value()},
        {ftString, "varchar", "NULL", true, Value()},
        {ftString, "varchar", "null", true, Value("null")},
        {ftString, "varchar", "\\x4eULL", true, Value("NULL")},
        {ftText, "text", "a\\tb", true, Value("a\tb")},
        {ftBlob, "bytea", "\\x00\\xff", true, Value(odbc::Bytes{0x00, 0xff})},
        {ftNone, "timestamp", "2024-01-01 08:00:00", true, Value("2024-01-01 08:00:00")},
    };
    for (const Case& c : cases) {
        const ImportColumn column{"c", c.type, c.serverType};
        // Starts as a text that no case expects, so a null result must have been stored by
        // fieldValue and can't be a leftover of the default constructor.
        Value value("untouched");
        EXPECT_EQ(fieldValue(column, c.field, value), c.fits) << c.field;
        // For a field that doesn't fit, only the return value is checked; what the cell then holds
        // is left open.
        if (c.fits) {
            EXPECT_EQ(value, c.value) << c.field;
        }
    }
}

// The import refills one row of values line after line: what a cell held before never shows
// through what it holds now.
TEST(DelimitedValues, ACellRefilledLineAfterLineHoldsOnlyItsNewField) {
    using odbc::Value;
    struct Case {
        FieldType type;
        const char* field;
        Value value;
    };
    // Has to outlive the cases, because the first of them keeps only a pointer to its characters.
    const std::string longText(200, 'x');
    // The order is chosen by what may be left behind: a short text follows a long one, a short
    // decimal a long one, and a null stands between two texts.
    const Case cases[] = {
        {ftString, longText.c_str(), Value(longText)},
        {ftString, "krótki", Value("krótki")},
        {ftCurrency, "123456789012345678.25", Value(odbc::Decimal{"123456789012345678.25"})},
        {ftCurrency, "7,5", Value(odbc::Decimal{"7.5"})},
        {ftString, "", Value("")},
        {ftString, "NULL", Value()},
        {ftString, "Opis\x2c dalszy", Value("Opis, dalszy")},
        {ftInteger, "12", Value(std::int64_t{12})},
        {ftCurrency, "0", Value(odbc::Decimal{"0"})},
        {ftString, "ab", Value("ab")},
    };
    Value value;
    // In the second round the first case meets the "ab" of the last one instead of a fresh null
    // value, so every case is also tried on a used cell.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            // The server type is varchar even for the numbers, so the results here follow from the
            // FieldType alone.
            const ImportColumn column{"c", c.type, "varchar"};
            ASSERT_TRUE(fieldValue(column, c.field, value)) << c.field;
            EXPECT_EQ(value, c.value) << c.field;
        }
}

TEST(ExportCells, NumbersDatesAndTimesTakeTheirFixedForms) {
    // One cell serves all the checks, and members set earlier keep their values. The text must
    // therefore come from the member that type names: at -42 the cell still holds the real 0.1.
    odbc::CellView cell;
    cell.type = odbc::CellType::Double;
    cell.real = 0.1;
    EXPECT_EQ(cellText(cell), "0.1");
    cell.type = odbc::CellType::Integer;
    cell.integer = -42;
    EXPECT_EQ(cellText(cell), "-42");
    cell.type = odbc::CellType::Date;
    cell.date = {2024, 3, 1};
    EXPECT_EQ(cellText(cell), "2024-03-01");
    cell.type = odbc::CellType::Time;
    cell.time = {7, 5, 9};
    EXPECT_EQ(cellText(cell), "07:05:09");
    cell.type = odbc::CellType::Timestamp;
    // The fraction is in nanoseconds and loses its trailing zeros, so 250000000 is written .25.
    cell.timestamp = {{2024, 1, 2}, {3, 4, 5}, 250000000};
    EXPECT_EQ(cellText(cell), "2024-01-02 03:04:05.25");
}

TEST(ExportCells, TheTextFileHoldsEveryCellInItsFixedFormEscaped) {
    const auto cellOf = [](odbc::CellType type) {
        odbc::CellView cell;
        cell.type = type;
        return cell;
    };
    struct Case {
        FieldType column;
        odbc::CellView cell;
        const char* field;
    };
    std::vector<Case> cases;
    // The cell is copied into the case, so c can be changed and added again right after.
    const auto add = [&cases](FieldType column, odbc::CellView cell, const char* field) {
        cases.push_back({column, cell, field});
    };
    odbc::CellView c = cellOf(odbc::CellType::Integer);
    // The smallest 64-bit number can't be written as one literal, since 9223372036854775808
    // without its sign is already too large for the signed type.
    c.integer = -9223372036854775807 - 1;
    add(ftInteger, c, "-9223372036854775808");
    c.integer = 0;
    add(ftInteger, c, "0");
    c = cellOf(odbc::CellType::Double);
    c.real = -0.25;
    add(ftFloat, c, "-0.25");
    c = cellOf(odbc::CellType::Date);
    c.date = {33, 1, 9};
    add(ftDate, c, "0033-01-09");
    c.date = {12345, 12, 31}; // beyond four digits: the general form
    add(ftDate, c, "12345-12-31");
    c = cellOf(odbc::CellType::Time);
    c.time = {0, 0, 0};
    add(ftTime, c, "00:00:00");
    c = cellOf(odbc::CellType::Timestamp);
    c.timestamp = {{2024, 1, 2}, {23, 59, 58}, 0};
    // The column is ftString but the cell is a timestamp: the form follows the cell's type, not
    // the column's.
    add(ftString, c, "2024-01-02 23:59:58");
    c.timestamp.nanoseconds = 500000000;
    add(ftString, c, "2024-01-02 23:59:58.5");
    c = cellOf(odbc::CellType::Text);
    // Every rule at once: the leading minus is guarded as \x2d, the comma is the delimiter and
    // becomes \x2c, the backslash is doubled, Ł turns into the byte A3 and the tab into \t.
    c.text = "-a,b\\c\xc5\x81\t";
    add(ftString, c, "\\x2da\\x2cb\\\\c\xa3\\t");
    // The first letter is escaped so that this text can't be confused with the bare NULL that a
    // null cell writes.
    c.text = "NULL";
    add(ftString, c, "\\x4eULL");
    c.text = "\"ABC\" Sp. z o.o.";
    add(ftString, c, "\\x22ABC\" Sp. z o.o.");
    add(ftString, cellOf(odbc::CellType::Null), "NULL");
    c = cellOf(odbc::CellType::Decimal);
    // The guard is for text cells. A decimal keeps its leading minus, otherwise a spreadsheet
    // would see text in place of the number.
    c.text = "-12.50";
    add(ftCurrency, c, "-12.50");

    tavelon::test::TemporaryFolder folder("tavelon-export-cells");
    const auto path = folder / "cells.txt";
    {
        // The inner block ends the exporter's life before the file is read back, so nothing is
        // compared while it still holds the file.
        TextQueryExporter exporter(wxString::FromUTF8(path.string()), ',');
        // Each cell on a line of its own, and all of them again on one line: a cell's text
        // never carries into the next.
        for (const Case& k : cases) {
            exporter.addValue(k.column, k.cell);
            exporter.endRow();
        }
        for (const Case& k : cases)
            exporter.addValue(k.column, k.cell);
        exporter.endRow();
        ASSERT_TRUE(exporter.finish());
    }
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected, all;
    for (const Case& k : cases) {
        expected += std::string(k.field) + "\r\n";
        all += (all.empty() ? "" : ",") + std::string(k.field);
    }
    EXPECT_EQ(file, expected + all + "\r\n");
}

// The file is written a block of many lines at a time: lines that cross the blocks' edges, a
// cell longer than a block and the last lines arrive whole and in order, each cell as it is
// written on a line of its own.
TEST(ExportCells, LinesAcrossTheWriteBlocksAndACellLongerThanOneArriveWhole) {
    struct Cell {
        FieldType column;
        odbc::CellView cell;
        std::string field;
    };
    const auto text = [](std::string_view value, std::string field) {
        odbc::CellView cell;
        cell.type = odbc::CellType::Text;
        cell.text = value;
        return Cell{ftString, cell, std::move(field)};
    };
    // 3,145,728 commas, each escaped into the four characters \x2c, make a field of 12 MiB.
    const std::string longValue(3 << 20, ',');
    std::string longField;
    for (std::size_t i = 0; i < longValue.size(); ++i)
        longField += "\\x2c";
    odbc::CellView amount;
    amount.type = odbc::CellType::Decimal;
    amount.text = "-0.01";
    odbc::CellView null;
    // The first field is split into two literals because a hex escape takes every hex digit that
    // follows it: the d of "Łódź" would otherwise be read as part of \xf3.
    const std::vector<Cell> cells = {
        text("\"Łódź\", a;b (c)", "\\x22\xa3\xf3"
                                  "d\x9f\"\\x2c a;b (c)"),
        text("line\nbreak\ttab\\", "line\\nbreak\\ttab\\\\"),
        Cell{ftCurrency, amount, "-0.01"},
        Cell{ftString, null, "NULL"},
        text("NULL", "\\x4eULL"),
    };
    tavelon::test::TemporaryFolder folder("tavelon-export-blocks");
    const auto path = folder / "blocks.txt";
    std::string expected;
    {
        TextQueryExporter exporter(wxString::FromUTF8(path.string()), ',');
        for (int row = 0; row < 60000; ++row) {
            // One branch yields a temporary, so the whole expression is a new Cell, which the
            // reference keeps alive to the end of this pass. The views inside stay valid because
            // longValue lives outside the loop. The row number in the first column makes a lost or
            // swapped line visible.
            const Cell& c = row == 30000 ? text(longValue, longField) : cells[row % cells.size()];
            exporter.addValue(ftInteger, [&] {
                odbc::CellView number;
                number.type = odbc::CellType::Integer;
                number.integer = row;
                return number;
            }());
            exporter.addValue(c.column, c.cell);
            exporter.endRow();
            expected += std::to_string(row) + "," + c.field + "\r\n";
        }
        ASSERT_TRUE(exporter.finish()) << exporter.error();
    }
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), expected.size());
    // Compared as a plain condition, so a failure doesn't print both texts of many megabytes.
    EXPECT_TRUE(file == expected);
}

TEST(Spreadsheet, ATextThatLooksLikeTheFormatsEscapeIsEscapedItself) {
    struct Case {
        const char* text;
        const char* cell;
    };
    // A reader of the format turns _xHHHH_ into the character with that code, and 005F is the
    // underscore. Replacing just the first underscore is enough: _x005F_x0041_ decodes to _x0041_
    // again. In "__x0041__" the match starts at the second underscore, so the first stays.
    const Case cases[] = {
        {"_x0041_", "_x005F_x0041_"},
        {"a_x00e9_b_xABCD_", "a_x005F_x00e9_b_x005F_xABCD_"},
        {"__x0041__", "__x005F_x0041__"},
        {"_x005F_", "_x005F_x005F_"},
        // Not the escape: another letter, too few digits, no closing underscore.
        {"_X0041_", "_X0041_"},
        {"_x004_", "_x004_"},
        {"_x00G1_", "_x00G1_"},
        {"_x0041", "_x0041"},
        {"Łódź_x", "Łódź_x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spreadsheetText(c.text), c.cell) << c.text;
}

TEST(Spreadsheet, DateSerialsAndSheetNames) {
    // Serials count days from 1899-12-30, which is 0. Days before 1970 must work as well, where a
    // count from the Unix epoch is negative.
    EXPECT_EQ(dateSerial(1970, 1, 1), 25569);
    EXPECT_EQ(dateSerial(2024, 3, 1), 45352);
    EXPECT_EQ(dateSerial(1965, 6, 15), 23908);
    EXPECT_EQ(dateSerial(1899, 12, 30), 0);
    // Only days every spreadsheet program reads as the same day get a serial.
    long serial = 0;
    // Serial 61 is the lowest accepted. Some programs count a 29 February 1900 that never existed,
    // so the serials just below it name different days in different programs.
    EXPECT_TRUE(spreadsheetDateSerial({1900, 3, 1}, serial));
    EXPECT_EQ(serial, 61);
    EXPECT_TRUE(spreadsheetDateSerial({9999, 12, 31}, serial));
    EXPECT_EQ(serial, 2958465);
    EXPECT_TRUE(spreadsheetDateSerial({2024, 2, 29}, serial));
    // Three of these are real days before the first common one and one lies past the year 9999.
    // The others don't exist in the calendar and must be refused, not rolled over into the next
    // month.
    for (const odbc::Date& d :
         {odbc::Date{1900, 2, 28}, odbc::Date{1899, 12, 31}, odbc::Date{1850, 6, 1},
          odbc::Date{10000, 1, 1}, odbc::Date{2023, 2, 29}, odbc::Date{2024, 4, 31},
          odbc::Date{2024, 0, 1}, odbc::Date{2024, 13, 1}})
        EXPECT_FALSE(spreadsheetDateSerial(d, serial)) << d.year << "-" << d.month << "-" << d.day;

    EXPECT_EQ(XlsQueryExporter::sheetName("a[b]c:d*e?f/g\\h"), "a_b_c_d_e_f_g_h");
    // A sheet name is cut to 31 characters, not bytes: the Polish letters and the dash count as
    // one each.
    EXPECT_EQ(
        XlsQueryExporter::sheetName(wxString::FromUTF8("Środki trwałe – ewidencja główna 2024")),
        wxString::FromUTF8("Środki trwałe – ewidencja główn"));
    // An apostrophe is replaced at both ends of the name, and an empty name gets a default one.
    EXPECT_EQ(XlsQueryExporter::sheetName("'x'"), "_x_");
    EXPECT_EQ(XlsQueryExporter::sheetName(""), "Arkusz1");
    EXPECT_TRUE(isSpreadsheetPath("/tmp/A.XlSx"));
    EXPECT_FALSE(isSpreadsheetPath("/tmp/a.xls"));
    EXPECT_FALSE(isSpreadsheetPath("/tmp/a.xlsx.txt"));
}

TEST(Spreadsheet, ARowBeyondTheWorksheetsColumnsFailsAndLeavesNoFile) {
    tavelon::test::TemporaryFolder folder("tavelon-sheet");
    const auto path = folder / "szeroki.xlsx";
    XlsQueryExporter exporter(wxString::FromUTF8(path.string()), "szeroki");
    ASSERT_FALSE(exporter.failed()) << exporter.error();
    odbc::CellView cell;
    cell.type = odbc::CellType::Integer;
    cell.integer = 7;
    for (int c = 0; c < 16384; ++c)
        exporter.addValue(ftInteger, cell);
    // The row is exactly full here, which is still allowed; the next value is the first one too
    // many.
    EXPECT_FALSE(exporter.failed()) << exporter.error();
    exporter.addValue(ftInteger, cell);
    EXPECT_TRUE(exporter.failed());
    EXPECT_TRUE(exporter.error().Contains("16384 columns")) << exporter.error();
    // A caller may go on after the failure: ending the row does no harm, finish reports the error
    // as false, and no partial workbook is left at the path.
    exporter.endRow();
    EXPECT_FALSE(exporter.finish());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
