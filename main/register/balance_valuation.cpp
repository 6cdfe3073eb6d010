/*
 * Decides from a table definition whether the balance valuation is present: a table with seven of
 * the eight columns counts as one without it. The overload without arguments passes the current
 * register's definition to the other.
 */
#include "balance_valuation.h"

#include "Kestrel/KestrelBase/texception.h"
#include "platform/schema_names.h"
#include "register_context.h"

#include <string>

namespace tavelon::assets {

const std::array<std::string_view, 8> kBalanceColumns = {
    schema::colInitialValueBal,
    schema::colMethodBal,
    schema::colRateBal,
    schema::colDegressiveBaseBal,
    schema::colDegressiveCoefficientBal,
    schema::colMonthlyAmountBal,
    schema::colMonthCostBal,
    schema::colAccumulatedBal,
};

bool isBalanceDepreciationOn(const kestrel::ITableDefinition& definition) {
    for (std::string_view column : kBalanceColumns)
        if (!kestrel::findByAlias(definition.columns(), std::string(column)))
            return false;
    return true;
}

bool isBalanceDepreciationOn() {
    RegisterContext* context = registerContext();
    // Raised rather than answered false, which would read as a table lacking the columns.
    if (!context)
        throw kestrel::Exception("isBalanceDepreciationOn: no register context");
    return isBalanceDepreciationOn(context->tavelonDef());
}

} // namespace tavelon::assets
