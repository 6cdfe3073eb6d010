#include "Kestrel/KestrelBase/database_upgrade.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/modbc.h"

#include <exception>
#include <memory>
#include <string>

namespace tavelon::kestrel {

const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        // The refresh after an operation finds the rows changed since its last read by it.
        {"the index Tavelon_Zmiana",
         "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = "
         "'Tavelon_Zmiana'",
         "CREATE INDEX IF NOT EXISTS \"Tavelon_Zmiana\" ON \"Tavelon\" (\"Data Modyfikacji\", "
         "\"Czas Modyfikacji\")"},
        // A balance report's rows come in the order of the inventory numbers.
        {"the index Tavelon_Ozn_Inwent",
         "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = "
         "'Tavelon_Ozn_Inwent'",
         "CREATE INDEX IF NOT EXISTS \"Tavelon_Ozn_Inwent\" ON \"Tavelon\" (\"Ozn Inwent\", "
         "\"ID Przedmiotu\")"},
    };
    return steps;
}

int upgradeDatabase(IDatabase& database) {
    const ISqlUnifier* dialect = database.sqlUnifier();
    if (!dialect || dialect->dialect() != ISqlUnifier::PostgreSql)
        return 0;
    std::vector<const UpgradeStep*> missing;
    for (const UpgradeStep& step : upgradeSteps()) {
        const std::unique_ptr<TmQuery> found = database.openRowQuery(step.present);
        if (found && found->Eof())
            missing.push_back(&step);
    }
    if (missing.empty())
        return 0;
    if (database.InTransaction())
        return 0;
    try {
        database.StartTransaction();
        for (const UpgradeStep* step : missing)
            if (!database.execQuery(step->make))
                throw std::runtime_error(std::string(step->what) + ": " + database.lastFailure());
        database.Commit();
    } catch (const std::exception& e) {
        if (database.InTransaction())
            database.Rollback();
        KESTREL_LOG(std::string("The database could not be brought up to this version (") +
                    e.what() + "); scripts/office-database --upgrade adds what is missing");
        return -1;
    }
    for (const UpgradeStep* step : missing)
        KESTREL_LOG(std::string("The database got ") + step->what);
    return static_cast<int>(missing.size());
}

} // namespace tavelon::kestrel
