// The paths scripts/bench --latency times: what a user does one thing at a time, each through
// the program's own classes without windows, on the data source TAVELON (through the bench's
// delaying relay, which counts the round trips). Each run prints one line per path:
// "path=<name> seconds=… round_trips=… connections=…"; what is made before a path's clock
// starts is said beside each. The start is the program's own (start_watch.cpp).
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "bench/bench_views.h"
#include "main/register/register_context.h"
#include "main/register/updaters/place_updater.h"
#include "platform/prompter.h"
#include "platform/row_refresh.h"
#include "platform/schema_names.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"
#include "ui/grids/view_manager.h"
#include "ui/settings/settings_keys.h"

#include <chrono>
#include <clocale>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavelon;
using bench::Clock;
using bench::Figures;
using bench::ProgramView;
using bench::ProxyMeter;
using bench::secondsSince;
using kestrel::IDatabase;
using kestrel::ITableDefinition;

constexpr const char* kDataSource = "TAVELON";
constexpr const char* kRegister = "Tavelon";
constexpr const char* kHistory = "Historia";
constexpr const char* kViewName = "Widok ławy";
// The asset whose history is opened and which the relocation moves.
constexpr const char* kItem = "1";

// A clock and a relay count started together; print() ends them into one path's line.
class Timed {
public:
    explicit Timed(std::string path)
        : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    void print(long long rows = -1) const {
        const double seconds = secondsSince(start_);
        Figures figures;
        figures.addSeconds("seconds", seconds);
        figures.addCounted(counted_);
        if (rows >= 0)
            figures.add("rows", rows);
        // When the path ran, for finding its statements in the server's log.
        figures.addSeconds("began", epochSeconds(began_));
        figures.addSeconds("ended", epochSeconds(std::chrono::system_clock::now()));
        std::cout << "path=" << path_ << ' ';
        figures.print();
    }

private:
    static double epochSeconds(std::chrono::system_clock::time_point when) {
        return std::chrono::duration<double>(when.time_since_epoch()).count();
    }

    std::string path_;
    std::chrono::system_clock::time_point began_ = std::chrono::system_clock::now();
    ProxyMeter counted_;
    Clock::time_point start_ = Clock::now();
};

void connectProgram(IDatabase& database) {
    database.setDataBaseName(kDataSource);
    database.connect();
}

long long rowsShown(ProgramView& view) {
    kestrel::TDataSet* rows = view.source().DataSet();
    return rows ? rows->RecordCount() : 0;
}

// The register's view of every column saved under a name: the program's view manager writing
// it and reading the register again under it, until its rows are shown. Made before: the
// connection, the register shown under its first view.
void saveProgramView() {
    IDatabase program;
    connectProgram(program);
    ProgramView view(kRegister);
    kestrel::IViewManager views;
    view.producer().disableUpdating();
    views.registerProducer(&view.producer());
    view.producer().enableUpdating();
    view.finish();
    const Timed timed("view.program");
    if (!views.saveView(kRegister, kViewName))
        throw std::runtime_error("the view was not saved");
    view.finish();
    timed.print(view.producer().Units().Count());
}

// The same through the dialog library's view manager, until the grid holds the rows again.
void saveLibraryView() {
    bench::LibraryGridView view(kDataSource, kRegister);
    ui::ViewManager views(view.database());
    view.update();
    const Timed timed("view.library");
    if (!views.saveView(&view.producer(), wxString::FromUTF8(kViewName)))
        throw std::runtime_error("the library's view was not saved");
    view.settle();
    timed.print(static_cast<long long>(view.producer().units().size()));
}

// The settings dialog's reading of its keys as it opens, its OK with nothing changed and its OK
// with one key changed (the document shown after it is made, turned over every run). Made
// before: the library's connection.
void settingsOk() {
    ui::Database library(kDataSource);
    if (!library.connect("", ""))
        throw std::runtime_error("the library did not connect");
    std::optional<Timed> timed(std::in_place, "settings.open");
    ui::TableIni settings(library, "_SETTINGS");
    ui::ProgramSettings values = ui::readProgramSettings(settings);
    timed->print();
    timed.emplace("settings.ok_unchanged");
    if (!ui::writeProgramSettings(settings, values).saved)
        throw std::runtime_error("the settings were not written");
    timed->print();
    values.showDocAfterGen = !values.showDocAfterGen;
    timed.emplace("settings.ok_one_change");
    if (!ui::writeProgramSettings(settings, values).saved)
        throw std::runtime_error("the changed setting was not written");
    timed->print();
}

// The register's context without its window: the settings and the register's definition over
// the program's connection, the selected item's row, and the register's view to read again.
class BenchContext : public assets::RegisterContext {
public:
    BenchContext(IDatabase& database, ProgramView& shown)
        : settings_(&database, "_SETTINGS")
        , shown_(shown) {
        definition_.setTableName(kRegister);
        assets::locationColumnsOf(definition_, locations_);
        row_ = assets::openItemById(kItem);
        if (!row_ || row_->Eof())
            throw std::runtime_error("no asset " + std::string(kItem));
        source_.setDataSet(row_.get());
    }

    kestrel::ITableIni& settings() override { return settings_; }
    ITableDefinition& tavelonDef() override { return definition_; }
    kestrel::TDataSource* keyDataSource() override { return &source_; }
    std::string currentItemId() const override { return kItem; }
    std::unique_ptr<kestrel::TmQuery> openCurrentItem() override {
        return assets::openItemById(kItem);
    }
    // As the main window's refresh: the register's statement run again.
    void refreshMainWindow() override { shown_.producer().Update(); }
    // As the main window's after an operation: the changed rows read again.
    void refreshItems(const std::vector<std::string>& itemIds) override {
        kestrel::TStringList ident;
        for (const std::string& id : itemIds)
            ident.Add(id);
        shown_.producer().setChangeStamp(std::string(schema::colModificationDate),
                                         std::string(schema::colModificationTime),
                                         std::string(schema::tableDeletedAssets));
        shown_.producer().refreshRows(ident);
    }
    const kestrel::TStringList& locationColumns() const override { return locations_; }
    std::string userName() const override { return "bench"; }
    std::string building() const { return row_->FieldByName("Budynek").AsString(); }

private:
    kestrel::ITableIni settings_;
    ITableDefinition definition_{nullptr};
    kestrel::TStringList locations_;
    std::unique_ptr<kestrel::TmQuery> row_;
    kestrel::TDataSource source_;
    ProgramView& shown_;
};

// The operation's dialog as a user fills it: the new building and the data's date, then OK.
// Its showing ends the path's first part and its OK starts the second.
class BenchDialog : public kestrel::IPropertiesDialog {
public:
    BenchDialog(std::string building, std::function<void()> shown, std::function<void()> ok)
        : IPropertiesDialog(nullptr)
        , building_(std::move(building))
        , shown_(std::move(shown))
        , ok_(std::move(ok)) {}

    bool Execute() override {
        setExecuting(true);
        KESTREL_EMIT(dialogCreated);
        shown_();
        for (int i = 0; i < Units().Count(); ++i) {
            kestrel::IPropertiesDialogUnit& unit = *Units().Items(i);
            kestrel::TASValue value;
            if (unit.DisplayName() == "Budynek") {
                value.setString(building_);
                unit.SetVal(value);
            } else if (unit.DisplayName() == "Data Danych") {
                value.setDate(kestrel::TDateTime::fromDate(2025, 1, 15));
                unit.SetVal(value);
            }
        }
        setExecuting(false);
        ok_();
        return true;
    }
    std::string getValue(const std::string&) override { return {}; }
    void setValue(const std::string&, const std::string&) override {}
    void setItems(const std::string&, const kestrel::TStringList&) override {}
    bool isEnabled(const std::string&) override { return true; }
    void setEnabled(const std::string&, bool) override {}
    void setRequired(const std::string&, bool) override {}

private:
    std::string building_;
    std::function<void()> shown_;
    std::function<void()> ok_;
};

class BenchDialogs : public kestrel::IPropertiesDialogFactory {
public:
    BenchDialogs(std::string building, std::function<void()> shown, std::function<void()> ok)
        : building_(std::move(building))
        , shown_(std::move(shown))
        , ok_(std::move(ok)) {}
    std::unique_ptr<kestrel::IPropertiesDialog> create() override {
        return std::make_unique<BenchDialog>(building_, shown_, ok_);
    }

private:
    std::string building_;
    std::function<void()> shown_;
    std::function<void()> ok_;
};

// One relocation of the asset to the other of two buildings: from the command to its dialog
// shown (relocation.open), and from its OK to the register shown again (relocation.ok). Made
// before: the connection, the register shown, the item selected.
void relocation() {
    platform::RecordingPrompter prompter;
    const platform::ScopedPrompter prompts(prompter);
    IDatabase program;
    connectProgram(program);
    ProgramView shown(kRegister);
    shown.update();
    BenchContext context(program, shown);
    const assets::ScopedRegisterContext installed(context);
    const std::string to = context.building() == "Budynek 1" ? "Budynek 2" : "Budynek 1";
    std::optional<Timed> timed(std::in_place, "relocation.open");
    BenchDialogs dialogs(
        to,
        [&] {
            if (timed && timed->path() == "relocation.open") {
                timed->print();
                timed.reset();
            }
        },
        [&] {
            if (!timed)
                timed.emplace("relocation.ok");
        });
    const kestrel::ScopedPropertiesDialogFactory factory(dialogs);
    assets::PlaceUpdater operation(nullptr, false);
    if (!operation.perform())
        throw std::runtime_error("the relocation was not done");
    shown.finish();
    if (!timed)
        throw std::runtime_error("the relocation's dialog was not shown");
    timed->print(rowsShown(shown));
}

// An asset's history opened twice, as a user opens the window, closes it and opens it again:
// the view over the history table with the asset's key as its range, its saved view looked up,
// to every row shown; the window closed after each. Made before: the connection, the history
// table's definition and the view manager, as the program makes them at its start.
void history() {
    IDatabase program;
    connectProgram(program);
    ITableDefinition definition(nullptr);
    definition.setTableName(kHistory);
    kestrel::IViewManager views;
    for (const char* path : {"history.first", "history.again"}) {
        const Timed timed(path);
        auto window = std::make_unique<ProgramView>(definition);
        kestrel::ISqlProducer& producer = window->producer();
        producer.disableUpdating();
        views.registerProducer(&producer);
        kestrel::TSqlUnitDef* key = kestrel::findByAlias(producer.Units(), "ID Przedmiotu");
        if (!key)
            throw std::runtime_error("the history has no column \"ID Przedmiotu\"");
        auto& filter = key->FilterSettings();
        filter.FromChecked = true;
        filter.RangeFrom = std::stod(kItem);
        filter.ToChecked = true;
        filter.RangeTo = std::stod(kItem);
        producer.enableUpdating();
        window->finish();
        const long long rows = rowsShown(*window);
        views.unregisterProducer(&producer);
        window.reset();
        timed.print(rows);
    }
}

// The register read whole through the program's view, as the main window reads it. Made
// before: the connection, and the view's own connection by a first pass that reads nothing.
void registerRead() {
    IDatabase program;
    connectProgram(program);
    ProgramView view(kRegister);
    view.producer().AdditionalFilter = "false";
    view.update();
    view.producer().AdditionalFilter.clear();
    const Timed timed("register.read");
    view.update();
    timed.print(rowsShown(view));
}

// The refresh button over the register read whole: with nothing changed, one row changed and
// a thousand rows changed by another user, each against the whole read of the same view
// (refresh.whole), in the same process. Made before: the two connections, the register read
// once past the slack by which a refresh reads back what was written just before its read
// (the fill's own stamps), the other user's changes committed.
void refreshButton() {
    IDatabase program;
    connectProgram(program);
    IDatabase other;
    other.setDataBaseName(kDataSource);
    other.connect();
    const std::string newest = "SELECT CASE WHEN max(\"Data Modyfikacji\" + \"Czas Modyfikacji\") "
                               "< LOCALTIMESTAMP - INTERVAL '" +
                               std::to_string(platform::kStampSlack + 2) +
                               " second' THEN 1 ELSE 0 END FROM \"Tavelon\"";
    for (;;) {
        std::unique_ptr<kestrel::TmQuery> past = program.openQuery(newest);
        if (past && !past->Eof() && past->Fields(0).AsString() == "1")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ProgramView view(kRegister);
    view.producer().setChangeStamp(std::string(schema::colModificationDate),
                                   std::string(schema::colModificationTime),
                                   std::string(schema::tableDeletedAssets));
    view.update();
    {
        const Timed timed("refresh.whole");
        view.update();
        timed.print(rowsShown(view));
    }
    const struct {
        const char* path;
        const char* change;
    } steps[] = {
        {"refresh.nothing", nullptr},
        {"refresh.one", "UPDATE \"Tavelon\" SET \"Nazwa\"=\"Nazwa\" || '.' WHERE \"ID "
                        "Przedmiotu\"=(SELECT min(\"ID Przedmiotu\") FROM \"Tavelon\")"},
        {"refresh.thousand",
         "UPDATE \"Tavelon\" SET \"Nazwa\"=\"Nazwa\" || '.' WHERE \"ID Przedmiotu\" IN "
         "(SELECT \"ID Przedmiotu\" FROM \"Tavelon\" ORDER BY md5(CAST(\"ID Przedmiotu\" AS "
         "TEXT)) LIMIT 1000)"},
    };
    for (const auto& step : steps) {
        if (step.change && !other.execQuery(step.change))
            throw std::runtime_error(std::string("the change was not written: ") + step.change);
        const Timed timed(step.path);
        const bool inPlace = view.producer().refreshChanged();
        view.finish();
        if (!inPlace)
            throw std::runtime_error(std::string(step.path) + " read the register whole");
        timed.print(rowsShown(view));
    }
}

struct Path {
    const char* name;
    void (*run)();
};

const Path kPaths[] = {
    {"view.program", saveProgramView},
    {"view.library", saveLibraryView},
    {"settings", settingsOk},
    {"relocation", relocation},
    {"history", history},
    {"register.read", registerRead},
    {"refresh", refreshButton},
};

} // namespace

int main(int argc, char** argv) {
    // UTF-8 text conversions, "C" numbers: as in the program.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    const std::string wanted = argc == 2 ? argv[1] : "";
    for (const Path& path : kPaths) {
        if (wanted != path.name)
            continue;
        try {
            path.run();
            return 0;
        } catch (const std::exception& e) {
            std::cerr << "tavelon_latency_bench " << path.name << ": " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "usage: tavelon_latency_bench <path>; paths:";
    for (const Path& path : kPaths)
        std::cerr << ' ' << path.name;
    std::cerr << '\n';
    return 2;
}
