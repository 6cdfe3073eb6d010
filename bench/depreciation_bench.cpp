// The monthly depreciation run over the bench's asset table, timed against the server doing a
// set-based UPDATE of the same columns of the same rows. Each run books the month due in one
// transaction and prints one line of "key=value" figures; connecting is never timed.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/depreciation_run.h"
#include "main/register/register_context.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tavelon;
using Clock = std::chrono::steady_clock;

// The main module as the run sees it, without windows.
class BenchContext : public assets::RegisterContext {
public:
    explicit BenchContext(kestrel::IDatabase& database)
        : settings_(&database, "_SETTINGS") {
        definition_.setTableName("Tavelon");
    }
    kestrel::ITableIni& settings() override { return settings_; }
    kestrel::ITableDefinition& tavelonDef() override { return definition_; }
    kestrel::TDataSource* keyDataSource() override { return nullptr; }
    std::string currentItemId() const override { return {}; }
    std::unique_ptr<kestrel::TmQuery> openCurrentItem() override { return nullptr; }
    void refreshMainWindow() override {}
    const kestrel::TStringList& locationColumns() const override { return locations_; }
    std::string userName() const override { return "bench"; }

private:
    kestrel::ITableIni settings_;
    kestrel::ITableDefinition definition_{nullptr};
    kestrel::TStringList locations_;
};

// The same columns the run writes, computed by the server for every row (linear at the rate).
std::string setBasedUpdate(const accounting::CalculationMonth& due) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-01", due.year, due.month);
    const std::string d = std::string("'") + date + "'";
    return "UPDATE \"Tavelon\" SET \"Data Modyfikacji\"=CURRENT_DATE,"
           "\"Czas Modyfikacji\"=CAST(CURRENT_TIME AS TIME),\"Osoba Modyfikujaca\"='bench',"
           "\"Umorzenie Narast\"=COALESCE(\"Umorzenie Narast\",0)+"
           "round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)/1200,2),"
           "\"Amort Za Miesiac\"=round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)"
           "/1200,2),"
           "\"Umorz Za Miesiac\"=round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)"
           "/1200,2),"
           "\"Data Ost Obliczen\"=" +
           d + ",\"Data Peln Umorz\"=COALESCE(\"Data Peln Umorz\",NULL)," +
           "\"Umorzenie Narast Bil.\"=COALESCE(\"Umorzenie Narast Bil.\",0)+"
           "round(COALESCE(\"Wartosc Pocz. Bil.\",0)*COALESCE(\"Stawka Bil.\",0)/1200,2),"
           "\"Amort Za Miesiac Bil.\"=round(COALESCE(\"Wartosc Pocz. Bil.\",0)*"
           "COALESCE(\"Stawka Bil.\",0)/1200,2)";
}

int run(const std::string& mode, const std::string& library) {
    platform::RecordingPrompter prompter;
    platform::ScopedPrompter prompts(prompter);
    kestrel::IDatabase database;
    database.setDataBaseName("TAVELON");
    database.connect();
    BenchContext context(database);
    const accounting::CalculationMonth due = accounting::nextCalculationMonth(database);
    if (!due.due)
        throw std::runtime_error("no month due: " + due.label);
    const std::string count = [&] {
        auto q = database.openQuery("SELECT COUNT(*) FROM \"Tavelon\"");
        return q ? q->Fields(0).AsString() : std::string("?");
    }();

    const auto start = Clock::now();
    if (mode == "depreciation.run") {
        platform::DynamicLibrary ui(library);
        assets::DialogLibraryFunctions table;
        table.depreciation = ui.function<decltype(&::depreciation)>("depreciation");
        accounting::DepreciationRun depreciationRun(database, table, context);
        const auto begun = Clock::now();
        if (depreciationRun.run(due.year, due.month) != accounting::RunResult::Done)
            throw std::runtime_error("the run failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        std::printf("rows=%s seconds=%.6f\n", count.c_str(), seconds);
        return 0;
    }
    if (mode != "depreciation.set" && mode != "depreciation.set_history")
        return 2;
    database.StartTransaction();
    if (!database.execQuery(setBasedUpdate(due)))
        throw std::runtime_error("the set-based update failed");
    if (mode == "depreciation.set_history" &&
        !database.execQuery("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\""))
        throw std::runtime_error("the history copy failed");
    database.Commit();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("rows=%s seconds=%.6f\n", count.c_str(), seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        std::cerr << "usage: tavelon_depreciation_bench depreciation.run|depreciation.set|"
                     "depreciation.set_history <libtavelon_ui.so>\n";
        return 2;
    }
    try {
        const int status = run(argv[1], argv[2]);
        if (status == 2)
            std::cerr << "unknown mode " << argv[1] << '\n';
        return status;
    } catch (const std::exception& e) {
        std::cerr << "tavelon_depreciation_bench " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
}
