#pragma once

// One month of depreciation of one asset in one valuation. The linear, degressive and amount
// methods are the dialog library's `depreciation`, reached only through the function table;
// the one-off and 30% methods are decided here. Nothing is written to the database.

#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "main/register/dialog_library.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelon::accounting {

// An amount as the step's log lines write it: the general form with 15 significant digits.
std::string logAmount(double value);

// One column of a row set, looked up by name (letter case ignored) once and then read by
// position in whatever row is current. Valid while the data set keeps its columns.
class ItemColumn {
public:
    // The name must outlive the object (the schema's names do).
    ItemColumn(const kestrel::TDataSet& rows, std::string_view name);
    // Raises EDatabaseError for a column the data set lacks, as a search by name would.
    const kestrel::TField& field() const;
    // The value as text; "" for a column the data set lacks.
    std::string textOrEmpty() const;

private:
    const kestrel::TField* field_;
    std::string_view name_;
};

// Where the step finds its inputs in a row set, so that a run over many rows does not search
// the columns again for each one.
struct ItemColumns {
    explicit ItemColumns(const kestrel::TDataSet& rows);
    // The names of every column the step reads, for a statement that reads only those.
    static std::vector<std::string_view> names();

    // The columns one valuation reads.
    struct Pass {
        ItemColumn method, value, base, monthCost, rate, coefficient, amount, accumulated;
    };
    const Pass& pass(bool balancePass) const { return balancePass ? balance : tax; }

    Pass tax, balance;
    // Shared by both valuations.
    ItemColumn itemId, status, registrationDate, lastCalculationDate, fullDepreciationDate,
        inUseDate, costLimit, monthDepreciation;
    // Read only to name a refused item; a row set without them names it by its identifier.
    ItemColumn inventoryNumber, itemName;
};

class Calculations {
public:
    // The settings store ([Calculations] OnceDeprMonths) and the function table are the
    // caller's and must outlive the object; the object keeps nothing between calls.
    Calculations(kestrel::TCustomIniFile& settings, const assets::DialogLibraryFunctions& library)
        : settings_(settings)
        , library_(library) {}

    // Computes calcMonth/calcYear for the item on the data set's current row, in the tax or
    // the balance valuation. `accumulated` goes in and comes back including the month. True
    // when the item was computed or skipped (skip true: no other output means anything); false
    // when the calculation was refused, after the reason was shown.
    bool calculateItem(const kestrel::TDataSet& row, std::uint16_t calcMonth,
                       std::uint16_t calcYear, bool balancePass, double& accumulated,
                       double& monthlyCost, double& monthlyDepreciation, std::uint16_t& lastYear,
                       std::uint16_t& lastMonth, std::uint16_t& fullYear, std::uint16_t& fullMonth,
                       bool& skip) const;
    // The same on the current row of a row set whose columns were resolved beforehand.
    bool calculateItem(const ItemColumns& row, std::uint16_t calcMonth, std::uint16_t calcYear,
                       bool balancePass, double& accumulated, double& monthlyCost,
                       double& monthlyDepreciation, std::uint16_t& lastYear,
                       std::uint16_t& lastMonth, std::uint16_t& fullYear, std::uint16_t& fullMonth,
                       bool& skip) const;

    // A line added to every refusal shown, saying what the refusal means for the caller (the
    // run: nothing was booked).
    void setRefusalNote(std::string note) { refusalNote_ = std::move(note); }

private:
    void tell(const std::string& refusal) const;

    kestrel::TCustomIniFile& settings_;
    const assets::DialogLibraryFunctions& library_;
    std::string refusalNote_;
};

} // namespace tavelon::accounting
