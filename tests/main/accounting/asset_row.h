#pragma once

// One row of the asset table made in memory: the columns a test names, typed as the server
// gives them (texts, exact decimals, dates), any of them null. A test changes a value and opens
// the row again, as the depreciation run reads its rows month after month.

#include "Kestrel/KestrelBase/tdataset.h"
#include "platform/odbc/result_set.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::test {

class AssetRow : public kestrel::TDataSet {
public:
    AssetRow& text(const std::string& column, std::optional<std::string> value) {
        return set(column, odbc::CellType::Text, std::move(value));
    }
    // Written with two decimals, as the server's NUMERIC(15,2) columns hold amounts.
    AssetRow& amount(const std::string& column, std::optional<double> value) {
        std::optional<std::string> text;
        if (value) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f", *value);
            text = buffer;
        }
        return set(column, odbc::CellType::Decimal, text);
    }
    AssetRow& date(const std::string& column, int year, int month, int day) {
        Column& c = slot(column, odbc::CellType::Date);
        c.date = odbc::Date{year, month, day};
        c.null = false;
        return *this;
    }
    AssetRow& nullDate(const std::string& column) {
        slot(column, odbc::CellType::Date).null = true;
        return *this;
    }

    // Makes the named columns the data set's one row.
    AssetRow& open() {
        std::vector<odbc::ResultColumn> columns;
        std::vector<odbc::CellView> cells;
        for (const Column& c : columns_) {
            odbc::ResultColumn column;
            column.name = c.name;
            column.cellType = c.type;
            columns.push_back(column);
            odbc::CellView cell;
            if (!c.null) {
                cell.type = c.type;
                cell.text = c.text;
                cell.date = c.date;
            }
            cells.push_back(cell);
        }
        setResult(odbc::ResultSet::fromRows(std::move(columns), {cells}));
        return *this;
    }

private:
    struct Column {
        std::string name;
        odbc::CellType type;
        bool null = true;
        std::string text;
        odbc::Date date{};
    };

    Column& slot(const std::string& name, odbc::CellType type) {
        for (Column& c : columns_)
            if (c.name == name) {
                c.type = type;
                return c;
            }
        columns_.push_back(Column{name, type, true, {}, {}});
        return columns_.back();
    }
    AssetRow& set(const std::string& column, odbc::CellType type,
                  std::optional<std::string> value) {
        Column& c = slot(column, type);
        c.null = !value;
        c.text = value.value_or("");
        return *this;
    }

    std::vector<Column> columns_;
};

} // namespace tavelon::test
