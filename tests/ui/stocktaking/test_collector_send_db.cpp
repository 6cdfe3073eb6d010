// The three sending exchanges on the suite's asset table: a device that records what it is
// given, and the exchange-file device writing a real file.
#include "ui/stocktaking/collector_send.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/result_set.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/Kestrel/KestrelBase/read_witness.h"
#include "tests/ui/stocktaking/recording_collector.h"
#include "ui/core/database.h"
#include "ui/stocktaking/cpt8000_device.h"
#include "ui/stocktaking/file_device.h"
#include "ui/stocktaking/folded_row.h"
#include "ui/stocktaking/register_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::Lines;
using tavelon::test::LogCapture;
using tavelon::test::RecordingDevice;
using tavelon::test::RecordingSink;
using tavelon::test::TemporaryFolder;

namespace {

const char* const done = "notice Zakonczono wysyłanie danych.";
const char* const sendTitle = "progress Wysyłanie danych do urządzenia przenośnego";

wxString u(const char* text) {
    return wxString::FromUTF8(text);
}

// The asset table's code column is "Uzyczenie" (a text, so codes may be empty or start with
// zeros), its location columns Budynek and Pomieszczenie (each with a lookup table) and Status
// (without one).
class CollectorSendTest : public tavelon::test::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "_TavelonD", "Budynki", "Pomieszczenia", "Spisy", "Komisje"});
    }

    void SetUp() override {
        DatabaseTest::SetUp();
        attribute("ID Przedmiotu", "");
        attribute("Uzyczenie", "K");
        attribute("Status", "L");
        db().execute("INSERT INTO \"Budynki\" VALUES ('Główny', 'B1'), ('Boczny', 'B2')");
        db().execute("INSERT INTO \"Pomieszczenia\" VALUES ('Pokój 5', 'P5')");
        db().execute(
            "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Uzyczenie\", \"Ozn Inwent\", "
            "\"Nazwa\", \"Kategoria\", \"Budynek\", \"Pomieszczenie\", \"Status\", "
            "\"Dane Potwierdzone\") VALUES "
            "(1, '1234', 'INW/1', 'Biurko dębowe', 'tavelon', 'Główny', 'Pokój 5', 'x', 'tak'), "
            "(2, '', 'INW/2', 'Krzesło', 'tavelon', 'A', '', 'C', 'nie'), "
            "(3, '123', NULL, 'Szafa', 'tavelon', NULL, 'B', '', NULL)");
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        request_.transmissionParams = "COM2,9600,N,8,1,Brak";
        request_.viewSql = "SELECT \"ID Przedmiotu\", \"Nazwa\" FROM \"Tavelon\" ORDER BY 1";
    }
    void TearDown() override {
        database_.reset();
        DatabaseTest::TearDown();
    }

    // A case of a table on a fixture of its own: made again, nothing sent or shown yet.
    void startCase() {
        TearDown();
        SetUp();
        calls_.clear();
        sink_.shown.clear();
    }

    // Sets the column's attribute letters ("" for none).
    void attribute(const std::string& column, const std::string& letters) {
        db().execute("DELETE FROM \"_TavelonD\" WHERE \"Section\" = ? AND \"Key\" = 'Attributes'",
                     {column});
        if (!letters.empty())
            db().execute("INSERT INTO \"_TavelonD\" VALUES (?, 'Attributes', ?)",
                         {column, letters});
    }

    std::vector<std::string> errors() const { return errorsIn(log_); }
    static std::vector<std::string> errorsIn(const LogCapture& log) {
        std::vector<std::string> out;
        for (const auto& [level, text] : log.records())
            if (level == wxLOG_Error)
                out.push_back(text.utf8_string());
        return out;
    }

    // Sends the item base of the view: the device is opened, gets these items in this order,
    // and is closed, with no error.
    void expectSent(const char* view, const Lines& items) {
        calls_.clear();
        request_.viewSql = view;
        EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendItemData());
        Lines expected = {"open 1 COM2,9600,N,8,1,Brak"};
        expected.insert(expected.end(), items.begin(), items.end());
        expected.push_back("close");
        EXPECT_EQ(calls_, expected);
        EXPECT_TRUE(errors().empty());
    }

    Lines calls_;
    RecordingDevice device_{calls_};
    RecordingSink sink_;
    ExchangeRequest request_;
    std::unique_ptr<Database> database_;
    LogCapture log_;
};

TEST(SentItemCode, GetsAnOddLengthOnlyWithLeadingZerosOn) {
    const struct {
        const char* code;
        bool leadingZeros;
        const char* sent;
    } cases[] = {
        {"1234", true, "01234"}, {"", true, "0"}, {"123", true, "123"}, {"0", true, "0"},
        {"1234", false, "1234"}, {"", false, ""}, {"ąę", true, "0ąę"}, // characters are counted,
                                                                       // not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentItemCode(u(c.code), c.leadingZeros), u(c.sent))
            << c.code << " " << c.leadingZeros;
}

// The fields of a folded row go into as few cells as keep within the 255 characters a cell is
// read in place by their bounds, a separator after each; a field without a bound, or a longer
// one, in a cell of its own, read as it comes.
TEST(FoldedCells, KeepEachCellWithinTheCharactersReadInPlace) {
    const struct {
        const char* what;
        std::vector<int> bounds;
        std::vector<std::size_t> fields; // of each cell
        std::vector<int> lengths;        // of each cell's varchar; -1 for a plain text
    } cases[] = {
        {"the place, a number, five texts", {20, 11, 30, 100, 3, 40, 40}, {7}, {251}},
        {"exactly the characters", {20, 11, 30, 100, 3, 40, 44}, {7}, {255}},
        {"one character more", {20, 11, 30, 100, 3, 40, 45}, {6, 1}, {210, 46}},
        {"a text without a bound", {20, -1, 10}, {1, 1, 1}, {21, -1, 11}},
        {"a text longer than a cell", {300, 5}, {1, 1}, {-1, 6}},
        {"an empty field", {20, 0}, {2}, {22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FoldedField> fields;
        for (std::size_t f = 0; f < c.bounds.size(); ++f)
            fields.push_back({wxString::Format("f%zu", f), c.bounds[f]});
        const std::vector<FoldedCell> cells = foldedCells(fields);
        ASSERT_EQ(cells.size(), c.fields.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].fields, c.fields[i]);
            wxString sql;
            for (std::size_t f = 0; f < c.fields[i]; ++f)
                sql += wxString::Format("%sf%zu||chr(31)", f ? "||" : "", next++);
            EXPECT_EQ(cells[i].sql, c.lengths[i] < 0 ? "(" + sql + ")"
                                                     : wxString::Format("CAST(%s AS varchar(%d))",
                                                                        sql, c.lengths[i]));
        }
    }
}

TEST(FoldedCells, AreSplitOnlyWithTheirFieldsWhole) {
    const struct {
        const char* cell;
        std::size_t fields;
        std::vector<std::string> parts; // none: refused
    } cases[] = {
        {"12\x1f"
         "abc\x1f",
         2,
         {"12", "abc"}},
        {"\x1f\x1f", 2, {"", ""}},
        // Cut short: the last separator is missing.
        {"12\x1f"
         "ab",
         2,
         {}},
        // A field holding the separator, or a value marked as written otherwise.
        {"12\x1f"
         "a\x1f"
         "b\x1f",
         2,
         {}},
        {"12\x1f", 2, {}},
        {"", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.cell)));
        std::vector<std::string_view> out = {"kept"};
        const bool split = unfoldCell(c.cell, c.fields, out);
        EXPECT_EQ(split, !c.parts.empty());
        if (split) {
            EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()), c.parts);
        }
        EXPECT_EQ(out.front(), "kept");
    }
}

// A plan node as the server writes it in XML: its type, its relation to the node above, more of
// its fields, its outputs and the nodes below it.
std::string planNode(const std::string& type, const std::string& parent, const std::string& more,
                     const std::vector<std::string>& outputs, const std::string& below = "") {
    std::string xml = "<Plan><Node-Type>" + type + "</Node-Type>";
    if (!parent.empty())
        xml += "<Parent-Relationship>" + parent + "</Parent-Relationship>";
    xml += more + "<Output>";
    for (const std::string& output : outputs)
        xml += "<Item>" + output + "</Item>";
    xml += "</Output>";
    if (!below.empty())
        xml += "<Plans>" + below + "</Plans>";
    return xml + "</Plan>";
}

std::string tableScan(const std::string& schema, const std::vector<std::string>& outputs,
                      const std::string& parent = "") {
    return planNode("Seq Scan", parent,
                    "<Relation-Name>Tavelon</Relation-Name><Schema>" + schema +
                        "</Schema><Alias>t</Alias>",
                    outputs);
}

std::string explained(const std::string& top) {
    return "<explain xmlns=\"http://www.postgresql.org/2009/explain\">\n<Query>" + top +
           "</Query></explain>";
}

// The rows planned are those of the plan's top node, and only of a plan that can be read.
TEST(PlannedRows, AreThoseOfTheTopNode) {
    const auto rows = [](const std::string& count) {
        return "<Plan-Rows>" + count + "</Plan-Rows>";
    };
    const struct {
        const char* what;
        std::string plan;
        std::optional<double> planned;
    } cases[] = {
        {"a scan", explained(planNode("Seq Scan", "", rows("1000000"), {})), 1000000},
        {"a limit over a sort of a scan",
         explained(planNode("Limit", "", rows("25"), {},
                            planNode("Sort", "Outer", rows("8000"), {},
                                     planNode("Seq Scan", "Outer", rows("8000"), {})))),
         25},
        {"rows in the server's exponent form", explained(planNode("Result", "", rows("1e+07"), {})),
         1e7},
        {"no rows given", explained(planNode("Seq Scan", "", "", {})), std::nullopt},
        {"rows that are no number", explained(planNode("Seq Scan", "", rows("dużo"), {})),
         std::nullopt},
        {"negative rows", explained(planNode("Seq Scan", "", rows("-1"), {})), std::nullopt},
        {"two statements",
         "<explain><Query>" + planNode("Result", "", rows("1"), {}) + "</Query><Query>" +
             planNode("Result", "", rows("1"), {}) + "</Query></explain>",
         std::nullopt},
        {"no plan at all", "<explain><Query>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plannedRows(c.plan), c.planned);
    }
}

// The view's columns holding the register's are found only in a plan that reads the register's
// rows one by one, each by what its output is, not by its name.
TEST(ViewColumnsOfTable, AreFoundOnlyWhereThePlanReadsTheTablesRowsAsTheyAre) {
    using Names = std::vector<std::string>;
    const std::string id = "t.\"ID Przedmiotu\"";
    const std::string sorted = planNode("Sort", "", "", {id, "t.\"Nazwa\""},
                                        tableScan("public", {id, "t.\"Nazwa\""}, "Outer"));
    const struct {
        const char* what;
        std::string plan;
        Names view;
        Names wanted;
        std::optional<Names> held;
    } cases[] = {
        {"a scan of the table",
         explained(tableScan("public", {id, "t.\"Nazwa\"", "upper((t.\"Nazwa\")::text)"})),
         {"ID Przedmiotu", "Nazwa", "Duża"},
         {"Nazwa"},
         Names{"Nazwa"}},
        {"a sorted scan, its sort key after the columns",
         explained(planNode("Sort", "", "", {id, "t.\"Nazwa\"", "t.\"Budynek\""},
                            tableScan("public", {id, "t.\"Nazwa\"", "t.\"Budynek\""}, "Outer"))),
         {"ID Przedmiotu", "Opis"},
         {"Nazwa"},
         Names{"Opis"}},
        {"names left bare, one with a doubled quote",
         explained(tableScan("public", {"\"ID Przedmiotu\"", "nazwa", "\"Na\"\"zwa\""})),
         {"ID Przedmiotu", "a", "b"},
         {"Na\"zwa", "nazwa"},
         Names{"b", "a"}},
        {"the view kept as a derived table, its sort key after its columns",
         explained(planNode(
             "Subquery Scan", "", "<Alias>v</Alias>", {"v.\"ID Przedmiotu\"", "v.a"},
             planNode("Sort", "Subquery", "", {id, "t.\"Nazwa\"", "t.\"Budynek\""},
                      tableScan("public", {id, "t.\"Nazwa\"", "t.\"Budynek\""}, "Outer")))),
         {"ID Przedmiotu", "a"},
         {"Nazwa"},
         Names{"a"}},
        {"a derived table below the top",
         explained(
             planNode("Sort", "", "", {id, "t.\"Nazwa\""},
                      planNode("Subquery Scan", "Outer", "<Alias>x</Alias>", {id, "t.\"Nazwa\""},
                               tableScan("public", {id, "t.\"Nazwa\""}, "Subquery")))),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"the table of another schema",
         explained(tableScan("archiwum", {id, "t.\"Nazwa\""})),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"the item column holding another one",
         explained(tableScan("public", {"t.\"Nazwa\"", id})),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"a column of another alias",
         explained(tableScan("public", {id, "x.\"Nazwa\""})),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"the holder's name twice in the view",
         explained(tableScan("public", {id, "upper((t.\"Nazwa\")::text)", "t.\"Nazwa\""})),
         {"ID Przedmiotu", "Nazwa", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"a wanted column not held",
         explained(tableScan("public", {id, "t.\"Nazwa\""})),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa", "Budynek"},
         std::nullopt},
        {"an init plan below",
         explained(planNode("Sort", "", "", {id, "t.\"Nazwa\""},
                            tableScan("public", {id, "t.\"Nazwa\""}, "Outer") +
                                planNode("Result", "InitPlan", "", {"5"}))),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"a join",
         explained(planNode("Hash Join", "", "", {id, "t.\"Nazwa\""}, sorted)),
         {"ID Przedmiotu", "Nazwa"},
         {"Nazwa"},
         std::nullopt},
        {"no table read",
         explained(planNode("Result", "", "", {"3"})),
         {"ID Przedmiotu"},
         {},
         std::nullopt},
        {"no plan at all", "<explain><Query>", {"ID Przedmiotu"}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            viewColumnsOfTable(c.plan, c.view, "public", "Tavelon", "ID Przedmiotu", c.wanted),
            c.held);
    }
}

TEST_F(CollectorSendTest, TheItemBaseSendsEachItemOfTheViewWithItsLocationPath) {
    request_.leadingZeros = true;
    // The totals row of the view comes first and is passed over.
    request_.viewSql = "SELECT * FROM (SELECT \"ID Przedmiotu\", \"Nazwa\" FROM \"Tavelon\" "
                       "UNION ALL SELECT NULL, 'Razem') v ORDER BY 1 NULLS FIRST";
    EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendItemData());

    EXPECT_EQ(calls_, (Lines{
                          "open 1 COM2,9600,N,8,1,Brak",
                          // A lookup hit in both lookup tables.
                          "item 01234|INW/1|Biurko dębowe|B1/P5/x|tak",
                          // Misses keep the stored value; an empty one keeps its place.
                          "item 0|INW/2|Krzesło|A//C|nie",
                          "item 123||Szafa|B/|",
                          "close",
                      }));
    EXPECT_EQ(sink_.shown, (Lines{sendTitle, "progress end", done}));
    EXPECT_EQ(sink_.lastProgress, "Wysyłanie danych do urządzenia przenośnego (3) ...");
    EXPECT_TRUE(errors().empty());
    // Support reads how many items went out.
    EXPECT_TRUE(log_.contains(wxLOG_Debug,
                              "Item base: 3 items written to the device, 0 gone from \"Tavelon\""));
}

TEST_F(CollectorSendTest, WithoutSTwoLocationsAndLeadingZerosOff) {
    attribute("Ozn Inwent", "");
    attribute("Status", "");
    // A view repeating an item sends it twice, in the view's order.
    request_.viewSql = "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" > 1 "
                       "UNION ALL SELECT 3 ORDER BY 1 DESC";
    EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendItemData());
    EXPECT_EQ(calls_, (Lines{
                          "open 1 COM2,9600,N,8,1,Brak",
                          "item 123|-|Szafa|B|",
                          "item 123|-|Szafa|B|",
                          "item |-|Krzesło|A/|nie",
                          "close",
                      }));
}

// A view reading the register's rows as they are gives the fields from its own columns, found by
// what they hold rather than by their names; any other view is joined to the register, whose
// fields are sent whatever the view shows under their names.
TEST_F(CollectorSendTest, AViewOfTheRegistersOwnRowsIsReadAsItIsAnyOtherIsJoined) {
    const char* const desk = "item 1234|INW/1|Biurko dębowe|B1/P5/x|tak";
    const char* const chair = "item |INW/2|Krzesło|A//C|nie";
    const char* const wardrobe = "item 123||Szafa|B/|";
    const struct {
        const char* what;
        const char* view;
        bool own;
        Lines items;
    } cases[] = {
        {"every column, in an order of its own",
         "SELECT * FROM \"Tavelon\" ORDER BY 1 DESC",
         true,
         {wardrobe, chair, desk}},
        {"columns renamed and swapped, a Polish name among them",
         "SELECT t.\"Nazwa\" AS \"Uzyczenie\", t.\"Uzyczenie\" AS \"Nazwa\", t.\"ID Przedmiotu\", "
         "t.\"Ozn Inwent\" AS \"Znak\", t.\"Budynek\", t.\"Pomieszczenie\", t.\"Status\", "
         "t.\"Dane Potwierdzone\" AS \"Potwierdził łącznik\" FROM \"Tavelon\" t "
         "WHERE t.\"ID Przedmiotu\" < 3 ORDER BY t.\"Nazwa\"",
         true,
         {desk, chair}},
        {"ordered by a column it does not show",
         "SELECT \"ID Przedmiotu\", \"Uzyczenie\", \"Nazwa\", \"Ozn Inwent\", \"Budynek\", "
         "\"Pomieszczenie\", \"Status\", \"Dane Potwierdzone\" FROM \"Tavelon\" "
         "ORDER BY \"Kategoria\", \"Uzyczenie\" DESC",
         true,
         {desk, wardrobe, chair}},
        {"the first rows of an order",
         "SELECT * FROM \"Tavelon\" ORDER BY \"Nazwa\" DESC LIMIT 2",
         true,
         {wardrobe, chair}},
        {"a column worked out under the register's name",
         "SELECT \"ID Przedmiotu\", \"Uzyczenie\", upper(\"Nazwa\") AS \"Nazwa\", \"Ozn Inwent\", "
         "\"Budynek\", \"Pomieszczenie\", \"Status\", \"Dane Potwierdzone\" FROM \"Tavelon\" "
         "ORDER BY 1",
         false,
         {desk, chair, wardrobe}},
        {"another row's fields beside each item",
         "SELECT a.\"ID Przedmiotu\", b.\"Uzyczenie\", b.\"Nazwa\", b.\"Ozn Inwent\", "
         "b.\"Budynek\", b.\"Pomieszczenie\", b.\"Status\", b.\"Dane Potwierdzone\" "
         "FROM \"Tavelon\" a JOIN \"Tavelon\" b ON b.\"ID Przedmiotu\" = 4 - a.\"ID Przedmiotu\" "
         "ORDER BY 1",
         false,
         {desk, chair, wardrobe}},
        {"rows chosen by a subquery",
         "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\" IN (SELECT 3 UNION ALL SELECT 1) "
         "ORDER BY 1",
         false,
         {desk, wardrobe}},
        {"a sent column missing",
         "SELECT \"ID Przedmiotu\", \"Nazwa\" FROM \"Tavelon\" ORDER BY 1",
         false,
         {desk, chair, wardrobe}},
    };
    const auto ownReads = [&] {
        const auto records = log_.records();
        return std::count_if(records.begin(), records.end(), [](const auto& record) {
            return record.first == wxLOG_Debug &&
                   record.second.Contains("Item base: the view's own columns hold the fields");
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = ownReads();
        expectSent(c.view, c.items);
        EXPECT_EQ(ownReads() - before, c.own ? 1 : 0);
    }
}

// The view's order, repetitions and items not in the register hold whether the view is joined
// to the items' fields in one statement or, where it cannot be, read before them.
TEST_F(CollectorSendTest, TheItemsFollowTheViewInEveryFormOfIt) {
    attribute("Ozn Inwent", "");
    attribute("Status", "");
    struct Case {
        const char* what;
        const char* view;
        Lines items;
        long gone;
    };
    const Case cases[] = {
        {"an order the table does not keep, an item twice, one not in the register",
         "SELECT 3 AS \"ID Przedmiotu\" UNION ALL SELECT 99 UNION ALL SELECT 1 UNION ALL "
         "SELECT 2 UNION ALL SELECT 3;",
         {"item 123|-|Szafa|B|", "item 1234|-|Biurko dębowe|B1/P5|tak", "item |-|Krzesło|A/|nie",
          "item 123|-|Szafa|B|"},
         1},
        {"identifiers as texts, which only the view's own read takes",
         "SELECT CAST(\"ID Przedmiotu\" AS TEXT) AS \"ID Przedmiotu\" FROM \"Tavelon\" "
         "UNION ALL SELECT '98' ORDER BY 1 DESC",
         {"item 123|-|Szafa|B|", "item |-|Krzesło|A/|nie", "item 1234|-|Biurko dębowe|B1/P5|tak"},
         1},
        {"no item at all", "SELECT 5 AS \"ID Przedmiotu\" WHERE false", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSent(c.view, c.items);
        EXPECT_TRUE(log_.contains(wxLOG_Debug, "Item base: " + std::to_string(c.items.size()) +
                                                   " items written to the device, " +
                                                   std::to_string(c.gone) +
                                                   " gone from \"Tavelon\""));
    }
}

// The send plans its read for every row of the view, without compiling its expressions, and then
// gives the session its own planner settings back, whether the read went through (joined or of
// the view's own columns), was made again without the join, or failed.
TEST_F(CollectorSendTest, TheSessionKeepsItsPlannerSetting) {
    const auto shown = [&](const std::string& name) {
        std::string value;
        EXPECT_TRUE(database_->useConnection([&](tavelon::odbc::Connection& connection) {
            value = connection.query("SHOW " + name).at(0, 0).toString();
        }));
        return value;
    };
    const auto setting = [&] { return shown("cursor_tuple_fraction"); };
    ASSERT_TRUE(database_->useConnection([](tavelon::odbc::Connection& connection) {
        connection.execute("SET cursor_tuple_fraction = 0.3");
        connection.execute("SET jit = on");
    }));
    const struct {
        const char* view;
        bool sent;
    } cases[] = {
        {"SELECT \"ID Przedmiotu\" FROM \"Tavelon\" ORDER BY 1 DESC", true},
        {"SELECT * FROM \"Tavelon\"", true},
        {"SELECT CAST(\"ID Przedmiotu\" AS TEXT) AS \"ID Przedmiotu\" FROM \"Tavelon\"", true},
        {"SELECT \"ID Przedmiotu\" FROM \"Brak tabeli\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        request_.viewSql = c.view;
        EXPECT_EQ(CollectorSend(*database_, device_, sink_, request_).sendItemData(), c.sent);
        EXPECT_EQ(setting(), "0.3");
        EXPECT_EQ(shown("jit"), "on");
    }
}

TEST_F(CollectorSendTest, TheLocationListsGiveEverySectionWithItsLookupRows) {
    EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendLocations());
    EXPECT_EQ(calls_, (Lines{
                          "open 1 COM2,9600,N,8,1,Brak",
                          "section Budynek",
                          "pair B1|Główny",
                          "pair B2|Boczny",
                          "section Pomieszczenie",
                          "pair P5|Pokój 5",
                          // No lookup table: the section alone.
                          "section Status",
                          "close",
                      }));
    EXPECT_EQ(sink_.shown, (Lines{done}));
}

// Across a network every round trip counts: a lookup list is read whole as its statement runs,
// where the driver's cursor on the server would take a second round trip to close.
TEST_F(CollectorSendTest, ALookupListIsReadWholeWithoutACursor) {
    const tavelon::test::ReadWitness witness(db(), "Budynki");
    for (const bool items : {false, true}) {
        SCOPED_TRACE(items ? "the item base" : "the locations");
        CollectorSend send(*database_, device_, sink_, request_);
        ASSERT_TRUE(items ? send.sendItemData() : send.sendLocations());
        EXPECT_TRUE(errors().empty());
        std::string sent;
        ASSERT_TRUE(database_->useConnection([&](tavelon::odbc::Connection& connection) {
            sent = connection.query(tavelon::test::ReadWitness::question()).at(0, 0).toString();
        }));
        EXPECT_NE(sent.find("Budynki"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("declare"), std::string::npos) << sent;
    }
}

TEST_F(CollectorSendTest, TheCommissionsOfTheStocktakingGoWithTheirMembersSeparatedByTabs) {
    db().execute("INSERT INTO \"Spisy\" (\"Nazwa\", \"Data rozpoczęcia\") VALUES "
                 "('Spis 2024', '2024-12-01'), ('Spis 2023', '2023-12-01')");
    db().execute("INSERT INTO \"Komisje\" VALUES ('Spis 2024', 'Komisja A', 'tajne1', "
                 "'Jan, Ewa'), ('Spis 2024', 'Komisja B', NULL, 'Ola'), "
                 "('Spis 2023', 'Stara', 'inne', 'Piotr')");
    request_.stocktakingName = "Spis 2024";
    EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendCommissions());
    EXPECT_EQ(calls_, (Lines{
                          "open 1 COM2,9600,N,8,1,Brak",
                          "triple tajne1|Komisja A|Jan\t Ewa",
                          "triple |Komisja B|Ola",
                          "close",
                      }));
    EXPECT_EQ(sink_.shown, (Lines{done}));
    EXPECT_FALSE(log_.anyContains("tajne1"));
}

// The infrared collector keeps nothing: each send is refused before anything is opened.
TEST_F(CollectorSendTest, ADeviceThatKeepsNoDataIsRefusedByEachSend) {
    Cpt8000Device infrared;
    device_.stores = false;
    for (MobileDevice* device :
         {static_cast<MobileDevice*>(&device_), static_cast<MobileDevice*>(&infrared)}) {
        CollectorSend send(*database_, *device, sink_, request_);
        EXPECT_FALSE(send.sendItemData());
        EXPECT_FALSE(send.sendLocations());
        EXPECT_FALSE(send.sendCommissions());
    }
    const std::vector<std::string> refusals = {
        "Ten typ kolektora nie przechowuje informacji o przedmiotach.",
        "Ten typ kolektora nie przechowuje informacji o lokalizacjach.",
        "Ten typ kolektora nie przechowuje informacji o komisjach.",
    };
    std::vector<std::string> twice = refusals;
    twice.insert(twice.end(), refusals.begin(), refusals.end());
    EXPECT_EQ(errors(), twice);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(sink_.shown.empty());
}

// What cannot be read opens nothing; what the device did not take is no completed send.
TEST_F(CollectorSendTest, AFailedReadOrAnIncompleteSendEndsWithItsErrorAndNoEndMessage) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        bool (CollectorSend::*send)();
        const char* error;
        Lines calls;
    } cases[] = {
        {"view query",
         [this] { request_.viewSql = "SELECT * FROM nic"; },
         &CollectorSend::sendItemData,
         "Nie można odczytać przedmiotów bieżącego widoku.",
         {}},
        {"view without ids",
         [this] { request_.viewSql = "SELECT \"Nazwa\" FROM \"Tavelon\""; },
         &CollectorSend::sendItemData,
         "Bieżący widok nie zawiera kolumny \"ID Przedmiotu\".",
         {}},
        {"lookup table gone",
         [this] { db().execute("DROP TABLE \"Pomieszczenia\""); },
         &CollectorSend::sendLocations,
         "Nie można odczytać tabeli pomocniczej \"Pomieszczenia\" kolumny \"Pomieszczenie\".",
         {}},
        {"no K column",
         [this] { attribute("Uzyczenie", ""); },
         &CollectorSend::sendItemData,
         "Nie znaleziono kolumny z atrybutem K, N lub U.",
         {}},
        {"close refused",
         [this] { device_.closes = false; },
         &CollectorSend::sendLocations,
         "Nie wszystkie dane dotarły do urządzenia przenośnego: wysyłanie danych nie zostało "
         "zakończone.",
         {"open 1 COM2,9600,N,8,1,Brak", "section Budynek", "pair B1|Główny", "pair B2|Boczny",
          "section Pomieszczenie", "pair P5|Pokój 5", "section Status", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        device_.closes = true;
        LogCapture log;
        c.prepare();
        EXPECT_FALSE((CollectorSend(*database_, device_, sink_, request_).*c.send)());
        ASSERT_FALSE(log.records().empty());
        EXPECT_TRUE(log.contains(wxLOG_Error, u(c.error)));
        EXPECT_EQ(calls_, c.calls);
        for (const std::string& shown : sink_.shown)
            EXPECT_NE(shown, done);
    }
}

// "/" joins the parts of a location path: a part holding one would come back as other
// locations, so the send is refused before the device opens. A stored value holding "/" whose
// lookup code is clean goes as its code.
TEST_F(CollectorSendTest, ALocationHoldingASlashIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* what;
        std::vector<std::string> prepare;
        bool (CollectorSend::*send)();
        const char* error; // empty: the send goes through
    } cases[] = {
        {"a building code, in the item base",
         {"UPDATE \"Budynki\" SET \"Kod\" = 'A/1' WHERE \"Kod\" = 'B1'"},
         &CollectorSend::sendItemData,
         "Kod lokalizacji \"A/1\" tabeli \"Budynki\" zawiera znak \"/\""},
        {"a building code, in the location lists",
         {"UPDATE \"Budynki\" SET \"Kod\" = 'A/1' WHERE \"Kod\" = 'B2'"},
         &CollectorSend::sendLocations,
         "Kod lokalizacji \"A/1\" tabeli \"Budynki\" zawiera znak \"/\""},
        {"a stored room sent as itself",
         {"UPDATE \"Tavelon\" SET \"Pomieszczenie\" = 'P/1' WHERE \"ID Przedmiotu\" = 3"},
         &CollectorSend::sendItemData,
         "Lokalizacja \"P/1\" kolumny \"Pomieszczenie\" tabeli \"Tavelon\" zawiera znak \"/\""},
        {"a status without a lookup table",
         {"UPDATE \"Tavelon\" SET \"Status\" = 'x/y' WHERE \"ID Przedmiotu\" = 1"},
         &CollectorSend::sendItemData,
         "Lokalizacja \"x/y\" kolumny \"Status\" tabeli \"Tavelon\" zawiera znak \"/\""},
        {"a stored room only the locations list would send",
         {"UPDATE \"Tavelon\" SET \"Pomieszczenie\" = 'P/1' WHERE \"ID Przedmiotu\" = 3"},
         &CollectorSend::sendLocations,
         ""},
        {"a stored value holding a slash goes as its clean code",
         {"UPDATE \"Pomieszczenia\" SET \"Pomieszczenie\" = 'Pokój 5/6'",
          "UPDATE \"Tavelon\" SET \"Pomieszczenie\" = 'Pokój 5/6' WHERE \"ID Przedmiotu\" = 1"},
         &CollectorSend::sendItemData,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        for (const std::string& statement : c.prepare)
            db().execute(statement);
        LogCapture log;
        const bool sent = (CollectorSend(*database_, device_, sink_, request_).*c.send)();
        if (*c.error == '\0') {
            EXPECT_TRUE(sent);
            EXPECT_EQ(sink_.shown.back(), done);
            continue;
        }
        EXPECT_FALSE(sent);
        EXPECT_TRUE(log.contains(wxLOG_Error, u(c.error))) << testing::PrintToString(errors());
        EXPECT_TRUE(calls_.empty());
        EXPECT_TRUE(sink_.shown.empty());
    }
    // The item base's path of the last case.
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), "item 1234|INW/1|Biurko dębowe|B1/P5/x|tak"),
              calls_.end());
}

// The session ends while the item base is read (the server ends it, as an administrator's
// pg_terminate_backend does, at one item of the view, once): the send stops there with one
// message naming the lost connection, sends nothing, and the next send goes whole on a new
// session. Late in a large view of the register's own rows, many chunks of rows were handed to
// the thread that splits them, and some went to the temporary file, before the session ended.
TEST_F(CollectorSendTest, ASessionEndedDuringTheReadStopsTheSendWithOneMessage) {
    const struct {
        const char* what;
        int added;           // items added after the fixture's three, from 10 on
        int endsAt;          // the item where the session ends
        const char* columns; // of the view
        const char* read;    // a debug line the read gives before the session ends; "" for any
    } cases[] = {
        {"early in the view's items", 3000, 1500, "\"ID Przedmiotu\"", ""},
        {"late in a view of the register's own rows", 25000, 20000, "*",
         "Item base: the view's own columns hold the fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        LogCapture log;
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Uzyczenie\", \"Nazwa\", "
                     "\"Kategoria\", \"Status\") SELECT i, i::text, 'Krzesło', 'tavelon', 'x' "
                     "FROM generate_series(10, " +
                     std::to_string(9 + c.added) + ") AS i");
        db().execute("CREATE SEQUENCE IF NOT EXISTS \"SesjaKoniec\"");
        db().execute("SELECT setval('\"SesjaKoniec\"', 1, false)");
        request_.viewSql =
            std::string("SELECT ") + c.columns +
            " FROM \"Tavelon\" WHERE CASE WHEN \"ID Przedmiotu\" = " + std::to_string(c.endsAt) +
            " AND nextval('\"SesjaKoniec\"') = 1 THEN "
            "pg_terminate_backend(pg_backend_pid()) ELSE TRUE END";

        EXPECT_FALSE(CollectorSend(*database_, device_, sink_, request_).sendItemData());
        const std::vector<std::string> said = errorsIn(log);
        ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind("Utracono połączenie z serwerem bazy danych", 0), 0u) << said[0];
        EXPECT_NE(said[0].find("Nic nie zostało wysłane do urządzenia."), std::string::npos)
            << said[0];
        EXPECT_TRUE(calls_.empty()) << testing::PrintToString(calls_);
        EXPECT_TRUE(sink_.shown.empty());
        EXPECT_TRUE(log.contains(wxLOG_Debug, c.read));

        request_.viewSql = "SELECT \"ID Przedmiotu\" FROM \"Tavelon\"";
        EXPECT_TRUE(CollectorSend(*database_, device_, sink_, request_).sendItemData());
        EXPECT_EQ(errorsIn(log).size(), 1u);
        // Open, the 3 items of the fixture and those added, close.
        EXPECT_EQ(calls_.size(), static_cast<std::size_t>(5 + c.added));
        EXPECT_EQ(sink_.shown.back(), done);
    }
}

TEST_F(CollectorSendTest, CancellingTheDeviceSendsNothingAndSaysNothing) {
    device_.opens = false;
    EXPECT_FALSE(CollectorSend(*database_, device_, sink_, request_).sendItemData());
    EXPECT_EQ(calls_, (Lines{"open 1 COM2,9600,N,8,1,Brak"}));
    EXPECT_TRUE(sink_.shown.empty());
    EXPECT_TRUE(errors().empty());
}

// The exchange file device behind the sender: the file as the collector reads it.
class CollectorSendFileTest : public CollectorSendTest {
protected:
    struct Chooser : FileChooser {
        wxString path;
        wxString fileToSave(const wxString&) override { return path; }
        wxString fileToOpen(const wxString&) override { return {}; }
        bool replaceExisting(const wxString&) override { return true; }
    };
    std::filesystem::path file(const std::string& name = "spis.txt") const {
        return folder_ / name;
    }
    std::unique_ptr<FileDevice> device(const std::string& name = "spis.txt") {
        auto chooser = std::make_unique<Chooser>();
        chooser->path = wxString::FromUTF8(file(name).string());
        return std::make_unique<FileDevice>(std::move(chooser));
    }
    std::string contents(const std::string& name = "spis.txt") const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sends the item base to a file of its own, folded or read cell by cell; whether it was
    // sent, with the most items the send held and the file's contents.
    bool sendToFile(bool fold, std::size_t& mostHeld, std::string& sent) {
        const std::string name = fold ? "folded.txt" : "cells.txt";
        const auto file = device(name);
        CollectorSend send(*database_, *file, sink_, request_);
        send.foldRows(fold);
        if (!send.sendItemData())
            return false;
        mostHeld = send.mostItemsHeld();
        sent = contents(name);
        return true;
    }
    // 25,000 more items, 100000 to 124999, in two buildings.
    void addManyItems() {
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Uzyczenie\", \"Ozn Inwent\", "
                     "\"Nazwa\", \"Kategoria\", \"Budynek\", \"Pomieszczenie\", \"Status\", "
                     "\"Dane Potwierdzone\") SELECT g, g::text, 'INW/' || g, 'Przedmiot ' || g, "
                     "'tavelon', CASE WHEN g % 2 = 0 THEN 'Główny' ELSE 'Boczny' END, 'Pokój 5', "
                     "(g % 3)::text, 'tak' FROM generate_series(100000, 124999) g");
    }
    // The item base sent folded and cell by cell, each send checked by check with its log and
    // holding a chunk at most; the two files, the folded one first.
    std::array<std::string, 2>
    sendBothWays(const std::function<void(bool fold, const LogCapture& log)>& check) {
        std::array<std::string, 2> files;
        for (const bool fold : {true, false}) {
            LogCapture log;
            std::size_t mostHeld = 0;
            EXPECT_TRUE(sendToFile(fold, mostHeld, files[fold ? 0 : 1]))
                << testing::PrintToString(errorsIn(log));
            check(fold, log);
            EXPECT_LE(mostHeld, sendChunkItems);
        }
        return files;
    }
    TemporaryFolder folder_{"tavelon-collector-send"};
};

TEST_F(CollectorSendFileTest, TheItemBaseIsWrittenToTheFileInItsCodePage) {
    request_.leadingZeros = true;
    const auto file = device();
    EXPECT_TRUE(CollectorSend(*database_, *file, sink_, request_).sendItemData());
    // Windows-1250: ę is EA, ó F3, ł B3.
    EXPECT_EQ(contents(), "01234\tINW/1\tBiurko d\xEA"
                          "bowe\tB1/P5/x\ttak\r\n"
                          "0\tINW/2\tKrzes\xB3o\tA//C\tnie\r\n"
                          "123\t\tSzafa\tB/\t\r\n");
    EXPECT_EQ(sink_.shown.back(), done);
}

// The exchange file written item by item, as a collector that is no exchange file is given
// the items.
struct ItemByItemFileDevice : FileDevice {
    using FileDevice::FileDevice;
    bool takesItemLines() const override { return false; }
};

// For the exchange file the lines are made while the items are read and go out a chunk at a
// time: the file is the one the device writes item by item, the code page's letters converted,
// what is only shown cleared of tabs and line ends, the chunks in the view's order.
TEST_F(CollectorSendFileTest, TheLinesMadeWhileReadingAreTheLinesTheDeviceWrites) {
    addManyItems();
    db().execute("UPDATE \"Tavelon\" SET \"Nazwa\" = 'Zażółć\tgęślą\r\njaźń ' || "
                 "\"ID Przedmiotu\", \"Ozn Inwent\" = 'Ω' WHERE \"ID Przedmiotu\" % 7 = 0");
    const char* const views[] = {
        "SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\" DESC",
        "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" % 3 <> 1",
    };
    for (const char* view : views) {
        SCOPED_TRACE(view);
        request_.viewSql = view;
        std::array<std::string, 2> files;
        for (const bool lines : {true, false}) {
            LogCapture log;
            auto chooser = std::make_unique<Chooser>();
            chooser->path = wxString::FromUTF8(file().string());
            std::unique_ptr<FileDevice> device =
                lines ? std::make_unique<FileDevice>(std::move(chooser))
                      : std::make_unique<ItemByItemFileDevice>(std::move(chooser));
            CollectorSend send(*database_, *device, sink_, request_);
            ASSERT_TRUE(send.sendItemData()) << testing::PrintToString(errorsIn(log));
            EXPECT_LE(send.mostItemsHeld(), sendChunkItems);
            files[lines ? 0 : 1] = contents();
        }
        EXPECT_EQ(files[0], files[1]);
        // Windows-1250: ż BF, ó F3, ł B3, ć E6; Ω is not in it.
        EXPECT_NE(files[0].find("\t?\tZa\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9  ja\x9F\xF1 119994\t"),
                  std::string::npos);
        EXPECT_GT(std::count(files[0].begin(), files[0].end(), '\n'), 2 * sendChunkItems);
    }
}

// An item base of 25,000 items, generated on the server, in a view's order the table does not
// keep: the file holds every item in that order, while memory held a chunk of them.
TEST_F(CollectorSendFileTest, AManyItemBaseIsWrittenWholeWhileAChunkIsHeld) {
    addManyItems();
    request_.viewSql = "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" >= "
                       "100000 ORDER BY \"Nazwa\" DESC";
    // The file's lines as the server writes them from the rule alone.
    const std::string expected =
        db().query("SELECT string_agg(g || E'\\t' || 'INW/' || g || E'\\t' || 'Przedmiot ' || g "
                   "|| E'\\t' || CASE WHEN g % 2 = 0 THEN 'B1' ELSE 'B2' END || '/P5/' || g % 3 "
                   "|| E'\\ttak\\r\\n', '' ORDER BY 'Przedmiot ' || g DESC) FROM "
                   "generate_series(100000, 124999) g")
            .at(0, 0)
            .toString();
    const auto file = device();
    CollectorSend send(*database_, *file, sink_, request_);
    EXPECT_TRUE(send.sendItemData());
    EXPECT_EQ(contents(), expected);
    EXPECT_GT(send.mostItemsHeld(), 0u);
    EXPECT_LE(send.mostItemsHeld(), sendChunkItems);
    EXPECT_EQ(sink_.lastProgress, "Wysyłanie danych do urządzenia przenośnego (25000) ...");
    EXPECT_EQ(sink_.shown.back(), done);
}

// A view of most of the register has the whole register read and each of its rows put where
// the view holds its item; a view of a few items has them joined. Either way the file is the
// file of the read cell by cell, which joins every view, in the view's order with its
// repetitions, without the items gone from the register or the rows without an item.
TEST_F(CollectorSendFileTest, AViewOfMostOfTheRegisterIsPlacedAndSendsAsJoined) {
    addManyItems();
    db().execute("ANALYZE \"Tavelon\"");
    const char* const placed = "Item base: the register read whole, its rows placed";
    const struct {
        const char* what;
        const char* view;
        bool placed;
        long lines;
        long gone;
    } cases[] = {
        {"every item in an order the register does not keep, one twice, one gone, a totals row",
         "SELECT \"ID Przedmiotu\", \"Nazwa\" FROM \"Tavelon\" UNION ALL SELECT 100007, "
         "'Przedmiot 5' UNION ALL SELECT 99, 'Przedmiot 7' UNION ALL SELECT NULL, 'Razem' "
         "ORDER BY 2 DESC, 1",
         true, 25004, 1},
        {"most items, a column worked out in place of the location",
         "SELECT \"ID Przedmiotu\", \"Budynek\" || '/' || \"Pomieszczenie\" AS \"Miejsce\" "
         "FROM \"Tavelon\" WHERE \"ID Przedmiotu\" > 100010 ORDER BY \"Uzyczenie\" DESC",
         true, 24989, 0},
        {"a few items", "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" < 100",
         false, 3, 0},
        {"every item as a text, read by the view's own read",
         "SELECT CAST(\"ID Przedmiotu\" AS TEXT) AS \"ID Przedmiotu\" FROM \"Tavelon\" "
         "ORDER BY 1 DESC",
         false, 25003, 0},
        {"every item and one below zero, which the places do not keep",
         "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" UNION ALL SELECT -4 ORDER BY 1 DESC", false,
         25003, 1},
        {"items that are no whole numbers, none of them in the register",
         "SELECT \"ID Przedmiotu\" + 0.5 AS \"ID Przedmiotu\" FROM \"Tavelon\"", false, 0, 25003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        request_.viewSql = c.view;
        const auto files = sendBothWays([&](bool fold, const LogCapture& log) {
            EXPECT_EQ(log.contains(wxLOG_Debug, placed), fold && c.placed);
            EXPECT_TRUE(log.contains(wxLOG_Debug, "Item base: " + std::to_string(c.lines) +
                                                      " items written to the device, " +
                                                      std::to_string(c.gone) +
                                                      " gone from \"Tavelon\""));
        });
        EXPECT_EQ(files[0], files[1]);
        EXPECT_EQ(std::count(files[0].begin(), files[0].end(), '\n'), c.lines);
    }
}

// A row the folded read cannot split, late in a large view: many chunks of rows before it were
// split on their own thread and kept, some in the temporary file. Nothing of that read is kept:
// the send reads again cell by cell and writes the file the read cell by cell writes alone.
TEST_F(CollectorSendFileTest, ARowTheFoldedReadCannotSplitLateInTheViewLeavesNothingOfIt) {
    addManyItems();
    db().execute("UPDATE \"Tavelon\" SET \"Nazwa\" = 'Przed' || chr(31) || 'miot' "
                 "WHERE \"ID Przedmiotu\" = 120000");
    db().execute("ANALYZE \"Tavelon\"");
    const struct {
        const char* what;
        const char* view;
        const char* read; // how the folded read went about the view
    } cases[] = {
        {"the register's own rows", "SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"",
         "Item base: the view's own columns hold the fields"},
        {"every item, its fields placed or joined",
         "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"",
         "Item base: the view is not the register's rows as they are"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        request_.viewSql = c.view;
        const auto files = sendBothWays([&](bool fold, const LogCapture& log) {
            EXPECT_TRUE(log.contains(wxLOG_Debug, c.read));
            EXPECT_EQ(log.contains(wxLOG_Debug, "a row the folded read cannot split"), fold);
            EXPECT_FALSE(log.contains(wxLOG_Debug, "Item base: the fields read folded"));
        });
        EXPECT_EQ(files[0], files[1]);
        EXPECT_EQ(std::count(files[0].begin(), files[0].end(), '\n'), 25003);
        EXPECT_NE(files[0].find("\n119999\tINW/119999\tPrzedmiot 119999\t"), std::string::npos);
        EXPECT_NE(files[0].find("\n120000\tINW/120000\t"), std::string::npos);
        EXPECT_NE(files[0].find("\n124999\tINW/124999\tPrzedmiot 124999\t"), std::string::npos);
    }
}

// The server restarts between two sends of a large item base in one process: the second goes
// on a new session through the same threaded read, says nothing of the restart and writes the
// file the first wrote.
TEST_F(CollectorSendFileTest, ASendAfterAServerRestartWritesTheSameFile) {
    addManyItems();
    request_.viewSql = "SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"";
    LogCapture log;
    std::size_t mostHeld = 0;
    std::string before;
    ASSERT_TRUE(sendToFile(true, mostHeld, before)) << testing::PrintToString(errorsIn(log));
    tavelon::test::ownCluster().restart();
    tavelon::test::reconnectIfEnded(db(), connectionString());
    std::string after;
    ASSERT_TRUE(sendToFile(true, mostHeld, after)) << testing::PrintToString(errorsIn(log));
    EXPECT_TRUE(errorsIn(log).empty()) << testing::PrintToString(errorsIn(log));
    EXPECT_TRUE(log.contains(wxLOG_Debug, "Item base: the fields read folded"));
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 25003);
    EXPECT_EQ(after, before);
}

// The server ends the session late in a large read for the exchange file, many chunks of
// lines already made: one message, no file, nothing shown; the next send of the same program
// writes the whole file.
TEST_F(CollectorSendFileTest, ASessionEndedDuringTheReadLeavesNoFile) {
    addManyItems();
    db().execute("CREATE SEQUENCE IF NOT EXISTS \"SesjaKoniec\"");
    db().execute("SELECT setval('\"SesjaKoniec\"', 1, false)");
    request_.viewSql = "SELECT * FROM \"Tavelon\" WHERE CASE WHEN \"ID Przedmiotu\" = 120000 AND "
                       "nextval('\"SesjaKoniec\"') = 1 THEN pg_terminate_backend(pg_backend_pid()) "
                       "ELSE TRUE END";
    LogCapture log;
    const auto ended = device();
    EXPECT_FALSE(CollectorSend(*database_, *ended, sink_, request_).sendItemData());
    const std::vector<std::string> said = errorsIn(log);
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("Utracono połączenie z serwerem bazy danych", 0), 0u) << said[0];
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(sink_.shown.empty());

    const auto next = device();
    EXPECT_TRUE(CollectorSend(*database_, *next, sink_, request_).sendItemData());
    EXPECT_EQ(errorsIn(log).size(), 1u);
    const std::string sent = contents();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 25003);
    EXPECT_EQ(sink_.shown.back(), done);
}

// A value the exchange file cannot carry: the location lists stop as they write it, their file
// removed; the item base refuses it while it reads, before the device is opened or anything is
// shown. Neither gives the end message.
TEST_F(CollectorSendFileTest, AValueTheFileCannotCarryLeavesNoFileAndNoEndMessage) {
    const struct {
        const char* what;
        const char* change;
        bool (CollectorSend::*send)();
        const char* error;
        bool opened;
    } cases[] = {
        {"a location code holding a tab, in the location lists",
         "UPDATE \"Budynki\" SET \"Kod\" = 'B\t2' WHERE \"Kod\" = 'B2'",
         &CollectorSend::sendLocations, "Nie wszystkie dane dotarły do urządzenia", true},
        {"a location code holding a tab, in an item's path",
         "UPDATE \"Budynki\" SET \"Kod\" = 'B\t2' WHERE \"Kod\" = 'B2'",
         &CollectorSend::sendItemData, "bo zawiera znak tabulacji", false},
        {"an item's code outside the file's code page",
         "UPDATE \"Tavelon\" SET \"Uzyczenie\" = 'Ω12' WHERE \"ID Przedmiotu\" = 3",
         &CollectorSend::sendItemData, "spoza strony kodowej Windows-1250", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        db().execute(c.change);
        db().execute("UPDATE \"Tavelon\" SET \"Budynek\" = 'Boczny' WHERE \"ID Przedmiotu\" = 2");
        LogCapture log;
        const auto file = device();
        EXPECT_FALSE((CollectorSend(*database_, *file, sink_, request_).*c.send)());
        const std::vector<std::string> shown = errorsIn(log);
        ASSERT_EQ(shown.size(), c.opened ? 2u : 1u) << testing::PrintToString(shown);
        EXPECT_NE(shown.back().find(c.error), std::string::npos) << shown.back();
        EXPECT_FALSE(std::filesystem::exists(this->file()));
        // The item base's progress comes once the device is open.
        if (!c.opened) {
            EXPECT_TRUE(sink_.shown.empty()) << testing::PrintToString(sink_.shown);
        }
        for (const std::string& step : sink_.shown)
            EXPECT_NE(step, done);
    }
}

TEST_F(CollectorSendFileTest, ALocationHoldingASlashLeavesNoFile) {
    db().execute("UPDATE \"Budynki\" SET \"Kod\" = 'A/1' WHERE \"Kod\" = 'B1'");
    for (bool (CollectorSend::*send)() :
         {&CollectorSend::sendLocations, &CollectorSend::sendItemData}) {
        sink_.shown.clear();
        LogCapture log;
        const auto file = device();
        EXPECT_FALSE((CollectorSend(*database_, *file, sink_, request_).*send)());
        EXPECT_TRUE(log.contains(wxLOG_Error, u("Kod lokalizacji \"A/1\" tabeli \"Budynki\"")));
        EXPECT_FALSE(std::filesystem::exists(this->file()));
        EXPECT_TRUE(sink_.shown.empty());
    }
}

// On PostgreSQL the server folds each item's fields into one text, written as the driver
// would write each cell. For every type a sent column may have, the file of the folded read is
// the file of the read cell by cell; where a value or a type is not written alike, the send
// reads cell by cell instead.
TEST_F(CollectorSendFileTest, TheFoldedReadWritesTheFileOfTheReadCellByCell) {
    const char* const folded = "Item base: the fields read folded";
    const struct {
        const char* type;
        std::vector<const char*> values; // SQL constants
        bool foldedRead;
    } cases[] = {
        {"boolean", {"TRUE", "FALSE", "NULL"}, true},
        {"smallint", {"-32768", "0", "32767"}, true},
        {"integer", {"-5", "2147483647", "NULL"}, true},
        {"bigint", {"9223372036854775807", "-9223372036854775808", "0"}, true},
        {"numeric",
         {"1.50", "1e20", "'NaN'", "-12345678901234567890.123456789", "0.000001", "-0"},
         true},
        {"numeric(15,2)", {"-0.05", "0", "123.4", "9999999999999.99", "NULL"}, true},
        {"numeric(10,0)", {"12", "-7", "0"}, true},
        {"numeric(2,2)", {"-0.99", "0.5", "'NaN'"}, true},
        {"numeric(2,5)", {"-0.00099", "0.00001"}, true},
        // A negative scale, which the catalogue reader does not take as a type name.
        {"numeric(2,-3)", {"-99000", "12000"}, false},
        {"date", {"'2024-01-05'", "'0001-01-01'", "'0999-12-31'", "'9999-12-31'", "NULL"}, true},
        {"timestamp",
         {"'2024-01-05 10:20:30.5'", "'2024-01-05 10:20:30.000001'", "'2024-02-29 23:59:59.123456'",
          "'0001-01-01 00:00:00'", "'9999-12-31 23:59:59.999999'", "NULL"},
         true},
        {"timestamp(0)", {"'1999-12-31 23:59:59'", "'2024-01-05 10:20:30.6'"}, true},
        {"time", {"'10:20:30.123456'", "'00:00:00'", "'24:00:00'", "'08:00:00.5'"}, true},
        {"time(0)", {"'23:59:59'", "NULL"}, true},
        {"character(5)", {"'ab'", "''", "'żółć'", "'ĄĘŚ  '"}, true},
        {"varchar(40)", {"'Zażółć gęślą jaźń'", "''", "NULL", "'a|b;c,d\"e''f\\\\g'"}, true},
        {"text", {"'Łódź'", "' spacje '", "'x' || repeat('y', 5000)"}, true},
        // Longer than a cell the reader holds in place: a cell of its own, read in pieces.
        {"varchar(300)", {"repeat('żółć', 75)", "'x'", "NULL"}, true},
        // Polish letters up to the column's length, in a cell of as many characters.
        {"varchar(200)", {"repeat('ąę', 100)", "''"}, true},
        // A field holding the separator: the whole read cell by cell.
        {"text", {"'Łódź'", "'a' || chr(31) || 'b'"}, false},
        // Dates and timestamps the driver writes otherwise than the server.
        {"date", {"'2024-01-05'", "'infinity'"}, false},
        {"date", {"'-infinity'"}, false},
        {"date", {"'0044-03-15 BC'"}, false},
        {"date", {"'10000-01-01'"}, false},
        {"timestamp", {"'2024-01-05 10:20:30'", "'infinity'"}, false},
        {"timestamp", {"'0001-12-31 23:59:59 BC'"}, false},
        // Types whose text is not known to be the driver's.
        {"timestamptz", {"'2024-01-05 10:20:30.25+01'"}, false},
        {"double precision", {"0.1", "1e100"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.values.front());
        TearDown();
        SetUp();
        db().execute(std::string("ALTER TABLE \"Tavelon\" ADD COLUMN \"Próba\" ") + c.type);
        int id = 10;
        for (const char* value : c.values) {
            const std::string key = std::to_string(id);
            db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Uzyczenie\", "
                         "\"Kategoria\", \"Próba\") VALUES (" +
                         key + ", 'K" + key + "', 'tavelon', CAST(" + value + " AS " + c.type +
                         "))");
            ++id;
        }
        attribute("Próba", "U");
        std::string files[2];
        for (const bool fold : {true, false}) {
            LogCapture log;
            std::size_t mostHeld = 0;
            ASSERT_TRUE(sendToFile(fold, mostHeld, files[fold ? 0 : 1]))
                << testing::PrintToString(errors());
            EXPECT_EQ(log.contains(wxLOG_Debug, folded), fold && c.foldedRead);
        }
        EXPECT_EQ(files[0], files[1]);
        EXPECT_EQ(std::count(files[1].begin(), files[1].end(), '\n'),
                  static_cast<long>(3 + c.values.size()));
    }
}

} // namespace
