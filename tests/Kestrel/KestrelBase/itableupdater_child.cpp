// A second program writing into the same table as the tests, as another user would.
//   itableupdater_child <database> <rows> <who>
// Inserts the rows into "Numery", one transaction each, numbers taken by the updater. Exits 0
// when every row was written.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>

using namespace tavelon::kestrel;

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc != 4) {
        std::fprintf(stderr, "usage: itableupdater_child <database> <rows> <who>\n");
        return 2;
    }
    try {
        IDatabase database;
        database.setDataBaseName("TAVELON");
        database.Params().Add(std::string("Database=") + argv[1]);
        database.connect();
        ITableDefinition definition(nullptr);
        definition.setTableName("Numery");
        const int rows = std::stoi(argv[2]);
        for (int i = 0; i < rows; ++i) {
            ITableUpdater updater(nullptr);
            updater.SetTableDef(&definition);
            updater.setColumnModifyType("Kto", mtDirectValue);
            updater.setColumnValue("Kto", std::string(argv[3]));
            database.StartTransaction();
            const int result = updater.Execute(true);
            if (result != 0) {
                database.Rollback();
                std::fprintf(stderr, "row %d: result %d\n", i, result);
                return 1;
            }
            database.Commit();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
