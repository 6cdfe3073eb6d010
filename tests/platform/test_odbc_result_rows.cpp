// Single rows of a result set replaced, put between others and removed in place, against a
// plain table of the same values: every kind of cell store (null bits across their 64-row
// words, whole numbers, doubles, packed dates and timestamps, texts laid end to end) must
// keep each row's cells after any mix of edits, and take appended rows afterwards.

#include "platform/odbc/result_set.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tavelon::odbc::CellType;
using tavelon::odbc::CellView;
using tavelon::odbc::Date;
using tavelon::odbc::ResultColumn;
using tavelon::odbc::ResultSet;
using tavelon::odbc::Time;
using tavelon::odbc::Timestamp;
using tavelon::odbc::Value;

// The order of the columns is the order in which rowValues pushes its cells. A type changed or
// moved here must be changed there too, since expectRows compares the two by position.
std::vector<ResultColumn> columns() {
    std::vector<ResultColumn> out;
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, CellType>>{{"id", CellType::Integer},
                                                       {"name", CellType::Text},
                                                       {"rate", CellType::Double},
                                                       {"amount", CellType::Decimal},
                                                       {"day", CellType::Date},
                                                       {"at", CellType::Time},
                                                       {"stamp", CellType::Timestamp}}) {
        ResultColumn column;
        column.name = name;
        column.cellType = type;
        out.push_back(column);
    }
    return out;
}

// The values of row n, every third text and every fifth other cell null; texts of many
// lengths, so that a replaced text moves the ones after it.
std::vector<Value> rowValues(int n) {
    // The id is never null, so a row can always be told apart. Row 15 has nothing but its id, row
    // 4 has every cell set and the text "eeee#4", and row 17 has the shortest kind of text, "#17",
    // because 17 % 17 gives no letters.
    const bool nullText = n % 3 == 0;
    const bool nullOther = n % 5 == 0;
    std::vector<Value> row;
    row.emplace_back(std::int64_t{n});
    row.push_back(nullText ? Value()
                           : Value(std::string(static_cast<std::size_t>(n % 17), 'a' + n % 26) +
                                   "#" + std::to_string(n)));
    row.push_back(nullOther ? Value() : Value(n * 0.5));
    row.push_back(nullOther ? Value() : Value(tavelon::odbc::Decimal{std::to_string(n) + ".25"}));
    // The day stays between 1 and 28, so it exists in whichever month n gives.
    row.push_back(nullOther ? Value() : Value(Date{2000 + n % 30, 1 + n % 12, 1 + n % 28}));
    row.push_back(nullOther ? Value() : Value(Time{n % 24, n % 60, (n * 7) % 60}));
    row.push_back(nullOther ? Value()
                            : Value(Timestamp{{2020, 1 + n % 12, 1 + n % 28},
                                              {n % 24, n % 60, n % 60},
                                              static_cast<std::uint32_t>(n * 1000)}));
    return row;
}

ResultSet rowsOf(const std::vector<int>& numbers) {
    // All the values are built before the first cell is made and live until fromRows returns, so a
    // cell that only refers to the text of its Value still finds it there.
    std::vector<std::vector<Value>> values;
    for (int n : numbers)
        values.push_back(rowValues(n));
    std::vector<std::vector<CellView>> cells;
    for (const auto& row : values) {
        std::vector<CellView> line;
        for (const Value& value : row) {
            CellView cell;
            cell.type = value.type();
            switch (value.type()) {
            case CellType::Integer:
                cell.integer = value.integer();
                break;
            case CellType::Double:
                cell.real = value.real();
                break;
            case CellType::Decimal:
                cell.text = value.decimal().text;
                break;
            case CellType::Text:
                cell.text = value.text();
                break;
            case CellType::Date:
                cell.date = value.date();
                break;
            case CellType::Time:
                cell.time = value.time();
                break;
            case CellType::Timestamp:
                cell.timestamp = value.timestamp();
                break;
            // A null has no content to read, and asking for it would throw; the cell carries its
            // type alone.
            default:
                break;
            }
            line.push_back(cell);
        }
        cells.push_back(line);
    }
    return ResultSet::fromRows(columns(), cells);
}

// Compares the whole result set with rows computed afresh from their numbers. The ASSERT macros
// leave only this function, so a caller that must stop has to ask HasFatalFailure itself.
void expectRows(const ResultSet& rows, const std::vector<int>& numbers, const std::string& step) {
    ASSERT_EQ(rows.rowCount(), numbers.size()) << step;
    for (std::size_t r = 0; r < numbers.size(); ++r) {
        const std::vector<Value> wanted = rowValues(numbers[r]);
        for (std::size_t c = 0; c < wanted.size(); ++c) {
            // Nulls are compared apart from the texts because a null and an empty text both read
            // as "" through toString.
            ASSERT_EQ(rows.isNull(r, c), wanted[c].isNull())
                << step << ": row " << r << " column " << c;
            ASSERT_EQ(rows.at(r, c).toString(), wanted[c].toString())
                << step << ": row " << r << " column " << c;
        }
    }
}

TEST(ResultSetRows, AnyMixOfEditsKeepsEveryRowsCells) {
    // The model holds just the row numbers in their expected order; each edit is made to it and to
    // the result set alike. The 200 rows fill three null words and open a fourth with rows 192 to
    // 199.
    std::vector<int> model;
    for (int n = 0; n < 200; ++n)
        model.push_back(n);
    ResultSet rows = rowsOf(model);
    // Rows the edits take their cells from: numbers not among the first ones.
    std::vector<int> sourceNumbers;
    for (int n = 1000; n < 1300; ++n)
        sourceNumbers.push_back(n);
    const ResultSet source = rowsOf(sourceNumbers);

    // The seed is fixed and the engine's numbers are used directly, without a distribution, so a
    // failing step comes back on the next run.
    std::mt19937 random(20240201);
    for (int step = 0; step < 600; ++step) {
        const int kind = static_cast<int>(random() % 3);
        const std::size_t from = random() % sourceNumbers.size();
        // Replacing and removing need a row to work on. With an empty model every kind falls to
        // the insertion below.
        if (kind == 0 && !model.empty()) {
            const std::size_t r = random() % model.size();
            rows.replaceRow(r, source, from);
            model[r] = sourceNumbers[from];
        } else if (kind == 1 || model.empty()) {
            // One more position than there are rows: r equal to the size puts the row after the
            // last one.
            const std::size_t r = random() % (model.size() + 1);
            rows.insertRow(r, source, from);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(r), sourceNumbers[from]);
        } else {
            const std::size_t r = random() % model.size();
            rows.removeRow(r);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(r));
        }
        // The whole set is checked after each edit, so the step named in a failure is the one that
        // broke it, even when the damage lies in rows the edit did not touch.
        expectRows(rows, model, "step " + std::to_string(step));
        if (HasFatalFailure())
            return;
    }

    // The stores stay fit for more rows read after the edits.
    const std::vector<int> later = {5000, 5001, 5002, 5003, 5005};
    // The added rows mix the null patterns: 5001 has a null text, 5000 and 5005 have nulls in the
    // other cells, 5002 and 5003 have none.
    rows.append(rowsOf(later));
    model.insert(model.end(), later.begin(), later.end());
    expectRows(rows, model, "appended");
}

TEST(ResultSetRows, RowsAtTheEdgesOfANullWordAndTheLastRow) {
    struct Case {
        const char* what;
        int rows;
        int kind; // 0 replace, 1 insert, 2 remove
        std::size_t at;
    };
    // Null bits are kept 64 rows to a word, so row 63 is the last of the first word and 64 opens
    // the second. Removing row 63 of 65 moves row 64 back across that border; inserting before 63
    // rows fills the word exactly; inserting at 64 opens a new one.
    const Case cases[] = {
        {"the first row removed", 64, 2, 0},
        {"the last of a word removed", 65, 2, 63},
        {"the row opening a word removed", 129, 2, 128},
        {"put after the last row", 64, 1, 64},
        {"put before the first row", 63, 1, 0},
        {"the last row replaced", 128, 0, 127},
    };
    for (const Case& c : cases) {
        std::vector<int> model;
        for (int n = 0; n < c.rows; ++n)
            model.push_back(n);
        ResultSet rows = rowsOf(model);
        const ResultSet source = rowsOf({3}); // a null text, other cells set
        if (c.kind == 0) {
            rows.replaceRow(c.at, source, 0);
            model[c.at] = 3;
        } else if (c.kind == 1) {
            rows.insertRow(c.at, source, 0);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(c.at), 3);
        } else {
            rows.removeRow(c.at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(c.at));
        }
        // Appending shows whether the edit left the end of each store in order. After the removal
        // from 129 rows, 128 remain, and row 7 becomes the first of a new word.
        rows.append(rowsOf({7, 10}));
        model.push_back(7);
        model.push_back(10);
        expectRows(rows, model, c.what);
    }
}

TEST(ResultSetRows, ARowOfOtherColumnsIsRefusedAndChangesNothing) {
    ResultSet rows = rowsOf({1, 2, 4});
    std::vector<ResultColumn> other = columns();
    // The number of columns stays the same and only one type differs, so comparing the counts
    // would not be enough to refuse the row.
    other[1].cellType = CellType::Integer;
    const ResultSet wrong = ResultSet::fromRows(other, {});
    // The source has no rows either, yet the error wanted is the one for the columns, not the
    // out_of_range of a bad row number.
    EXPECT_THROW(rows.replaceRow(0, wrong, 0), std::invalid_argument);
    EXPECT_THROW(rows.insertRow(0, wrong, 0), std::invalid_argument);
    // With three rows the last valid number is 2; 3 is the first one past the end.
    EXPECT_THROW(rows.removeRow(3), std::out_of_range);
    expectRows(rows, {1, 2, 4}, "after the refusals");
}

} // namespace
