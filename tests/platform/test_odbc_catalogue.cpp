/*
 * Checks the catalogue calls of a connection, tables(), columns() and columnsOfEveryTable(),
 * against the schema's own tables and others the tests create. Table names are chosen in sets that
 * differ only where SQL's LIKE has a wildcard, so a lookup that took a name for a pattern would
 * bring in foreign columns. The column names tell which table they came from, and names() reduces
 * a description to them. The last test uses the answers for single tables as the yardstick for the
 * answer covering all of them.
 */
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

std::vector<std::string> names(const std::vector<ColumnInfo>& columns) {
    std::vector<std::string> out;
    for (const auto& c : columns)
        out.push_back(c.name);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class OdbcCatalogue : public DatabaseTest {};

TEST_F(OdbcCatalogue, SchemaTablesAreListed) {
    auto tables = db().tables();
    for (const char* table : {"_SETTINGS", "_VIEWS", "_SYSTEM", "_TRANSLATIONS"})
        EXPECT_TRUE(contains(tables, table)) << table;
    EXPECT_EQ(db().currentSchema(), "public");
    EXPECT_EQ(db().query("SELECT \"Value\" FROM \"_SYSTEM\" WHERE \"Section\" = 'Application' "
                         "AND \"Key\" = 'Version'")
                  .at(0, 0)
                  .text(),
              "1.9.30");
}

TEST_F(OdbcCatalogue, PatternCharactersInTableNamesMatchOnlyThemselves) {
    // As a LIKE pattern either "A_B" or "A%B" matches all three of these tables, so an unescaped
    // lookup would return three columns instead of one.
    db().execute("CREATE TABLE \"A_B\" (\"only_in_underscore\" INTEGER)");
    db().execute("CREATE TABLE \"AxB\" (\"only_in_x\" VARCHAR(10))");
    db().execute("CREATE TABLE \"A%B\" (\"only_in_percent\" DATE)");
    // "_TavelonD" is the asset table's description (db/).
    db().execute("CREATE TABLE \"xTavelonD\" (\"wrong\" INTEGER)");

    EXPECT_EQ(names(db().columns("A_B")), std::vector<std::string>{"only_in_underscore"});
    EXPECT_EQ(names(db().columns("AxB")), std::vector<std::string>{"only_in_x"});
    EXPECT_EQ(names(db().columns("A%B")), std::vector<std::string>{"only_in_percent"});
    // Taken as a pattern, the leading underscore would also match the x of "xTavelonD" and add its
    // column "wrong".
    EXPECT_EQ(names(db().columns("_TavelonD")),
              (std::vector<std::string>{"Section", "Key", "Value"}));
    // A name no table has gives an empty list, not an exception.
    EXPECT_TRUE(db().columns("A__B").empty());
}

TEST_F(OdbcCatalogue, ColumnsOfAnotherSchemaAreLeftOut) {
    db().execute("CREATE SCHEMA \"other\"");
    // Same table name as in the public schema: a lookup by name alone would add "foreign" to the
    // three columns expected below.
    db().execute("CREATE TABLE \"other\".\"_SETTINGS\" (\"foreign\" INTEGER)");
    EXPECT_EQ(names(db().columns("_SETTINGS")),
              (std::vector<std::string>{"Section", "Key", "Value"}));
    EXPECT_FALSE(contains(db().tables(), "foreign"));
}

TEST_F(OdbcCatalogue, ColumnDescriptionsCarryTypeAndSize) {
    db().execute("CREATE TABLE \"Opis kolumn\" (\"Nazwa środka\" VARCHAR(40) NOT NULL, "
                 "\"Wartość\" NUMERIC(15,2), \"Data\" DATE)");
    auto columns = db().columns("Opis kolumn");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, "Nazwa środka");
    // For a VARCHAR the size is the declared length, here 40.
    EXPECT_EQ(columns[0].size, 40);
    EXPECT_FALSE(columns[0].nullable);
    EXPECT_EQ(columns[1].name, "Wartość");
    EXPECT_EQ(columns[1].typeName, "numeric");
    EXPECT_EQ(columns[1].decimals, 2);
    // Positions count from 1, so the column at index 2 has position 3.
    EXPECT_EQ(columns[2].position, 3);
}

// The one question for every table answers for each table what a question of its own does:
// names with pattern characters, other schemas' tables left out, types, sizes and positions.
TEST_F(OdbcCatalogue, EveryTablesColumnsAtOnceAreEachTablesOwn) {
    db().execute("CREATE TABLE \"N_A\" (\"only_in_underscore\" INTEGER)");
    db().execute("CREATE TABLE \"NxA\" (\"only_in_x\" VARCHAR(10), \"drugi\" DATE)");
    db().execute("CREATE TABLE \"Opis naraz\" (\"Nazwa środka\" VARCHAR(40) NOT NULL, "
                 "\"Wartość\" NUMERIC(15,2), \"Data\" DATE)");
    db().execute("CREATE SCHEMA \"inny\"");
    db().execute("CREATE TABLE \"inny\".\"Obca\" (\"foreign\" INTEGER)");

    const std::map<std::string, std::vector<ColumnInfo>> every = db().columnsOfEveryTable();
    EXPECT_EQ(every.count("Obca"), 0u);
    for (const std::string& table : db().tables()) {
        const auto found = every.find(table);
        // Must stop the test here, because the lines below dereference the iterator.
        ASSERT_NE(found, every.end()) << table;
        const std::vector<ColumnInfo> own = db().columns(table);
        // Equal sizes are required before the loop indexes both lists with the same c.
        ASSERT_EQ(found->second.size(), own.size()) << table;
        for (std::size_t c = 0; c < own.size(); ++c) {
            EXPECT_EQ(found->second[c].name, own[c].name) << table;
            EXPECT_EQ(found->second[c].sqlType, own[c].sqlType) << table;
            EXPECT_EQ(found->second[c].typeName, own[c].typeName) << table;
            EXPECT_EQ(found->second[c].size, own[c].size) << table;
            EXPECT_EQ(found->second[c].decimals, own[c].decimals) << table;
            EXPECT_EQ(found->second[c].nullable, own[c].nullable) << table;
            EXPECT_EQ(found->second[c].position, own[c].position) << table;
        }
    }
    // Spelled out because the loop only compares two answers with each other and would pass if
    // both were wrong in the same way.
    EXPECT_EQ(names(every.at("NxA")), (std::vector<std::string>{"only_in_x", "drugi"}));
    EXPECT_EQ(every.at("Opis naraz").at(2).position, 3);
}

} // namespace
