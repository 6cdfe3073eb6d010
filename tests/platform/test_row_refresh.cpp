// Shown rows brought up to date from the rows read again, without a server: each fresh row
// replaces its shown row, leaves when it no longer passes the filter, or comes in where the
// sort puts it; and the server's state read from the refresh's last two columns.

#include "platform/odbc/result_set.h"
#include "platform/row_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavelon::odbc::CellType;
using tavelon::odbc::CellView;
using tavelon::odbc::Date;
using tavelon::odbc::ResultColumn;
using tavelon::odbc::ResultSet;
using tavelon::platform::applyFreshRows;
using tavelon::platform::RowChanges;
using tavelon::platform::SortField;

// One row of the shown columns: a key, a name, an amount and a day, each may be null.
struct Row {
    std::int64_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> amount;
    std::optional<Date> day;
};

ResultColumn column(const char* name, CellType type) {
    ResultColumn c;
    c.name = name;
    c.cellType = type;
    return c;
}

std::vector<ResultColumn> shownColumns() {
    return {column("id", CellType::Integer), column("name", CellType::Text),
            column("amount", CellType::Decimal), column("day", CellType::Date)};
}

std::vector<CellView> cells(const Row& row) {
    std::vector<CellView> line(4);
    line[0].type = CellType::Integer;
    line[0].integer = row.id;
    if (row.name) {
        line[1].type = CellType::Text;
        line[1].text = *row.name;
    }
    if (row.amount) {
        line[2].type = CellType::Decimal;
        line[2].text = *row.amount;
    }
    if (row.day) {
        line[3].type = CellType::Date;
        line[3].date = *row.day;
    }
    return line;
}

ResultSet shownOf(const std::vector<Row>& rows) {
    std::vector<std::vector<CellView>> all;
    for (const Row& row : rows)
        all.push_back(cells(row));
    return ResultSet::fromRows(shownColumns(), all);
}

// The rows read again: the shown columns, then the filter's mark (1 passes, 0 does not, none
// for the row of nulls that stands for no row).
ResultSet freshOf(const std::vector<std::pair<Row, std::optional<int>>>& rows) {
    std::vector<ResultColumn> columns = shownColumns();
    columns.push_back(column("passes", CellType::Integer));
    std::vector<std::vector<CellView>> all;
    for (const auto& [row, mark] : rows) {
        std::vector<CellView> line = cells(row);
        CellView passes;
        if (mark) {
            passes.type = CellType::Integer;
            passes.integer = *mark;
        }
        line.push_back(passes);
        all.push_back(line);
    }
    return ResultSet::fromRows(columns, all);
}

// The shown rows as the grids keep them: a result set changed in place.
class Shown : public tavelon::platform::ShownRows {
public:
    explicit Shown(ResultSet rows)
        : rows_(std::move(rows)) {}
    const ResultSet& rows() const override { return rows_; }
    void replaceRow(std::size_t row, const ResultSet& from, std::size_t fromRow) override {
        rows_.replaceRow(row, from, fromRow);
    }
    void insertRow(std::size_t row, const ResultSet& from, std::size_t fromRow) override {
        rows_.insertRow(row, from, fromRow);
        if (current >= 0 && static_cast<std::int64_t>(row) <= current)
            ++current;
    }
    void removeRow(std::size_t row) override {
        rows_.removeRow(row);
        if (static_cast<std::int64_t>(row) < current)
            --current;
        current = std::min<std::int64_t>(current, static_cast<std::int64_t>(rows_.rowCount()) - 1);
    }
    void takeRows(ResultSet rows, const tavelon::platform::RowPlaces& places) override {
        if (current >= 0)
            current = places(static_cast<std::size_t>(current));
        rows_ = std::move(rows);
        ++rebuilds;
    }
    // The key of the current row, -1 for none.
    std::int64_t currentKey() const {
        return current < 0 ? -1 : rows_.cell(static_cast<std::size_t>(current), 0).integer;
    }

    // The row the cursor stands on, kept on its record as the grids keep it.
    std::int64_t current = -1;
    int rebuilds = 0;

    // Each row as "id:name".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rows_.rowCount(); ++r)
            out.push_back(rows_.at(r, 0).toString() + ":" + rows_.at(r, 1).toString());
        return out;
    }

private:
    ResultSet rows_;
};

Row named(std::int64_t id, std::optional<std::string> name) {
    return Row{id, std::move(name), std::nullopt, std::nullopt};
}

// A row not shown before comes in where the server's sort would put it: by several fields,
// upwards and downwards, nulls after every value going up and before them going down, after
// the rows equal to it; without a sort it is appended.
TEST(RowRefreshPlacement, ANewRowGoesWhereTheSortPutsIt) {
    const Row newcomer{9, "Maszyna", "10.50", Date{2024, 3, 1}};
    const struct {
        const char* what;
        std::vector<Row> shown;
        std::vector<SortField> sort;
        std::vector<std::string> after;
    } cases[] = {
        {"by name upwards",
         {named(1, "Biurko"), named(2, "Krzesło"), named(3, "Regał")},
         {{1, false}},
         {"1:Biurko", "2:Krzesło", "9:Maszyna", "3:Regał"}},
        {"by name downwards",
         {named(3, "Regał"), named(2, "Krzesło"), named(1, "Biurko")},
         {{1, true}},
         {"3:Regał", "9:Maszyna", "2:Krzesło", "1:Biurko"}},
        {"after the rows equal to it",
         {named(1, "Maszyna"), named(2, "Maszyna"), named(3, "Regał")},
         {{1, false}},
         {"1:Maszyna", "2:Maszyna", "9:Maszyna", "3:Regał"}},
        {"before nulls going up",
         {named(1, "Regał"), named(2, std::nullopt)},
         {{1, false}},
         {"9:Maszyna", "1:Regał", "2:"}},
        {"after nulls going down",
         {named(2, std::nullopt), named(1, "Regał"), named(3, "Biurko")},
         {{1, true}},
         {"2:", "1:Regał", "9:Maszyna", "3:Biurko"}},
        {"amounts as numbers, not as texts",
         {Row{1, "a", "9.25", {}}, Row{2, "b", "10.25", {}}, Row{3, "c", "100", {}}},
         {{2, false}},
         {"1:a", "2:b", "9:Maszyna", "3:c"}},
        {"by day, then by name",
         {Row{3, "Krzesło", {}, Date{2024, 2, 28}}, Row{1, "Biurko", {}, Date{2024, 3, 1}},
          Row{4, "Regał", {}, Date{2024, 3, 1}}, Row{2, "Aaa", {}, Date{2024, 3, 2}}},
         {{3, false}, {1, false}},
         {"3:Krzesło", "1:Biurko", "9:Maszyna", "4:Regał", "2:Aaa"}},
        {"no sort: appended",
         {named(1, "Regał"), named(2, "Biurko")},
         {},
         {"1:Regał", "2:Biurko", "9:Maszyna"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown(shownOf(c.shown));
        const RowChanges changes =
            applyFreshRows(shown, freshOf({{newcomer, 1}}), 0, {"9"}, c.sort);
        EXPECT_EQ(shown.lines(), c.after);
        EXPECT_EQ(changes.inserted, 1);
        EXPECT_EQ(changes.replaced, 0);
        EXPECT_EQ(changes.removed, 0);
        ASSERT_GE(changes.firstKeyRow, 0);
        EXPECT_EQ(shown.lines()[static_cast<std::size_t>(changes.firstKeyRow)], "9:Maszyna");
    }
}

// A row changed so that the filter no longer takes it leaves the view; one that still passes
// is replaced, and goes where the sort puts it when its sort field changed; an asked row the server
// no longer has is gone; a row others changed that the view never showed and the filter refuses
// stays out; the row of nulls stands for no row.
TEST(RowRefreshFilter, ARowTheFilterNoLongerTakesLeaves) {
    Shown shown(
        shownOf({named(1, "Biurko"), named(2, "Krzesło"), named(3, "Regał"), named(4, "Szafa")}));
    const ResultSet fresh = freshOf({{named(2, "Krzesło obrotowe"), 0},
                                     {named(3, "Aaa"), 1},
                                     {named(7, "Stół"), 0},
                                     {Row{}, std::nullopt}});
    const RowChanges changes = applyFreshRows(shown, fresh, 0, {"2", "4", "3"}, {{1, false}});
    EXPECT_EQ(shown.lines(), (std::vector<std::string>{"3:Aaa", "1:Biurko"}));
    EXPECT_EQ(changes.replaced, 1);
    EXPECT_EQ(changes.removed, 2);
    EXPECT_EQ(changes.inserted, 0);
    // The first key asked for is no longer shown.
    EXPECT_EQ(changes.firstKeyRow, -1);

    // Nothing read again and nothing asked: the rows stay as they were.
    const RowChanges none = applyFreshRows(shown, freshOf({{Row{}, std::nullopt}}), 0, {}, {});
    EXPECT_EQ(shown.lines(), (std::vector<std::string>{"3:Aaa", "1:Biurko"}));
    EXPECT_EQ(none.replaced + none.removed + none.inserted, 0);
}

// A few changes are made row by row; a row that moves, or many changes, rebuild the rows in
// one pass. Either way the rows end as the sort orders them, and the cursor stays on its
// record, or goes to the row that followed a record gone from the table, which alone counts as
// gone (a row that left the filter does not).
TEST(RowRefreshRebuild, TheRowsEndSortedAndTheCursorStaysOnItsRecord) {
    const std::vector<Row> start = {named(1, "Biurko"), named(2, "Fotel"), named(3, "Krzesło"),
                                    named(4, "Lampa"),  named(5, "Regał"), named(6, "Szafa"),
                                    named(7, "Tablica")};
    using Fresh = std::vector<std::pair<Row, std::optional<int>>>;
    const struct {
        const char* what;
        Fresh fresh;
        std::vector<std::string> asked;
        std::int64_t cursorOn;
        std::vector<std::string> after;
        std::int64_t cursorAfter;
        int rebuilds;
        std::vector<std::size_t> gone;
    } cases[] = {
        {"one changed, its sort field kept",
         {{Row{3, "Krzesło", "12.00", std::nullopt}, 1}},
         {},
         3,
         {"1:Biurko", "2:Fotel", "3:Krzesło", "4:Lampa", "5:Regał", "6:Szafa", "7:Tablica"},
         3,
         0,
         {}},
        {"one renamed past others, the cursor on it",
         {{named(2, "Stół"), 1}},
         {},
         2,
         {"1:Biurko", "3:Krzesło", "4:Lampa", "5:Regał", "2:Stół", "6:Szafa", "7:Tablica"},
         2,
         1,
         {}},
        {"the cursor's row deleted among many changes",
         {{named(1, "Awizo"), 1},
          {named(8, "Drabina"), 1},
          {named(9, "Zegar"), 1},
          {named(6, "Szafa"), 0},
          {named(7, "Tablica"), 1},
          {Row{}, std::nullopt}},
         {"4"},
         4,
         {"1:Awizo", "8:Drabina", "2:Fotel", "3:Krzesło", "5:Regał", "7:Tablica", "9:Zegar"},
         5,
         1,
         {3}},
        {"the last row deleted under the cursor among many changes",
         {{named(1, "Mata"), 1},
          {named(2, "Okno"), 1},
          {named(8, "Ekran"), 1},
          {named(9, "Gablota"), 1}},
         {"7"},
         7,
         {"8:Ekran", "9:Gablota", "3:Krzesło", "4:Lampa", "1:Mata", "2:Okno", "5:Regał", "6:Szafa"},
         6,
         1,
         {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown(shownOf(start));
        for (std::size_t r = 0; r < start.size(); ++r)
            if (start[r].id == c.cursorOn)
                shown.current = static_cast<std::int64_t>(r);
        const RowChanges changes =
            applyFreshRows(shown, freshOf(c.fresh), 0, c.asked, {{1, false}});
        EXPECT_EQ(shown.lines(), c.after);
        EXPECT_EQ(shown.currentKey(), c.cursorAfter);
        EXPECT_EQ(shown.rebuilds, c.rebuilds);
        EXPECT_EQ(changes.goneRows, c.gone);
    }
}

// Rows read again of other columns than the shown ones change nothing and are refused.
TEST(RowRefreshFilter, OtherColumnsAreRefusedBeforeAnyRowChanges) {
    Shown shown(shownOf({named(1, "Biurko"), named(2, "Krzesło")}));
    std::vector<ResultColumn> columns = shownColumns();
    columns[1].cellType = CellType::Integer;
    columns.push_back(column("passes", CellType::Integer));
    std::vector<CellView> line(5);
    line[0].type = CellType::Integer;
    line[0].integer = 1;
    line[4].type = CellType::Integer;
    line[4].integer = 0;
    const ResultSet other = ResultSet::fromRows(columns, {line});
    EXPECT_THROW(applyFreshRows(shown, other, 0, {"1"}, {}), std::invalid_argument);
    // Only the shown columns, without the filter's mark: refused too.
    EXPECT_THROW(applyFreshRows(shown, shownOf({named(1, "x")}), 0, {"1"}, {}),
                 std::invalid_argument);
    EXPECT_EQ(shown.lines(), (std::vector<std::string>{"1:Biurko", "2:Krzesło"}));
}

// The refresh's last two columns tell the writers' horizon and the rows the view holds; a
// read without them, or without rows, tells nothing.
TEST(RowRefreshServerState, TheLastTwoColumnsAreRead) {
    std::vector<ResultColumn> columns = {column("id", CellType::Integer),
                                         column("h", CellType::Text), column("n", CellType::Text)};
    const auto state = [&](std::optional<std::string> horizon, std::optional<std::string> rows) {
        std::vector<CellView> line(3);
        if (horizon) {
            line[1].type = CellType::Text;
            line[1].text = *horizon;
        }
        if (rows) {
            line[2].type = CellType::Text;
            line[2].text = *rows;
        }
        return tavelon::platform::serverState(ResultSet::fromRows(columns, {line}));
    };
    const auto full = state("2026-12-17 08:00:00.000000", "1234567");
    EXPECT_EQ(full.horizon, "2026-12-17 08:00:00.000000");
    EXPECT_EQ(full.rows, 1234567);
    EXPECT_EQ(state(std::nullopt, "0").rows, 0);
    EXPECT_EQ(state(std::nullopt, "0").horizon, "");
    EXPECT_EQ(state("2026-12-17 08:00:00.000000", std::nullopt).rows, -1);
    EXPECT_EQ(tavelon::platform::serverState(ResultSet(columns)).rows, -1);
    EXPECT_EQ(tavelon::platform::serverState(ResultSet({column("n", CellType::Integer)})).rows, -1);
}

TEST(RowRefreshServerState, TheDeletedKeysAreRead) {
    const std::vector<ResultColumn> columns = {
        column("id", CellType::Integer), column("h", CellType::Text), column("n", CellType::Text)};
    const auto deleted = [&](std::optional<std::string> keys) {
        std::vector<CellView> line(3);
        if (keys) {
            line[2].type = CellType::Text;
            line[2].text = *keys;
        }
        const auto state =
            tavelon::platform::serverState(ResultSet::fromRows(columns, {line}), true);
        EXPECT_TRUE(state.deletionsKnown);
        EXPECT_EQ(state.rows, -1);
        return state.deleted;
    };
    using Keys = std::vector<std::string>;
    EXPECT_EQ(deleted(std::nullopt), Keys{});
    EXPECT_EQ(deleted("7"), Keys{"7"});
    EXPECT_EQ(deleted("7\x1f"
                      "9002\x1f"
                      "a,b"),
              (Keys{"7", "9002", "a,b"}));
}

} // namespace
