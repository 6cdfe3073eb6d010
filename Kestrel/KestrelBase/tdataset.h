#pragma once

// A data set as the framework's views and row operations use it: a whole result held in
// memory, one current row, fields read by name in that row, moves, and a count of the views
// that stopped following the moves (DisableControls).

#include "Kestrel/KestrelBase/fieldtype.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/texception.h"
#include "Kestrel/KestrelBase/tvariant.h"
#include "platform/odbc/result_set.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class TDataSet;

// A column of a data set, read in the data set's current row.
class TField {
public:
    const std::string& FieldName() const { return name_; }
    // The field's place among the data set's fields, from 0.
    int Index() const { return index_; }
    // The class library's type of the column: ftInteger for whole numbers, ftFloat for doubles
    // and for the server's exact decimals (amounts among them), ftString, ftDate, ftTime,
    // ftDateTime, ftBlob for bytes.
    TFieldType DataType() const;

    // How DisplayText writes a number (FormatFloat); "" for the plain display form.
    const std::string& DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(std::string format) { displayFormat_ = std::move(format); }
    // The value as the user sees it: "" for null; numbers with a decimal comma, through
    // DisplayFormat when one is set (an exact decimal is never rounded through a double);
    // dates as dd.mm.yyyy (with hh:nn:ss when they hold a time), times as hh:nn:ss.
    std::string DisplayText() const;
    // The same in another row of the data set (from 0), the current row staying; "" for a row
    // it does not have. Grids draw their cells with it.
    std::string DisplayTextAt(int row) const;
    // Null also when the data set has no current row.
    bool IsNull() const { return cell().isNull(); }
    odbc::Value value() const;
    // The value in place, valid while the data set keeps its rows.
    odbc::CellView cell() const;
    odbc::CellView cellAt(int row) const;

    // "" for null; numbers with "." and dates as yyyy-mm-dd, whatever the locale.
    std::string AsString() const;
    // 0 for null; raises EConvertError for a value that is no whole number in range.
    int AsInteger() const;
    std::int64_t AsLargeInt() const;
    // 0 for null; dates and times as their serial number.
    double AsFloat() const;
    // Not valid for null; raises EConvertError for a value that is no date or time.
    TDateTime AsDateTime() const;
    // The value as the column holds it: null, a whole number (a double beyond int), a double,
    // an exact decimal of at most two places as a currency amount (more places as a double),
    // a text, or a date, time or date-time.
    Variant AsVariant() const;

private:
    friend class TDataSet;
    std::string displayTextOf(const odbc::CellView& c) const;

    TField(const TDataSet& dataSet, int index, std::string name)
        : dataSet_(&dataSet)
        , index_(index)
        , name_(std::move(name)) {}

    const TDataSet* dataSet_;
    int index_;
    std::string name_;
    std::string displayFormat_;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr);

    bool Active() const { return active_; }

    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Next();
    void Prior();
    void Last();
    bool IsEmpty() const { return result_.rowCount() == 0; }
    int RecordCount() const { return static_cast<int>(result_.rowCount()); }
    // 0-based; -1 without rows.
    int RecNo() const { return IsEmpty() ? -1 : row_; }
    // Makes that row (from 0, kept within the rows) the current one.
    void setRecNo(int row);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const TField& Fields(int index) const { return fields_.at(index); }
    TField& Fields(int index) { return fields_.at(index); }
    // Letter case ignored; null when there is no such field.
    const TField* FindField(const std::string& name) const;
    // Raises EDatabaseError when there is no such field.
    const TField& FieldByName(const std::string& name) const;

    // Counted: controls follow the data set again after as many EnableControls.
    void DisableControls() { ++disabledControls_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabledControls_ > 0; }

    // The rows in place, read as they are held; valid until they change.
    const odbc::ResultSet& resultRows() const { return result_; }
    // Bytes held for the cells of the rows.
    std::size_t memoryBytes() const { return result_.memoryBytes(); }
    // Gives the rows away, to be freed elsewhere; the data set becomes inactive.
    odbc::ResultSet takeResult();

protected:
    // Takes the rows; the data set becomes active on its first row.
    void setResult(odbc::ResultSet result);
    // Drops the rows; the data set becomes inactive.
    void clearResult();
    // More rows of the same columns after the last; the current row stays (the first when
    // there was none).
    void appendResult(const odbc::ResultSet& more);
    void shrinkResult() { result_.shrinkToFit(); }
    // Single rows brought up to date from a row of another read of the same columns: row
    // replaced in place, put before row (RecordCount() appends), removed. The current row
    // stays on its record; on the next one when it is the one removed.
    void replaceResultRow(int row, const odbc::ResultSet& from, std::size_t fromRow);
    void insertResultRow(int row, const odbc::ResultSet& from, std::size_t fromRow);
    void removeResultRow(int row);
    // All rows rebuilt at once; the current row goes where place puts it (-1 for none).
    void takeResultRows(odbc::ResultSet rows, const std::function<std::int64_t(int)>& place);

private:
    friend class TField;

    bool active_ = false;
    odbc::ResultSet result_;
    std::vector<TField> fields_;
    int row_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    int disabledControls_ = 0;
};

// Disables a data set's controls for its life and enables them however the scope is left.
class TDisabledControls {
public:
    explicit TDisabledControls(TDataSet& dataSet)
        : dataSet_(dataSet) {
        dataSet_.DisableControls();
    }
    ~TDisabledControls() { dataSet_.EnableControls(); }
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;

private:
    TDataSet& dataSet_;
};

// Where a view or an operation takes its rows from: a data set that belongs to someone else
// (or to the data source, when it was handed over as a component).
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr)
        : TComponent(owner) {}

    TDataSet* DataSet() const { return dataSet_; }
    // Another data set: its followers (a grid, a details view) hear of it through
    // OnDataSetChange; the rows are not copied.
    void setDataSet(TDataSet* dataSet);

    signal OnDataSetChange;

private:
    TDataSet* dataSet_ = nullptr;
};

} // namespace tavelon::kestrel
