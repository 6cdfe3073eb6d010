/*
 * Asks the database for the next month due, runs the depreciation for it and asks again, until
 * nothing is due, the limit is reached or a run fails. Each run that ends as Done must move the
 * due month forward, as the loop has no other counter.
 */
#include "main/accounting/month_catch_up.h"

namespace tavelon::accounting {

CatchUpResult bookMonthsBefore(kestrel::IDatabase& database,
                               const assets::DialogLibraryFunctions& library,
                               assets::RegisterContext& context, YearMonth until) {
    CatchUpResult result;
    for (;;) {
        const CalculationMonth due = nextCalculationMonth(database);
        if (!due.due) {
            // Booked up to the current month, or nothing can be booked (unconfirmed items).
            if (due.label != kAlreadyBooked)
                result.stoppedBy = due.label;
            return result;
        }
        // Year and month become one number so that years compare correctly: with until January
        // 2024 (24289), December 2023 (24288) is booked and January is not.
        if (due.year * 12 + due.month >= until.year * 12 + until.month)
            return result;
        DepreciationRun run(database, library, context);
        if (run.run(due.year, due.month) != RunResult::Done) {
            result.failed = true;
            result.stoppedBy = "Nie zaksięgowano miesiąca " + std::to_string(due.month) + "." +
                               std::to_string(due.year) + ".";
            return result;
        }
        ++result.booked;
    }
}

} // namespace tavelon::accounting
