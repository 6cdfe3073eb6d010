// Another user's depreciation run, in a process of its own.
//   depreciation_run_child <database> <libtavelon_ui.so> <year> <month> <stop row> <marker>
// Books the month; with a stop row above 0 it writes the marker file when the run reaches that
// row and then waits there to be killed. Exits 0 when the month was booked, 3 when it was no
// longer due, 1 when the run failed.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/depreciation_run.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"
#include "tests/main/register/one_row_context.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

int stopAt = 0;
std::string marker;

int update(int position, const char*) {
    if (stopAt > 0 && position >= stopAt) {
        std::ofstream(marker) << position << '\n';
        for (;;)
            ::pause();
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 7) {
        std::fprintf(stderr, "usage: depreciation_run_child <database> <library> <year> "
                             "<month> <stop row> <marker>\n");
        return 2;
    }
    try {
        tavelon::platform::RecordingPrompter prompter;
        tavelon::platform::ScopedPrompter prompts(prompter);
        tavelon::kestrel::IDatabase database;
        database.setDataBaseName("TAVELON");
        database.Params().Add(std::string("Database=") + argv[1]);
        database.connect();
        tavelon::test::OneRowContext context(database);
        tavelon::platform::DynamicLibrary library(argv[2]);
        tavelon::assets::DialogLibraryFunctions table;
        table.depreciation = library.function<decltype(&::depreciation)>("depreciation");
        table.update_progress_dialog = &update;
        stopAt = std::stoi(argv[5]);
        marker = argv[6];
        tavelon::accounting::DepreciationRun run(database, table, context);
        // Batches are on the server, uncommitted, before the stop row is reached.
        run.setBatchSize(100);
        switch (run.run(static_cast<std::uint16_t>(std::stoi(argv[3])),
                        static_cast<std::uint16_t>(std::stoi(argv[4])))) {
        case tavelon::accounting::RunResult::Done:
            return 0;
        case tavelon::accounting::RunResult::Outdated:
            return 3;
        default:
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "depreciation_run_child: %s\n", e.what());
        return 1;
    }
}
