/*
 * Records the purchase of an item and works out the depreciation state it starts with. The
 * constructor settles which columns are entered and which are supplied by code, and perform starts
 * the run under the purchase operation. Before the row is written, onBeforeModify fixes the tax
 * and balance methods, derives the starting amounts from the initial values, and last takes the
 * inventory number and the document. A failure in those last two steps becomes result 2, while a
 * nonzero result on entry leaves the columns untouched.
 */
#include "main/register/updaters/new_item_updater.h"

#include "Kestrel/KestrelBase/itranslation.h"
#include "main/register/months.h"
#include "main/register/register_context.h"
#include "platform/schema_names.h"

#include <cstdlib>

namespace tavelon::assets {

namespace {

using tavelon::schema::col;

// The columns the purchase computes itself.
const std::string_view kComputedColumns[] = {
    schema::colDegressiveBase,      schema::colDegressiveBaseBal,
    schema::colLastCalculationDate, schema::colFullDepreciationDate,
    schema::colAccumulated,         schema::colMonthDepreciation,
    schema::colMonthCost,           schema::colAccumulatedBal,
    schema::colMonthCostBal,
};

// The columns cleared before the depreciation state is computed.
const std::string_view kClearedColumns[] = {
    schema::colLastCalculationDate, schema::colFullDepreciationDate,
    schema::colAccumulated,         schema::colMonthDepreciation,
    schema::colMonthCost,           schema::colAccumulatedBal,
    schema::colMonthCostBal,
};

// Read anew on each call, with 0 when the setting is absent. A register context must be installed.
int onceDepreciationMonths() {
    return registerContext()->settings().ReadInteger("Calculations", "OnceDeprMonths", 0);
}

// Whether a one-off method depreciates the item at once: use started in the month of entry or
// at least the set number of months before it. months gets that number.
bool depreciatedAtOnce(const NewItemUpdater& op, int& months) {
    const std::string inUse = col(schema::colInUseDate);
    // Without a date of use nothing is depreciated at once, and months keeps the caller's value.
    if (!op.columnValueAssigned(inUse))
        return false;
    const int n = monthsBetweenDates(op.columnValueAsDate(inUse),
                                     op.columnValueAsDate(col(schema::colDateEntered)));
    months = onceDepreciationMonths();
    // With the setting 0 a difference of 0 passes. With 3, differences of -3 and -5 pass, -2 is
    // too short and 1 fails by its sign.
    return n <= 0 && std::abs(n) >= months;
}

// Goes through TMoney, so the amounts are worked out in whole hundredths and not on the raw
// double.
TMoney amountOf(const NewItemUpdater& op, const std::string& column) {
    TMoney amount;
    amount.fromDouble(op.columnValueAsDouble(column));
    return amount;
}

bool isThirtyPercent(const std::string& method) {
    return method == schema::methodLinear30 || method == schema::methodDegressive30;
}

} // namespace

NewItemUpdater::NewItemUpdater(kestrel::TComponent* owner, bool correction)
    : AddUpdater(owner, correction) {
    setCaption("Nowy Przedmiot");
    // The base's confirmation handler is connected earlier, so a No to its question arrives here
    // as a nonzero result.
    beforeModify.connect(this, &NewItemUpdater::onBeforeModify);
    setColumnModifyType(col(schema::colLoan), kestrel::mtNone);
    setColumnModifyType(col(schema::colContractor), kestrel::mtNone);
    for (std::string_view column : kComputedColumns)
        setColumnModifyType(col(column), kestrel::mtDirectValue);
    setColumnModifyType(col(schema::colInventoryNumber), dialogType());
    prepareInventoryNumber();
}

// These names must stay the same as those onBeforeModify loops over, translated the same way, or
// the form's check and the write would disagree on what is written off at once.
std::vector<std::string> NewItemUpdater::oneOffCategories() const {
    std::vector<std::string> categories;
    for (std::string_view lowValue :
         {schema::catOtherTavelon, schema::catOtherIntangible, schema::catLowValue})
        categories.push_back(kestrel::translate(col(lowValue)));
    return categories;
}

bool NewItemUpdater::perform() {
    return run(col(schema::opPurchase));
}

void NewItemUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return;
    fillDegressiveBase(*this);
    applyIntangibleRule(*this);
    // The branches below write only some of these columns, so a value left from before would
    // otherwise survive. The degressive bases are not in the list and keep what the call above
    // gave them.
    for (std::string_view column : kClearedColumns)
        clearColumnValue(col(column));

    const std::string category = columnValueAsString(col(schema::colCategory));
    const std::string initial = col(schema::colInitialValue);
    const std::string initialBal = col(schema::colInitialValueBal);
    // The category outranks the chosen method, separately for each valuation: a method is replaced
    // only where its initial value is given. This has to happen before the methods are read below.
    for (std::string_view lowValue :
         {schema::catOtherTavelon, schema::catOtherIntangible, schema::catLowValue}) {
        if (category != kestrel::translate(col(lowValue)))
            continue;
        if (columnValueAssigned(initial))
            setColumnValue(col(schema::colMethod), col(schema::methodOneOff));
        if (columnValueAssigned(initialBal))
            setColumnValue(col(schema::colMethodBal), col(schema::methodOneOff));
    }

    const std::string method = columnValueAsString(col(schema::colMethod));
    int months = 0;
    if (method == schema::methodOneOff) {
        if (depreciatedAtOnce(*this, months)) {
            // Full depreciation is dated from the start of use, so a setting of 3 moves a January
            // start to April. The whole initial value counts as accumulated; when the test fails,
            // both columns stay empty.
            setColumnValue(col(schema::colFullDepreciationDate),
                           addMonthsToDate(columnValueAsDate(col(schema::colInUseDate)), months));
            setColumnValue(col(schema::colAccumulated), amountOf(*this, initial).toDouble());
        }
    } else if (isThirtyPercent(method)) {
        setColumnValue(col(schema::colLastCalculationDate),
                       columnValueAsDate(col(schema::colDataDate)));
        // One charge fills all three columns, since at the purchase the accumulation consists of
        // this single amount.
        const double x = thirtyPercent(amountOf(*this, initial)).toDouble();
        setColumnValue(col(schema::colAccumulated), x);
        setColumnValue(col(schema::colMonthDepreciation), x);
        setColumnValue(col(schema::colMonthCost), x);
    }

    const std::string methodBal = columnValueAsString(col(schema::colMethodBal));
    if (methodBal == schema::methodOneOff) {
        // The balance side writes only its accumulation; the full depreciation date is set by the
        // tax branch alone.
        if (depreciatedAtOnce(*this, months))
            setColumnValue(col(schema::colAccumulatedBal), amountOf(*this, initialBal).toDouble());
    } else if (isThirtyPercent(methodBal)) {
        // Both valuations share this date column, so a 30 % balance method fills it even when the
        // tax method left it empty.
        setColumnValue(col(schema::colLastCalculationDate),
                       columnValueAsDate(col(schema::colDataDate)));
        const double y = thirtyPercent(amountOf(*this, initialBal)).toDouble();
        setColumnValue(col(schema::colAccumulatedBal), y);
        setColumnValue(col(schema::colMonthCostBal), y);
    }

    // The number comes first: if it fails, the document is not assigned at all.
    if (!generateInventoryNumber() || !assignDocument(category, col(schema::opPurchase)))
        result = 2;
}

} // namespace tavelon::assets
