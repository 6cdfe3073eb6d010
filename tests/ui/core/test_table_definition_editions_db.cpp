// One description table, written by the library's createTable, read through both editions of
// the table definitions: the library's TableDefinition and the program's ITableDefinition.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::test::DescriptionTest;

namespace {

using Strings = std::vector<std::string>;

// Turns the program's string list into plain strings, so that it can be compared with the
// library's array through one type.
Strings lines(const kestrel::TStringList& list) {
    Strings out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// The same for the library's array; the text becomes UTF-8, the form in which the program's
// strings are compared here.
Strings lines(const wxArrayString& array) {
    Strings out;
    for (const wxString& s : array)
        out.push_back(s.utf8_string());
    return out;
}

// Holds two connections to one test database: the library's from the base fixture and the
// program's in program_. What one edition writes can thus be read by both.
class TableDefinitionEditions : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        program_.setDataBaseName("TAVELON");
        // The parameter names the database for connect(), so it has to be added before that call.
        program_.Params().Add("Database=" + databaseName());
        program_.connect();
        // The program's definition is built below without a database, so the global one must be
        // this connection. A failure here keeps the test body from running.
        ASSERT_EQ(kestrel::IDatabase::global(), &program_);
    }

    // Every kind of column both programs know, described with every key they read.
    ui::Database::TableDef fixture(const wxString& name, const wxString& history) {
        ui::Database::TableDef def;
        def.name = name;
        def.primaryKey = "\"ID\"";
        // One argument decides two things: a table with a history is made read-only, and the
        // history table, which gets an empty name here, is editable. The test can then tell whose
        // description was read.
        def.historyTable = history;
        def.editable = history.empty();
        // Adds a column and hands back a pointer for its further keys. Each pointer is used up
        // before the next call, because adding a column may move the earlier ones in memory.
        auto add = [&](const char* column, ui::FieldType type, int size, const char* word) {
            auto& c = def.columns.emplace_back(wxString::FromUTF8(column), type, size);
            // The word for the description is given apart from the field type, so a column can
            // have a server type and still no type word, like the last one below.
            c.typeText = word;
            return &c;
        };
        auto* id = add("ID", ui::ftInteger, 0, "integer");
        id->primaryKeyFlag = true;
        id->required = true;
        id->alias = "Identyfikator";
        id->min = 1;
        id->max = 100000;
        auto* name_ = add("Nazwa środka", ui::ftString, 60, "string");
        name_->required = true;
        name_->charRestr = "alpha";
        name_->min = 3;
        name_->max = 60;
        name_->attributes = "NK";
        name_->defaultValue = "bez nazwy";
        auto* kind = add("Rodzaj", ui::ftString, 20, "string");
        kind->lookupTable = "Rodzaje";
        kind->lookupTableSuffixField = "Grupa";
        kind->lookupFallbackTable = "RodzajeInne";
        kind->condEnblField = "Grupa";
        // The empty value in the middle checks that both editions keep it.
        kind->condEnblVal = "a,,b";
        kind->condReqField = "Grupa";
        kind->condReqVal = "x";
        kind->chooseDllFile = "wybor";
        kind->chooseDllFunc = "wybierz";
        kind->verifyDllFile = "test";
        kind->verifyDllFunc = "sprawdz";
        add("Grupa", ui::ftShort, 0, "short")->charRestr = "digit";
        auto* value = add("Wartosc", ui::ftCurrency, 0, "currency");
        // A limit of 0 is set explicitly, to show that it is kept as a limit and not taken for
        // none.
        value->min = 0;
        value->max = 1234567.5f;
        value->calculated = true;
        auto* rate = add("Stawka", ui::ftFloat, 0, "float");
        // No minimum is given, so this column's minimum is not compared later.
        rate->precision = 4;
        rate->max = 99.5f;
        add("Data", ui::ftDate, 0, "date");
        add("Godzina", ui::ftTime, 0, "time");
        add("Nr", ui::ftAutoInc, 0, "autoinc");
        add("Opis", ui::ftText, 0, "text");
        // Known to the library only.
        add("Plik", ui::ftFileName, 120, "filename");
        add("Zdjecie", ui::ftBlob, 0, "blob");
        // An empty type word: the column exists as text on the server but has no type in either
        // edition.
        add("Bez opisu", ui::ftString, 5, "");
        return def;
    }

    kestrel::IDatabase program_;
};

// Writes one description, reads it through both editions and compares them key by key. Where two
// equal but wrong answers would pass, fixed values are checked as well.
TEST_F(TableDefinitionEditions, BothEditionsReadTheSameDescription) {
    ui::Database::TableDef history = fixture("HistWyposazenia", "");
    ui::Database::TableDef table = fixture("Wyposazenie", "HistWyposazenia");
    ownDescription("HistWyposazenia");
    ownDescription("Wyposazenie");
    // The history table is created first, then the table that names it.
    ASSERT_TRUE(database().createTable(&history)) << database().lastError();
    ASSERT_TRUE(database().createTable(&table)) << database().lastError();

    ui::TableDefinition library(database(), "Wyposazenie");
    // No database is passed; SetUp() made sure that the global one is program_.
    kestrel::ITableDefinition program(nullptr);
    // The program's edition reads when the name is set, the library's in its constructor above.
    program.setTableName("Wyposazenie");

    EXPECT_EQ(library.editable(), program.editable());
    // The fixed value backs up the comparison before it, which would also hold if both had missed
    // the key.
    EXPECT_FALSE(program.editable());
    EXPECT_EQ(library.historyTable().utf8_string(), program.historyTable());
    ASSERT_NE(library.historyTableDef(), nullptr);
    ASSERT_NE(program.historyTableDef(), nullptr);
    EXPECT_EQ(library.historyTableDef()->columns().size(),
              static_cast<std::size_t>(program.historyTableDef()->columns().Count()));
    // Editable, while the main table is not: each definition reads its own description and does
    // not take over the other's answer.
    EXPECT_TRUE(library.historyTableDef()->editable());
    EXPECT_TRUE(program.historyTableDef()->editable());
    // Both see the key through the flag set on "ID".
    EXPECT_EQ(library.keyExists(), program.hasPrimaryKey());

    // The type word gives each edition its own type.
    struct Types {
        ui::FieldType library;
        kestrel::TFieldType program;
    };
    // In the order of the add() calls of fixture(), as the loop pairs them by position. Names
    // differ for short and text, and the program has no type of its own for filename and blob, so
    // these share ftUnknown with the column without a word. A new column there needs a row here at
    // the same place.
    const std::vector<Types> types = {
        {ui::ftInteger, kestrel::ftInteger},   {ui::ftString, kestrel::ftString},
        {ui::ftString, kestrel::ftString},     {ui::ftShort, kestrel::ftSmallint},
        {ui::ftCurrency, kestrel::ftCurrency}, {ui::ftFloat, kestrel::ftFloat},
        {ui::ftDate, kestrel::ftDate},         {ui::ftTime, kestrel::ftTime},
        {ui::ftAutoInc, kestrel::ftAutoInc},   {ui::ftText, kestrel::ftMemo},
        {ui::ftFileName, kestrel::ftUnknown},  {ui::ftBlob, kestrel::ftUnknown},
        {ui::ftNone, kestrel::ftUnknown},
    };
    // Both counts are checked before the loop indexes the two lists.
    ASSERT_EQ(library.columns().size(), types.size());
    ASSERT_EQ(program.columns().Count(), static_cast<int>(types.size()));

    for (std::size_t i = 0; i < types.size(); ++i) {
        const ui::TableColumnDef& l = library.columns()[i];
        const kestrel::TASTableColumnDef& p = *program.columns().Items(static_cast<int>(i));
        // Adds the column's name to failure messages, which would otherwise not say which round of
        // the loop failed.
        SCOPED_TRACE(p.DisplayName());
        EXPECT_EQ(l.displayName().utf8_string(), p.DisplayName());
        EXPECT_EQ(l.alias().utf8_string(), p.alias());
        EXPECT_EQ(l.type(), types[i].library);
        EXPECT_EQ(p.type, types[i].program);
        EXPECT_EQ(l.required(), p.required);
        EXPECT_EQ(l.key(), p.PrimaryKey);
        EXPECT_EQ(l.stringRestrictions().minLength(), p.stringRestrictions().minLength());
        EXPECT_EQ(l.stringRestrictions().maxLength(), p.stringRestrictions().maxLength());
        // The two editions have separate enumerations, so the numbers are compared. They agree
        // only while both give the same number to the restrictions used in the fixture.
        EXPECT_EQ(static_cast<int>(l.stringRestrictions().charRestrictions()),
                  static_cast<int>(p.stringRestrictions().charRestrictions()));
        // The two questions are opposites: one asks for a missing default, the other for a present
        // one.
        EXPECT_EQ(l.defaultValue().IsNull(), !p.DefaultValue.isSet());
        // Just "Nazwa środka" has a default; the text is read only where there is one.
        if (!l.defaultValue().IsNull()) {
            EXPECT_EQ(l.defaultValue().GetString().utf8_string(), p.DefaultValue.asString());
        }
        EXPECT_EQ(l.lookupTable().utf8_string(), p.LookupTable);
        EXPECT_EQ(l.lookupTableSuffixField().utf8_string(), p.lookupTableSuffixField());
        EXPECT_EQ(l.lookupFallbackTable().utf8_string(), p.lookupFallbackTable());
        EXPECT_EQ(l.attribs().utf8_string(), p.Attributes);
        EXPECT_EQ(l.calculated(), p.calculated());
        EXPECT_EQ(l.condEnblField().utf8_string(), p.condEnblField());
        EXPECT_EQ(lines(l.condEnblVal()), lines(p.condEnblVal()));
        EXPECT_EQ(l.condReqField().utf8_string(), p.condReqField());
        EXPECT_EQ(lines(l.condReqVal()), lines(p.condReqVal()));
        EXPECT_EQ(l.chooseDynLibFile().utf8_string(), p.chooseDllFile());
        EXPECT_EQ(l.chooseDynLibFunc().utf8_string(), p.chooseDllFunc());
        EXPECT_EQ(l.verifyDynLibFile().utf8_string(), p.verifyDllFile());
        EXPECT_EQ(l.verifyDynLibFunc().utf8_string(), p.verifyDllFunc());
        // Numbers agree where the description gives them; without "Min" and "Max" each
        // edition keeps its own limits.
        if (l.number() && p.number()) {
            EXPECT_EQ(l.numberRestrictions().precision(), p.numberRestrictions().Precision);
        }
    }

    // The return type is spelled out because a lambda would otherwise return a copy instead of a
    // reference to the column's restrictions.
    const auto libraryNumbers = [&](std::size_t i) -> const ui::NumberRestrictions& {
        return library.columns()[i].numberRestrictions();
    };
    // Takes an int because the program's list is indexed by int.
    const auto programNumbers = [&](int i) -> const kestrel::TASNumberRestrictions& {
        return program.columns().Items(i)->numberRestrictions();
    };
    {
        const auto& l = libraryNumbers(0); // ID: 1 to 100000
        const auto& p = programNumbers(0);
        EXPECT_EQ(l.min(), 1.0f);
        EXPECT_EQ(p.Min, 1.0f);
        // 100000 is a whole number far below 2^24, so the float holds it exactly and plain
        // equality is enough.
        EXPECT_EQ(l.max(), 100000.0f);
        EXPECT_EQ(p.Max, 100000.0f);
    }
    {
        const auto& l = libraryNumbers(4); // Wartosc: 0 to 1234567.5, two decimals
        const auto& p = programNumbers(4);
        EXPECT_EQ(l.min(), 0.0f);
        EXPECT_EQ(p.Min, 0.0f);
        EXPECT_EQ(l.max(), 1234567.5f);
        EXPECT_EQ(p.Max, 1234567.5f);
        // The fixture sets no precision for this column: the two decimals come from its being
        // currency.
        EXPECT_EQ(p.Precision, 2);
    }
    {
        const auto& l = libraryNumbers(5); // Stawka: maximum 99.5, four decimals
        const auto& p = programNumbers(5);
        // The minimum is left out, as the description gives none and the editions' own limits may
        // differ.
        EXPECT_EQ(l.max(), 99.5f);
        EXPECT_EQ(p.Max, 99.5f);
        EXPECT_EQ(l.precision(), 4);
        EXPECT_EQ(p.Precision, 4);
    }
    // The values of the conditions as both read them.
    EXPECT_EQ(lines(library.columns()[2].condEnblVal()), (Strings{"a", "", "b"}));
}

} // namespace
