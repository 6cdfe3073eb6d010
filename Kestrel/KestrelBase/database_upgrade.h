#pragma once

// What a newer version of the program needs of a database an earlier version made, added when
// the program meets it: each step looked for first, the missing ones made in one transaction,
// each logged. The workstations' login of an office's server may not change the tables
// (scripts/office-database makes it so): there the failure is logged, the program works
// without what is missing, and the script's upgrade mode adds it from db/upgrade/steps.sql, which
// holds the same statements.

#include <vector>

namespace tavelon::kestrel {

class IDatabase;

struct UpgradeStep {
    // As the log names it.
    const char* what;
    // A query that gives a row when the database has it.
    const char* present;
    // The statement that adds it; harmless when run again.
    const char* make;
};

// The steps on PostgreSQL, in order; other servers have none.
const std::vector<UpgradeStep>& upgradeSteps();

// Adds what is missing: the number of steps made, 0 when nothing was missing, -1 when they
// could not be made (logged; nothing of them stays).
int upgradeDatabase(IDatabase& database);

} // namespace tavelon::kestrel
