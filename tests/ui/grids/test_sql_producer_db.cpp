// The SELECT of a grid view run on the real server: every PostgreSQL form the producer writes
// runs, and gives the rows a user expects.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::utf8;

namespace {

// Assets with two identical rows, a quote, Polish letters and amounts a float cannot hold.
class ProducerOnServer : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Srodki\" (\"Nazwa\" VARCHAR(40), \"Opis\" TEXT, "
                     "\"Kwota\" NUMERIC(15,2), \"Inne\" INTEGER, \"Typ\" VARCHAR(10))");
        // "Inne" is described nowhere and "Opis" gets no "Max". The last test relies on both: it
        // expects type ftNone for the first and a maximum length of -1 for the second.
        describe("Srodki", "Nazwa", "Type", "string");
        describe("Srodki", "Nazwa", "Max", "40");
        describe("Srodki", "Opis", "Type", "string");
        describe("Srodki", "Kwota", "Type", "currency");
        describe("Srodki", "Typ", "Type", "string");
        describe("Srodki", "Typ", "Max", "10");
        describe("Srodki", "Typ", "LookupTable", "Typy");
        // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. The quotes are
        // doubled only for the SQL literal: the stored texts are it's and O'Brien.
        db().execute("INSERT INTO \"Srodki\" VALUES ('Komputer', 'biurowy', 100.00, 1, 'A'), "
                     "('Komputer', 'biurowy', 100.00, 1, 'A'), "
                     "('Koń Łódź', 'it''s', 16777217, 2, 'B'), "
                     "('O''Brien', 'x', 123456789, 3, 'C')");
        // Made after the table and its descriptions exist. The producer gets only a raw pointer to
        // it, so the definition must outlive the producer.
        table_ = std::make_unique<TableDefinition>(database(), "Srodki");
        ASSERT_EQ(table_->columns().size(), 5u);
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
    }
    void TearDown() override {
        // The producer goes before the definition it points to, and both go before the base
        // fixture ends.
        producer_.reset();
        table_.reset();
        DescriptionTest::TearDown();
    }

    SqlProducer& producer() { return *producer_; }
    // The reference points into the producer's list: keep() replaces that list and addComputed()
    // may move it, so take the reference again after either.
    SqlUnitDef& unit(const char* name) {
        for (SqlUnitDef& u : producer().units())
            if (u.displayName() == utf8(name))
                return u;
        ADD_FAILURE() << "no unit " << name;
        return producer().units().front();
    }
    // Keeps only the named units, in this order.
    void keep(const std::vector<const char*>& names) {
        // Copies are gathered first because unit() searches the very list that is then replaced.
        std::vector<SqlUnitDef> kept;
        for (const char* name : names)
            kept.push_back(unit(name));
        producer().units() = kept;
    }
    SqlUnitDef& addComputed(const char* name, const char* sql, FieldType type) {
        SqlUnitDef computed(database());
        computed.setNative(false);
        computed.setDisplayName(utf8(name));
        computed.setSql(utf8(sql));
        computed.setType(type);
        // Returns the copy in the list, not the local object, so settings made through it reach
        // the statement. Being last in the list, its cell ends each row.
        return producer().units().emplace_back(computed);
    }

    // Every row of the statement, each as its cells' texts joined by "|" (NULL as "-").
    std::vector<std::string> rows() {
        // Generated anew on every call, so a test can change a filter and call rows() again.
        const wxString sql = producer().generateSelectCommand();
        Query query = database().openQuery(sql);
        EXPECT_TRUE(query.isValid()) << sql.utf8_string() << "\n"
                                     << database().lastError().utf8_string();
        std::vector<std::string> result;
        while (query.next()) {
            std::string row;
            for (unsigned c = 1; c <= query.columnsCount(); ++c) {
                const wxVariant cell = query[c];
                // A text "-" would look like NULL here; no value in the table is one.
                row += (c > 1 ? "|" : "") +
                       (cell.IsNull() ? std::string("-") : cell.MakeString().utf8_string());
            }
            result.push_back(row);
        }
        return result;
    }

private:
    std::unique_ptr<TableDefinition> table_;
    std::unique_ptr<SqlProducer> producer_;
};

TEST_F(ProducerOnServer, TheWorkedExampleRuns) {
    producer().setTotalsRowEnabled(true);
    keep({"Nazwa", "Typ"});
    unit("Nazwa").filterSettings()->listSelected().Add("Ko*");
    unit("Nazwa").setSortType(sortAscending);
    unit("Typ").filterSettings()->listSelected().Add("A");
    unit("Typ").filterSettings()->listSelected().Add("B");
    // The aggregate groups the rows: the two Komputer rows of 100 become one of 200. The lower
    // bound of 150 applies to that sum, since neither row alone would pass it. The total is 200 +
    // 16777217 = 16777417.
    SqlUnitDef& sum = addComputed("Suma", "SUM(\"Kwota\")", ftCurrency);
    sum.filterSettings()->setFromChecked(true);
    sum.filterSettings()->setRangeFrom(150);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|Komputer|A|200", "1|Koń Łódź|B|16777217",
                                                "2|TOTAL|-|16777417"}));
}

TEST_F(ProducerOnServer, IdenticalRowsStayTwoAndTheTotalsRowComesLastOnce) {
    producer().setTotalsRowEnabled(true);
    keep({"Nazwa", "Kwota"});
    unit("Nazwa").filterSettings()->listSelected().Add("Kom*");
    // Without an aggregate nothing is grouped, so both equal rows must come back, where a UNION
    // without ALL would merge them. "Kwota" is not summed, so its total is NULL.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|Komputer|100", "1|Komputer|100", "2|TOTAL|-"}));

    // No row matches: the totals row alone, still once.
    unit("Nazwa").filterSettings()->listSelected()[0] = "nic*";
    EXPECT_EQ(rows(), (std::vector<std::string>{"2|TOTAL|-"}));
}

TEST_F(ProducerOnServer, TheTotalsRowSumsEveryRowOnce) {
    producer().setTotalsRowEnabled(true);
    keep({"Typ"});
    addComputed("Suma", "SUM(\"Kwota\")", ftCurrency);
    // Descending by text, TOTAL would come before C; the leading 1 or 2 keeps it last. The sum is
    // 200 + 16777217 + 123456789 = 140234206.
    unit("Typ").setSortType(sortDescending);
    // "Typ" holds 10 characters, enough for the label.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|C|123456789", "1|B|16777217", "1|A|200",
                                                "2|TOTAL|140234206"}));
}

TEST_F(ProducerOnServer, MasksWithAQuoteAndPolishLetters) {
    keep({"Nazwa"});
    // In "Ko? *" the question mark stands for one letter, ń, and a space must follow, which rules
    // out Komputer. "K*^*" shows that the caret is not dropped: "K**" would find all three rows
    // starting with K.
    const struct {
        const char* mask;
        std::vector<std::string> rows;
    } cases[] = {
        {"O'B*", {"O'Brien"}},   {"*łódź", {}}, // LIKE is case-sensitive
        {"*Łódź", {"Koń Łódź"}}, {"Ko? *", {"Koń Łódź"}}, {"K*^*", {}},
    };
    for (const auto& c : cases) {
        // Masks in one list are alternatives, as A and B are in the first test, so an earlier mask
        // left here would add its rows.
        unit("Nazwa").filterSettings()->listSelected().Clear();
        unit("Nazwa").filterSettings()->listSelected().Add(utf8(c.mask));
        EXPECT_EQ(rows(), c.rows) << c.mask;
    }
}

TEST_F(ProducerOnServer, BoundsAboveAFloatsPrecisionAreExact) {
    keep({"Kwota"});
    unit("Kwota").setSortType(sortAscending);
    UnitDefFilterSettings& bounds = *unit("Kwota").filterSettings();
    bounds.setFromChecked(true);
    bounds.setRangeFrom(16777217);
    bounds.setToChecked(true);
    bounds.setRangeTo(123456789);
    // Both bounds are inclusive. Moving each one inwards by 1 then leaves out both rows, and the
    // 100.00 rows stay below either range.
    EXPECT_EQ(rows(), (std::vector<std::string>{"16777217", "123456789"}));
    bounds.setRangeFrom(16777218);
    bounds.setRangeTo(123456788);
    EXPECT_EQ(rows(), std::vector<std::string>{});
}

TEST_F(ProducerOnServer, UnlimitedTextAndAColumnWithoutTypeInTheTotalsRow) {
    producer().setTotalsRowEnabled(true);
    keep({"Inne", "Opis"});
    ASSERT_EQ(unit("Inne").type(), ftNone);
    ASSERT_EQ(unit("Opis").stringRestrictions().maxLength(), -1);
    addComputed("Ile", "COUNT(*)", ftInteger);
    unit("Inne").setSortType(sortAscending);
    // The label goes to the first text column, here the second unit, while "Inne" stays NULL. The
    // counts 2, 1 and 1 add up to 4.
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"1|1|biurowy|2", "1|2|it's|1", "1|3|x|1", "2|-|TOTAL|4"}));
}

} // namespace
