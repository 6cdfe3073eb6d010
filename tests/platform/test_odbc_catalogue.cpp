#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    db().execute("CREATE TABLE \"A_B\" (\"only_in_underscore\" INTEGER)");
    db().execute("CREATE TABLE \"AxB\" (\"only_in_x\" VARCHAR(10))");
    db().execute("CREATE TABLE \"A%B\" (\"only_in_percent\" DATE)");
    // "_TavelonD" is the asset table's description (db/).
    db().execute("CREATE TABLE \"xTavelonD\" (\"wrong\" INTEGER)");

    EXPECT_EQ(names(db().columns("A_B")), std::vector<std::string>{"only_in_underscore"});
    EXPECT_EQ(names(db().columns("AxB")), std::vector<std::string>{"only_in_x"});
    EXPECT_EQ(names(db().columns("A%B")), std::vector<std::string>{"only_in_percent"});
    EXPECT_EQ(names(db().columns("_TavelonD")),
              (std::vector<std::string>{"Section", "Key", "Value"}));
    EXPECT_TRUE(db().columns("A__B").empty());
}

TEST_F(OdbcCatalogue, ColumnsOfAnotherSchemaAreLeftOut) {
    db().execute("CREATE SCHEMA \"other\"");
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
    EXPECT_EQ(columns[0].size, 40);
    EXPECT_FALSE(columns[0].nullable);
    EXPECT_EQ(columns[1].name, "Wartość");
    EXPECT_EQ(columns[1].typeName, "numeric");
    EXPECT_EQ(columns[1].decimals, 2);
    EXPECT_EQ(columns[2].position, 3);
}

} // namespace
