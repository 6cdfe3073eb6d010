#pragma once

// Books the months a register left unbooked, one after another, each as the accounting form's
// run books it: brings the demonstration data, whose dates were moved towards today, up to the
// month before the current one.

#include "main/accounting/depreciation_run.h"

#include <string>

namespace tavelon::accounting {

struct CatchUpResult {
    int booked = 0;
    // Why the months stopped before `until`: the month offer's label or the run's failure;
    // empty when every month before `until` is booked.
    std::string stoppedBy;
    bool failed = false;
};

// Books every month due before `until`, in order. A run that does not book its month stops
// the catch-up (failed); the months booked before it stay booked.
CatchUpResult bookMonthsBefore(kestrel::IDatabase& database,
                               const assets::DialogLibraryFunctions& library,
                               assets::RegisterContext& context, YearMonth until);

} // namespace tavelon::accounting
