// The keys of a settings table written at once, against the real server: batches of many
// chunks, texts of every odd kind in the table's name and in its rows, and a key given twice.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/section_rows.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using tavelon::odbc::SectionRow;
using tavelon::test::DatabaseTest;

namespace {

// A table named as no plain identifier is, shaped as the settings tables are.
const std::string kTable = "\"Ustawienia \"\"biura\"\", 2\"";

class SectionRows : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("CREATE TABLE " + kTable +
                     " (\"Section\" VARCHAR(64) NOT NULL, \"Key\" VARCHAR(64) NOT NULL, "
                     "\"Value\" VARCHAR(4000), PRIMARY KEY (\"Section\", \"Key\"))");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS " + kTable);
        DatabaseTest::TearDown();
    }

    void write(const std::vector<SectionRow>& rows) {
        tavelon::odbc::Transaction transaction(db());
        tavelon::odbc::writeSectionRows(db(), kTable, rows);
        transaction.commit();
    }

    // Every row, by section and key, as the server holds it.
    std::map<std::pair<std::string, std::string>, std::string> stored() {
        const auto rows = db().query("SELECT \"Section\", \"Key\", \"Value\" FROM " + kTable);
        std::map<std::pair<std::string, std::string>, std::string> out;
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out[{rows.at(r, 0).toString(), rows.at(r, 1).toString()}] = rows.at(r, 2).toString();
        return out;
    }

    // The row version of each key, which an update replaces.
    std::map<std::string, std::string> versions(const std::string& section) {
        const auto rows = db().query("SELECT \"Key\", CAST(xmin AS TEXT) FROM " + kTable +
                                         " WHERE \"Section\" = ?",
                                     {tavelon::odbc::Value(section)});
        std::map<std::string, std::string> out;
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out[rows.at(r, 0).toString()] = rows.at(r, 1).toString();
        return out;
    }
};

std::map<std::pair<std::string, std::string>, std::string>
asMap(const std::vector<SectionRow>& rows) {
    std::map<std::pair<std::string, std::string>, std::string> out;
    for (const SectionRow& row : rows)
        out[{row.section, row.key}] = row.value;
    return out;
}

// A batch larger than a chunk's rows, and values wide enough to end chunks by their bytes:
// every key arrives, the ones there already take the new value, and a key whose value is the
// one given is left alone in every chunk, not written again.
TEST_F(SectionRows, ABatchOfManyChunksWritesEveryKeyOnce) {
    std::vector<SectionRow> first;
    for (int i = 0; i < 12'000; i += 2)
        first.push_back({"Kolumny " + std::to_string(i % 7), "K" + std::to_string(i), "stara"});
    write(first);
    const auto before = versions("Kolumny 3");

    std::vector<SectionRow> batch;
    for (int i = 0; i < 12'000; ++i) {
        // Every fourth key there already keeps its value; other keys there change.
        const std::string value = i % 4 == 0 ? "stara" : "nowa " + std::to_string(i);
        batch.push_back({"Kolumny " + std::to_string(i % 7), "K" + std::to_string(i), value});
    }
    // Wide values: some chunks end at their bytes long before their rows.
    for (int i = 0; i < 300; ++i)
        batch.push_back({"Szerokie", "W" + std::to_string(i), std::string(3'000, 'a' + i % 26)});
    write(batch);

    EXPECT_EQ(stored(), asMap(batch));
    const auto after = versions("Kolumny 3");
    int unchanged = 0;
    for (const auto& [key, version] : before) {
        const int i = std::stoi(key.substr(1));
        if (i % 4 == 0) {
            EXPECT_EQ(after.at(key), version) << key << " was written again with its own value";
            ++unchanged;
        } else {
            EXPECT_NE(after.at(key), version) << key;
        }
    }
    EXPECT_GT(unchanged, 100);
}

// Sections, keys and values of every kind a user or a view's column may give: quotes, the
// array text's own marks, backslashes, line ends, the word NULL, an empty value, Polish
// letters; each arrives as given.
TEST_F(SectionRows, OddTextsArriveAsGiven) {
    const std::vector<std::string> odd = {"'",
                                          "\"",
                                          "\\",
                                          "\\\"",
                                          ",",
                                          "{}",
                                          "{a,b}",
                                          "NULL",
                                          "null",
                                          "",
                                          " ",
                                          "a\nb\r\n",
                                          "\t",
                                          "ąęłńóśźżĄĘŁŃÓŚŹŻ",
                                          "x'; DROP TABLE _SETTINGS; --",
                                          "€ ½ ✓"};
    std::vector<SectionRow> rows;
    for (std::size_t i = 0; i < odd.size(); ++i) {
        rows.push_back({odd[i].empty() ? "pusta" : odd[i], "Klucz " + std::to_string(i), odd[i]});
        rows.push_back({"Sekcja", odd[i].empty() ? "pusty" : odd[i], odd[(i + 1) % odd.size()]});
    }
    write(rows);
    EXPECT_EQ(stored(), asMap(rows));
    // Written again the same, nothing changes; written with the values swapped, each follows.
    write(rows);
    EXPECT_EQ(stored(), asMap(rows));
    for (SectionRow& row : rows)
        row.value = row.value + "|" + row.section;
    write(rows);
    EXPECT_EQ(stored(), asMap(rows));
}

// Keys equal but for their section, their letters' case or a trailing space are keys of their
// own; one key given twice in a batch is refused, naming the row, and nothing of the batch stays
// once its transaction is rolled back.
TEST_F(SectionRows, KeysOfTheirOwnAndAKeyGivenTwice) {
    const std::vector<SectionRow> distinct = {
        {"A", "Klucz", "1"}, {"B", "Klucz", "2"}, {"A", "klucz", "3"}, {"A", "Klucz ", "4"}};
    write(distinct);
    EXPECT_EQ(stored(), asMap(distinct));

    const std::vector<SectionRow> twice = {
        {"C", "Nowy", "1"}, {"A", "Klucz", "zmieniony"}, {"C", "Drugi", "2"}, {"C", "Nowy", "3"}};
    {
        tavelon::odbc::Transaction transaction(db());
        try {
            tavelon::odbc::writeSectionRows(db(), kTable, twice);
            ADD_FAILURE() << "a key given twice was written";
        } catch (const tavelon::odbc::BatchError& e) {
            EXPECT_LT(e.row(), twice.size());
            EXPECT_EQ(e.sqlstate(), "23505") << e.what();
        }
    }
    EXPECT_EQ(stored(), asMap(distinct));
}

} // namespace
