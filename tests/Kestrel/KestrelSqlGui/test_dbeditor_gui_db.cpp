// The record browser on the screen over the real server: one statement per window built, with
// and without saved views, the bottom strip, adding, editing and deleting through the table
// updater, the history window restricted to the current row, and what the report and export
// functions receive.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/ASLed.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewcombo.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/iviewpanel.h"
#include "chunk_gate.h"
#include "platform/prompter.h"
#include "platform/wx/window_mapping.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "view_rights.h"

#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Lines = std::vector<std::string>;

// What the dialog library's report and export functions were called with.
struct LibraryCalls {
    // One call of the report function. The texts are copied into strings, so the tests can read
    // them after the call has returned, whatever becomes of the caller's buffers.
    struct Sql {
        std::string sql, dataSource, title, afterHeader, afterRow;
        std::vector<std::array<std::string, 2>> constants;
        std::vector<std::array<std::string, 3>> arrays;
        int flag;
    };
    std::vector<Sql> sql;
    std::vector<std::pair<std::string, int>> html;
    std::vector<std::pair<std::string, std::string>> exports;
    // Called inside the export function, to see what happened before it returned.
    std::function<void()> duringExport;

    // The library functions are plain function pointers without room for a context, so they find
    // the running test's record through this one static pointer. SetUp points it at the fixture's
    // record and TearDown clears it; a call outside that span would go through null.
    static LibraryCalls*& current() {
        static LibraryCalls* calls = nullptr;
        return calls;
    }
    static void reportSql(const char* sql, const char* dataSource, const char* title,
                          const tavelon_report_constant* constants,
                          const tavelon_report_array_constant* arrays, const char* afterHeader,
                          const char* afterRow, int flag) {
        // The two empty braces are the constants and arrays, filled from the lists below. Each
        // list has no length and ends at an entry whose first pointer is null.
        Sql call{sql, dataSource, title, afterHeader, afterRow, {}, {}, flag};
        for (; constants->name != nullptr; ++constants)
            call.constants.push_back({constants->name, constants->value});
        // The loop stops with the pointer on the closing entry, so this checks that the rest of
        // that entry is null too.
        EXPECT_EQ(constants->value, nullptr);
        for (; arrays->array != nullptr; ++arrays)
            call.arrays.push_back({arrays->array, arrays->key, arrays->value});
        EXPECT_EQ(arrays->key, nullptr);
        EXPECT_EQ(arrays->value, nullptr);
        current()->sql.push_back(call);
    }
    static void reportHtml(const char* page, int flag) { current()->html.emplace_back(page, flag); }
    static void exportImport(const char* sql, const char* table) {
        // The call is recorded before the hook runs, so the hook can already see it.
        current()->exports.emplace_back(sql, table);
        if (current()->duringExport)
            current()->duringExport();
    }
};

// Debug-log lines written from now on.
class LogTail {
public:
    // Remembers how long the log is now. Make one just before the action to be observed: what was
    // logged earlier stays out of all its counts.
    LogTail()
        : start_(size()) {}
    // Reads the file afresh on each call, so a later call also sees what was logged in between.
    Lines lines() const {
        std::ifstream file(Logger::global().path(), std::ios::binary);
        file.seekg(static_cast<std::streamoff>(start_));
        Lines out;
        for (std::string line; std::getline(file, line);)
            out.push_back(line);
        return out;
    }
    // The browser's own statements over the fixture table.
    Lines statements() const {
        // The closing quote in the searched text matters: it keeps out statements over the history
        // table "SprzetyH", whose name begins the same way.
        Lines out;
        for (const auto& line : lines())
            if (line.find("Opening query ") != std::string::npos &&
                line.find("FROM \"Sprzety\"") != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Counts lines that contain the text; a line with the text twice counts once.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static std::size_t size() {
        std::ifstream file(Logger::global().path(), std::ios::binary | std::ios::ate);
        // Opening at the end makes the position the length. If there is no log file yet the start
        // is 0, so everything written later counts.
        return file ? static_cast<std::size_t>(file.tellg()) : 0;
    }
    std::size_t start_;
};

// Runs the steps on the modal record window once it is up; a time-out ends it.
struct WhenModal : WhenShown<TDbEditorForm> {
    explicit WhenModal(std::vector<Step> steps)
        : WhenShown(std::move(steps), std::chrono::seconds(20)) {}
};

// The registered objects of a browser's functions: its name, "_" and more.
Lines objects(const Lines& registered, const std::string& name) {
    // The underscore belongs to the prefix, so a browser whose name merely begins with this one is
    // left out. The order of registration is kept, and the rights tests compare it.
    Lines out;
    for (const auto& object : registered)
        if (object.rfind(name + "_", 0) == 0)
            out.push_back(object);
    return out;
}

// Takes out the view selection alone. The tests that use it get a browser without the bottom
// strip, whose first statement doesn't depend on saved views.
constexpr TASDbEditorFuncs kNoViews = kAllDbEditorFuncs & ~funcBit(dfSelectingView);

// Sets up the fixture tables, a recording prompter and a browser over "Sprzety". A test makes its
// browser with browser(), opens it, and calls settle() before it reads the grid, because the rows
// are read on another thread and arrive through the event loop.
class RecordBrowser : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // The tests add, change and delete rows, so the tables are dropped and the script builds
        // them again for each test. Saved views are deleted as well: one left behind would change
        // which statement the next browser opens with.
        db().execute("DROP TABLE IF EXISTS \"Sprzety\", \"_SprzetyD\", \"SprzetyH\", "
                     "\"_SprzetyHD\", \"Notatki\", \"_NotatkiD\"");
        db().execute("DELETE FROM \"_VIEWS\"");
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/browser_fixture.sql"));
        LibraryCalls::current() = &calls_;
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Sprzety");
    }
    void TearDown() override {
        // The order matters: the browser was given the definition and the library functions, so it
        // goes first, and pending events then run while both are still there. After that the
        // definition and the record pointer can go.
        browser_.reset();
        processPending();
        definition_.reset();
        LibraryCalls::current() = nullptr;
        ProgramDatabaseTest::TearDown();
    }

    // Makes the fixture's one browser and replaces an earlier one, so a reference from a previous
    // call is no longer valid. The functions are set before the window exists, as the window is
    // built from them.
    IDbEditorDialog& browser(TASDbEditorFuncs functions) {
        browser_ = std::make_unique<IDbEditorDialog>(
            nullptr, &LibraryCalls::reportSql, &LibraryCalls::reportHtml,
            &LibraryCalls::exportImport, definition_.get());
        browser_->Functions = functions;
        return *browser_;
    }
    static void settle(ISqlProducer& producer) {
        // State 0 means that no run is in progress; it is 1 while rows are being read. A run that
        // never ends is reported but doesn't stop the test, so later checks may fail as a
        // consequence.
        EXPECT_TRUE(waitFor([&] { return producer.state() == 0; }, 60000))
            << "the view's run never ended";
        // What the end of the run posted to the event loop has to be handled before the window is
        // looked at.
        processPending();
    }
    static Lines column(TDataSet& data, const std::string& name) {
        Lines out;
        // Walking the rows moves the window's own current row, and the edit, delete and print
        // buttons act on that row. So the position is kept and put back unless it is negative.
        const int at = data.RecNo();
        for (data.First(); !data.Eof(); data.Next())
            out.push_back(data.FieldByName(name).AsString());
        if (at >= 0)
            data.setRecNo(at);
        return out;
    }
    // Reads the table through the program's connection and not the grid's rows, so a test can tell
    // a stored change from one that is merely shown. Sorting by ID makes the order fixed; a query
    // that can't be opened gives an empty list.
    Lines names() {
        Lines out;
        auto query = database_->openQuery("SELECT \"Nazwa\" FROM \"Sprzety\" ORDER BY \"ID\"");
        for (; query && !query->Eof(); query->Next())
            out.push_back(query->Fields(0).AsString());
        return out;
    }
    // Leaves the data set on the first row with this ID, which makes it the current row for the
    // buttons. The comparison is by text. A missing row fails the test, but FAIL leaves just this
    // function, so the caller goes on with the data set at its end.
    static void selectRow(TDbEditorForm& form, const std::string& id) {
        TDataSet& data = *form.dataSource().DataSet();
        for (data.First(); !data.Eof(); data.Next())
            if (data.FieldByName("ID").AsString() == id)
                return;
        FAIL() << "no row " << id;
    }

    LibraryCalls calls_;
    RecordingPrompter prompter_;
    // Declared after the prompter it installs, so it is built later and destroyed earlier.
    ScopedPrompter scoped_{prompter_};
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<IDbEditorDialog> browser_;
};

TEST_F(RecordBrowser, OpenWithoutViewsRunsOneStatementAtOnceAndHidesTheStrip) {
    IDbEditorDialog& b = browser(kNoViews);
    // Starts before Open, so the browser's first statement is counted.
    const LogTail log;
    b.Open();
    settle(*b.sqlProducer());
    // On a failure the whole log since the mark is printed, which shows where a second statement
    // came from.
    EXPECT_EQ(log.statements().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("IDbEditorDialog::Open()"), 1);
    EXPECT_EQ(column(*b.query(), "Nazwa"), (Lines{"Biurko", "<b>x</b>", "Szafa"}));
    TDbEditorForm& form = *b.form();
    EXPECT_FALSE(form.bottomStrip().IsShown());
    EXPECT_FALSE(form.viewPanel().IsShown());
    EXPECT_TRUE(form.ButtonBar().IsShown());
    EXPECT_EQ(form.GetTitle().utf8_string(), "Sprzety");
    // The size the table asks for, once the window manager has framed the window: the toolkit
    // keeps the inside it gave for it, so the outer size is the table's give or take what its
    // guess at the frame missed (none before a first window is framed, another window kind's
    // after), never more than the frame itself.
    ASSERT_TRUE(tavelon::platform::waitUntilMapped(form));
    const wxSize frame = form.GetSize() - form.GetClientSize();
    EXPECT_LE(std::abs(form.GetSize().x - 700), frame.x) << form.GetSize().x;
    EXPECT_LE(std::abs(form.GetSize().y - 500), frame.y) << form.GetSize().y;
    // Nobody is logged in with rights here, so all functions except the view selection are on
    // offer and enabled.
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        auto& button = form.button(static_cast<TDbEditorButton>(i));
        EXPECT_TRUE(button.IsShown()) << button.Caption();
        EXPECT_TRUE(button.IsEnabled()) << button.Caption();
    }
    EXPECT_EQ(form.lamp(2).Color(), lcYellow);
    EXPECT_FALSE(form.lamp(0).Active());
    // The rest of the label depends on the day, so just its beginning is compared.
    EXPECT_EQ(form.dateLabel().GetLabel().utf8_string().rfind("dzisiaj: ", 0), 0U);

    // Close lets go of the window at once, but the window itself is destroyed when the pending
    // events run. The weak reference can tell the two moments apart, and the form reference must
    // not be used after this.
    wxWeakRef<TDbEditorForm> ref(&form);
    b.Close();
    EXPECT_FALSE(b.hasForm());
    processPending();
    EXPECT_FALSE(ref) << "the window is freed after Close";
}

// Holds the reading thread of the window's producer from the window's first statement on.
struct GateOnCreate {
    // Filled in by the test before the signal is connected, since created() goes through it.
    IDbEditorDialog* browser = nullptr;
    std::shared_ptr<ChunkGate> gate = std::make_shared<ChunkGate>();
    void created() {
        // The callback holds its own share of the gate, so the gate lasts as long as the reading
        // thread may call it, even past the end of this object.
        browser->sqlProducer()->setChunkSeam([gate = gate](std::size_t rows) { gate->pass(rows); });
    }
    // However the test ends, the thread goes on before the window goes.
    ~GateOnCreate() { gate->open(); }
};

TEST_F(RecordBrowser, ALargeTableShowsItsFirstRowsAndACountWhileReadingAndTheReadStops) {
    // With the fixture's rows 1 to 3 this makes exactly 50000, the number the refresh at the end
    // has to show.
    db().execute("INSERT INTO \"Sprzety\" SELECT i, 'Sprzęt ' || i, i * 2.5, i % 7 "
                 "FROM generate_series(4, 50000) i");
    IDbEditorDialog& b = browser(kAllDbEditorFuncs);
    GateOnCreate hold{&b};
    // Has to be connected before Open: the window is created there, and a gate set later could
    // miss the first chunk.
    b.AfterFormCreate.connect(&hold, &GateOnCreate::created);
    b.Open();
    TDbEditorForm& form = *b.form();
    // The register as a user has it on a 1280 x 800 screen.
    form.SetSize(wxSize(1200, 700));
    IDbGrid& grid = form.grid();
    ASSERT_TRUE(waitFor([&] { return grid.GetNumberRows() > 0; }));
    // The reading thread waits at the gate: only what the first rows posted is left to run.
    processPending();

    // The first rows are on the screen while the rest wait to be read.
    const int first = grid.GetNumberRows();
    // The gate stops the reader after its first chunk, so the grid holds a part of the table
    // however fast the server is.
    EXPECT_LT(first, 50000);
    EXPECT_EQ(b.sqlProducer()->state(), 1);
    EXPECT_EQ(grid.GetCellValue(0, 1).utf8_string(), "Biurko");
    wxStaticText& count = form.countLabel();
    EXPECT_TRUE(count.IsShownOnScreen());
    EXPECT_EQ(count.GetLabel().utf8_string(), "Wczytywanie… wierszy: " + std::to_string(first));
    // The label must be at least as wide as its text, or the growing count would be cut off.
    EXPECT_GE(count.GetSize().x, count.GetTextExtent(count.GetLabel()).x);
    EXPECT_TRUE(form.stopReadButton().IsShownOnScreen());

    // Stop is pressed while the reader is still held at the gate. Opened first, the gate would let
    // it read on before it learns of the stop, and the row count would no longer be the one
    // remembered above.
    clickButton(&form.stopReadButton());
    hold.gate->open();
    settle(*b.sqlProducer());
    EXPECT_EQ(grid.GetNumberRows(), first);
    EXPECT_EQ(count.GetLabel().utf8_string(),
              "Przerwano, wczytano wierszy: " + std::to_string(first));
    EXPECT_GE(count.GetSize().x, count.GetTextExtent(count.GetLabel()).x);
    EXPECT_FALSE(form.stopReadButton().IsShown());
    // Stopping is the user's own choice, so no message box may come up.
    EXPECT_TRUE(prompter_.calls().empty());

    // A refresh reads the whole table; the columns keep the widths measured on the first rows.
    b.sqlProducer()->setChunkSeam(nullptr);
    clickButton(&form.refreshButton());
    settle(*b.sqlProducer());
    EXPECT_EQ(grid.GetNumberRows(), 50000);
    // The thousands are set apart by a no-break space, so a comparison with an ordinary space
    // would fail.
    EXPECT_EQ(count.GetLabel().utf8_string(), "Wierszy: 50\u00a0000");
    // One measurement per column over both reads: the first chunk had them measured, and neither
    // the refresh nor the 50000 rows measured them again.
    EXPECT_EQ(grid.widthMeasurements(), grid.GetNumberCols());
    b.Close();
}

TEST_F(RecordBrowser, SavedViewsLoadTheFirstViewWithOneStatement) {
    // A saved view is stored as key and value rows under the table's name, a # and the view's own
    // name. These six describe a view with the single column "Nazwa", so a loaded view can be told
    // from the plain table by its field count.
    for (auto [key, value] : {std::pair{"FieldCount", "1"},
                              {"Field0Name", "Nazwa"},
                              {"Field0Type", "1"},
                              {"Field0Native", "1"},
                              {"Field0NativeName", "Nazwa"},
                              {"Field0Sql", "\"Nazwa\""}})
        db().execute(std::string("INSERT INTO \"_VIEWS\" VALUES ('Sprzety#Nazwy', '") + key +
                     "', '" + value + "')");
    LoggedInRights rights;
    // The right to a view is named with two underscores where the stored name has the #. It is
    // granted before Open, when the window fills its list of views.
    rights.rights.granted = {"view_Sprzety__Nazwy"};
    IDbEditorDialog& b = browser(kAllDbEditorFuncs);
    const LogTail log;
    b.Open();
    settle(*b.sqlProducer());
    // The view's statement must take the place of the plain one. Two statements would mean the
    // table was read first and the view after it.
    EXPECT_EQ(log.statements().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("Updating view"), 0) << "loading the view is the update";
    EXPECT_TRUE(b.form()->bottomStrip().IsShown());
    EXPECT_EQ(b.viewPanel()->viewCombo()->GetCount(), 1u);
    // One field shows that the view was applied; without it the table's four would be there.
    EXPECT_EQ(b.query()->FieldCount(), 1);
    // An access manager without the browser registered: every visible button is enabled.
    for (int i = 0; i < kDbEditorButtonCount; ++i)
        EXPECT_TRUE(b.form()->button(static_cast<TDbEditorButton>(i)).IsEnabled()) << i;
    b.Close();
}

// SetUp has emptied the saved views, so there is none to load and the browser has to start the
// update itself. Compare the test above, where the log line for an update must be missing.
TEST_F(RecordBrowser, ViewsWithoutSavedViewsUpdateOnceThemselves) {
    IDbEditorDialog& b = browser(kAllDbEditorFuncs);
    const LogTail log;
    b.Open();
    settle(*b.sqlProducer());
    EXPECT_EQ(log.statements().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("Updating view"), 1);
    EXPECT_TRUE(b.form()->bottomStrip().IsShown());
    EXPECT_EQ(b.query()->FieldCount(), 4);
    b.Close();
}

// The heights the view strip is laid out at, from every size event it gets while this lives.
class ViewStripHeights : public wxEventFilter {
public:
    // The filter is registered for the whole program and sees an event before its window does. The
    // list holds this object's address, which is why copying is ruled out and the destructor takes
    // it off again.
    ViewStripHeights() { wxEvtHandler::AddFilter(this); }
    ~ViewStripHeights() override { wxEvtHandler::RemoveFilter(this); }
    ViewStripHeights(const ViewStripHeights&) = delete;
    ViewStripHeights& operator=(const ViewStripHeights&) = delete;

    int FilterEvent(wxEvent& event) override {
        // A size event from another window, or one without an object, fails the cast and is passed
        // over.
        if (event.GetEventType() == wxEVT_SIZE && dynamic_cast<IViewPanel*>(event.GetEventObject()))
            heights.push_back(static_cast<wxSizeEvent&>(event).GetSize().y);
        // Lets the event go on to its window as usual; another answer would keep the strip from
        // being laid out at all.
        return Event_Skip;
    }

    std::vector<int> heights;
};

// The window keeps the size it asked for while the window manager takes it on: the view strip
// is never laid out lower than its list is drawn, not even just after the window shows, when
// the toolkit reports a bare frame.
TEST_F(RecordBrowser, TheViewStripIsNeverLaidOutBelowItsOwnHeightAsTheWindowShows) {
    IDbEditorDialog& b = browser(kAllDbEditorFuncs);
    // Must exist before Open, because the sizes in question come while the window is being shown.
    const ViewStripHeights strip;
    b.Open();
    ASSERT_NE(b.form(), nullptr);
    ASSERT_TRUE(waitUntilPlaced(*b.form()));
    settle(*b.sqlProducer());
    ASSERT_TRUE(b.viewPanel()->IsShownOnScreen());
    const int least = b.viewPanel()->GetMinSize().y;
    // Without one recorded height the loop below would pass with nothing checked.
    ASSERT_FALSE(strip.heights.empty());
    for (const int height : strip.heights)
        EXPECT_GE(height, least) << ::testing::PrintToString(strip.heights);
    b.Close();
}

TEST_F(RecordBrowser, ExecuteRunsOneStatementAndCloseFromAHandlerFreesTheWindowOnce) {
    IDbEditorDialog& b = browser(kNoViews);
    const LogTail log;
    // A value no run gives, so a step that never ran can't pass for a correct count.
    std::size_t statements = 99;
    wxWeakRef<TDbEditorForm> ref;
    // Execute doesn't return while the window is up, so the steps are handed over beforehand and
    // run from inside its modal loop. Close is called there too, from a handler of the very window
    // it closes.
    WhenModal driver({[&](TDbEditorForm& form) {
        ref = &form;
        EXPECT_TRUE(waitFor([&] { return form.producer().state() == 0; }, 60000))
            << "the view's run never ended";
        // Counted before the window closes, so the number covers the run of the window alone.
        statements = log.statements().size();
        b.Close();
    }});
    b.Execute();
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(statements, 1u);
    EXPECT_FALSE(b.hasForm());
    EXPECT_FALSE(ref);
    // The destructor writes a line to the log, so one line means the window was destroyed once,
    // neither kept nor freed twice.
    EXPECT_EQ(log.count("DbEditorForm::~TDbEditorForm()"), 1);
}

TEST_F(RecordBrowser, AddEditAndDeleteGoThroughTheUpdaterAndRefresh) {
    FakeDialogFactory factory;
    // While this lives, the updater gets scripted dialogs instead of real ones. A script has to be
    // set before the click that opens the dialog.
    ScopedPropertiesDialogFactory installed(factory);
    IDbEditorDialog& b = browser(kNoViews);
    int deleteSignals = 0;
    // The signal is connected to an object and one of its methods, so the count needs a small type
    // of its own.
    struct Counter {
        int* n;
        void count() { ++*n; }
    } counter{&deleteSignals};
    b.deleteRecordRequested.connect(&counter, &Counter::count);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());

    factory.script({[](FakePropertiesDialog& d) {
        d.type("ID", "4");
        d.type("Nazwa", "Regał");
        return Press::Ok;
    }});
    form.button(dbbAdd).Click();
    settle(form.producer());
    EXPECT_EQ(factory.shown, (Lines{"Dodaj Rekord"}));
    // Checked on both sides: names() shows that the record was stored, and the column below that
    // the window has read it again.
    EXPECT_EQ(names(), (Lines{"Biurko", "<b>x</b>", "Szafa", "Regał"}));
    EXPECT_EQ(column(*b.query(), "Nazwa").size(), 4u) << "the grid was refreshed";

    // Edit works on the current row, and the refresh after the insert has read the rows anew, so
    // the row is chosen explicitly.
    selectRow(form, "1");
    factory.script({[](FakePropertiesDialog& d) {
        d.type("Nazwa", "Biurko narożne");
        return Press::Ok;
    }});
    form.button(dbbEdit).Click();
    settle(form.producer());
    EXPECT_EQ(factory.shown.back(), "Edycja rekordu");
    EXPECT_EQ(names(), (Lines{"Biurko narożne", "<b>x</b>", "Szafa", "Regał"}));
    const Lines shownNames = column(*b.query(), "Nazwa");
    // The name is looked for in the whole column, as its place among the refreshed rows is not
    // what this test is about.
    EXPECT_NE(std::find(shownNames.begin(), shownNames.end(), "Biurko narożne"), shownNames.end());

    // A cancelled edit changes nothing and says nothing.
    factory.script({[](FakePropertiesDialog&) { return Press::Cancel; }});
    form.button(dbbEdit).Click();
    EXPECT_TRUE(prompter_.calls().empty());

    selectRow(form, "3");
    // The answer is scripted before the click because the question comes up during it.
    prompter_.script({Answer::No});
    form.button(dbbDelete).Click();
    settle(form.producer());
    EXPECT_EQ(names().size(), 4u) << "no deletes nothing";
    // The signal belongs to a delete that was confirmed; asking alone must not send it.
    EXPECT_EQ(deleteSignals, 0);
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_EQ(prompter_.calls()[0].text, "Czy napewno usunąć ten rekord?");

    selectRow(form, "3");
    prompter_.script({Answer::Yes});
    form.button(dbbDelete).Click();
    settle(form.producer());
    // The row with ID 3 is gone and the others are untouched, so the current row was used and not,
    // say, the first.
    EXPECT_EQ(names(), (Lines{"Biurko narożne", "<b>x</b>", "Regał"}));
    EXPECT_EQ(deleteSignals, 1);
    EXPECT_EQ(column(*b.query(), "Nazwa").size(), 3u);
    b.Close();
}

TEST_F(RecordBrowser, AFailedInsertSaysSoAndDoesNotRefresh) {
    FakeDialogFactory factory;
    ScopedPropertiesDialogFactory installed(factory);
    IDbEditorDialog& b = browser(kNoViews);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    // Started after the first run has ended, so a count of 0 below means that no refresh followed
    // the failed insert.
    const LogTail log;
    factory.script({[](FakePropertiesDialog& d) {
        d.type("ID", "1"); // the key is taken
        d.type("Nazwa", "Drugie biurko");
        return Press::Ok;
    }});
    form.button(dbbAdd).Click();
    settle(form.producer());
    ASSERT_FALSE(prompter_.calls().empty());
    // The last message is compared, which leaves room for others shown before it.
    EXPECT_EQ(prompter_.calls().back().text, "Problem z dodaniem rekordu.");
    EXPECT_EQ(log.statements().size(), 0u);
    b.Close();
}

TEST_F(RecordBrowser, HistoryShowsOnlyTheCurrentRowsVersionsAndNoChanges) {
    IDbEditorDialog& b = browser(kNoViews);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    selectRow(form, "1");

    Lines versions;
    // The history window is gone by the time the click returns, so what it showed is copied out
    // here and checked afterwards.
    std::array<bool, kDbEditorButtonCount> shown{};
    std::string title;
    // The click on the history button stays in a modal loop until the history is closed. So the
    // driver is made first, and its step both reads the window and closes it.
    WhenModal driver({[&](TDbEditorForm& history) {
        settle(history.producer());
        versions = column(*history.dataSource().DataSet(), "Nazwa");
        for (int i = 0; i < kDbEditorButtonCount; ++i)
            shown[i] = history.button(static_cast<TDbEditorButton>(i)).IsShown();
        title = history.GetTitle().utf8_string();
        b.historyDialog()->Close();
    }});
    form.button(dbbHistory).Click();
    EXPECT_FALSE(driver.timedOut);
    // Both are versions of the row with ID 1: the old name comes first, then the present one.
    // Versions of other rows would show up here if the restriction were lost.
    EXPECT_EQ(versions, (Lines{"Biurko stare", "Biurko"}));
    EXPECT_EQ(title, "Historia");
    // The buttons that change records are hidden, while filtering and printing stay available on
    // old versions.
    EXPECT_FALSE(shown[dbbAdd]);
    EXPECT_FALSE(shown[dbbEdit]);
    EXPECT_FALSE(shown[dbbDelete]);
    EXPECT_TRUE(shown[dbbFilter]);
    EXPECT_TRUE(shown[dbbPrint]);
    EXPECT_FALSE(b.historyDialog()->hasForm());
    EXPECT_FALSE(hasFunc(b.historyDialog()->Functions, dfSelectingView))
        << "the parent shows no views";
    b.Close();
}

TEST_F(RecordBrowser, RecordPageIsEscapedAndLeavesOutMaskedColumnsAndTheTotalsOrder) {
    IDbEditorDialog& b = browser(kNoViews);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    TemporaryFolder folder;
    // Each printing test writes its own header file in a temporary folder, so the result doesn't
    // depend on a file lying in the working folder.
    form.reportHeaderPath = (folder / "ReportHeader.txt").string();
    {
        std::ofstream out(form.reportHeaderPath, std::ios::binary);
        out << "<p>Firma & Syn</p>\n";
    }
    // The totals row puts "union_order" first; the masked column must still be the one left out.
    findByAlias(form.producer().Units(), "Ilosc")->Masked = true;
    form.producer().setTotalsRowEnabled(true);
    // The totals row changes the statement, so the producer has to run again. The row is selected
    // after that, since the new run replaces the data the cursor stood in.
    form.producer().Update();
    settle(form.producer());
    selectRow(form, "2");
    std::string asked;
    // Takes the place of the title question: it keeps the suggested title for the check below and
    // answers with markup, to see that a typed title is escaped.
    form.askPrintTitle = [&asked](const std::string& initial) {
        asked = initial;
        return std::optional<std::string>("Karta <i>");
    };
    form.printRecord();
    ASSERT_EQ(calls_.html.size(), 1u);
    const std::string& page = calls_.html[0].first;
    // RecNo counts from 0 and the user's numbers from 1, so the second row is suggested as number
    // 2 when it stands second.
    EXPECT_EQ(asked, "Rekord Nr " + std::to_string(b.query()->RecNo() + 1));
    // The value of row 2 is itself markup and has to arrive as text, or it would turn into bold
    // type on the page.
    EXPECT_NE(page.find("<td>Nazwa</td><td align=\"right\">&lt;b&gt;x&lt;/b&gt;</td>"),
              std::string::npos)
        << page;
    // A record without a price still gets its line, with an empty cell.
    EXPECT_NE(page.find("<td>Cena</td><td align=\"right\"></td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>ID</td><td align=\"right\">2</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("union_order"), std::string::npos) << page;
    EXPECT_EQ(page.find("Ilosc"), std::string::npos) << page;
    // The header comes from a file that holds HTML, so it goes in as it is, the ampersand
    // included; just its line end becomes a carriage return and line feed.
    EXPECT_NE(page.find("<p>Firma & Syn</p>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<h1>Karta &lt;i&gt;</h1>"), std::string::npos);
    // The flag is 1 while the system print dialog setting is left alone; the table print test
    // below turns the setting off and gets 0.
    EXPECT_EQ(calls_.html[0].second, 1);

    selectRow(form, "1");
    // Emptied so that the page at index 0 is the one just printed.
    calls_.html.clear();
    form.printRecord();
    ASSERT_EQ(calls_.html.size(), 1u);
    EXPECT_NE(calls_.html[0].first.find("<td>Cena</td><td align=\"right\">1\u00a0234,50</td>"),
              std::string::npos)
        << calls_.html[0].first;

    // Cancelling the title prints nothing.
    calls_.html.clear();
    // An empty optional stands for a cancelled question, unlike an empty text.
    form.askPrintTitle = [](const std::string&) { return std::optional<std::string>(); };
    form.printRecord();
    EXPECT_TRUE(calls_.html.empty());
    b.Close();
}

// Without a question of its own the record's title is asked in the prompter's text box, from the
// record's number; the title typed heads the page, a cancel prints nothing.
TEST_F(RecordBrowser, TheRecordTitleIsAskedThroughThePrompter) {
    IDbEditorDialog& b = browser(kNoViews);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    TemporaryFolder folder;
    form.reportHeaderPath = (folder / "ReportHeader.txt").string();
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before anything is printed.
    std::ofstream(form.reportHeaderPath, std::ios::binary) << "<p>Firma</p>\n";
    selectRow(form, "2");
    // One answer for each printRecord call below: a title for the first and a cancel for the
    // second.
    prompter_.scriptTexts({"Karta biurka", std::nullopt});
    form.printRecord();
    ASSERT_EQ(calls_.html.size(), 1u);
    EXPECT_NE(calls_.html[0].first.find("<h1>Karta biurka</h1>"), std::string::npos);
    form.printRecord();
    EXPECT_EQ(calls_.html.size(), 1u) << "a cancelled title printed a page";
    const auto inputs = prompter_.inputs();
    ASSERT_EQ(inputs.size(), 2u);
    for (const auto& input : inputs) {
        EXPECT_EQ(input.kind, RecordingPrompter::Input::Kind::Text);
        EXPECT_EQ(input.caption, "Wydruk Rekordu");
        EXPECT_EQ(input.prompt, "Wpisz tytuł wydruku");
        // The suggestion is the same both times, so the title typed for the first page is not
        // carried over to the second.
        EXPECT_EQ(input.initialText, "Rekord Nr " + std::to_string(b.query()->RecNo() + 1));
    }
    b.Close();
}

TEST_F(RecordBrowser, TablePrintAndExportReceiveTheQueryAndExportRefreshes) {
    IDbEditorDialog& b = browser(kNoViews);
    // The setting is static and shared by all browsers. It is put back right after the click,
    // before the first ASSERT, which could leave the test early and let the change reach other
    // tests.
    IDbEditorDialog::setShowSysPrintDialog(false);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    TemporaryFolder folder;
    form.reportHeaderPath = (folder / "ReportHeader.txt").string();
    {
        std::ofstream out(form.reportHeaderPath, std::ios::binary);
        out << "<h3>Nagłówek</h3>";
    }
    findByAlias(form.producer().Units(), "Cena")->Masked = true;
    // Taken after the column is masked but without a new run: masking alone leaves the current
    // statement as it is, and the report learns of it through the arrays.
    const std::string sql = b.query()->SQL();
    form.button(dbbPrint).Click();
    IDbEditorDialog::setShowSysPrintDialog(true);
    ASSERT_EQ(calls_.sql.size(), 1u);
    const auto& print = calls_.sql[0];
    EXPECT_EQ(print.sql, sql);
    EXPECT_EQ(print.dataSource, "TAVELON");
    EXPECT_EQ(print.title, "");
    // A line end is added although the file has none, as each header line is passed on with its
    // own.
    EXPECT_EQ(print.constants,
              (std::vector<std::array<std::string, 2>>{{"HEADER", "<h3>Nagłówek</h3>\r\n"}}));
    // "union_order" is reported as masked even though no totals row was turned on here, so a
    // report can rely on it being listed.
    EXPECT_EQ(print.arrays, (std::vector<std::array<std::string, 3>>{
                                {"masked", "Cena", "1"}, {"masked", "union_order", "1"}}));
    EXPECT_EQ(print.afterHeader, "");
    EXPECT_EQ(print.afterRow, "");
    EXPECT_EQ(print.flag, 0);

    const LogTail log;
    std::size_t statementsDuringExport = 99;
    // The export function may change the table, so a refresh is of use only once it has returned.
    // The hook counts the statements from inside the call: 0 there and 1 afterwards prove the
    // order.
    calls_.duringExport = [&] { statementsDuringExport = log.statements().size(); };
    form.button(dbbExport).Click();
    settle(form.producer());
    ASSERT_EQ(calls_.exports.size(), 1u);
    EXPECT_EQ(calls_.exports[0], std::make_pair(sql, std::string("Sprzety")));
    EXPECT_EQ(statementsDuringExport, 0u);
    EXPECT_EQ(log.statements().size(), 1u) << "export always refreshes afterwards";
    b.Close();
}

TEST_F(RecordBrowser, RightsRegisterTheFunctionsAndEnableWhatTheUserMayUse) {
    LoggedInRights rights;
    // A right is the registered name, an underscore and the function's label. Two are granted, so
    // the test can see both outcomes in one window.
    rights.rights.granted = {"Okno_Dodaj", "Okno_Historia"};
    IDbEditorDialog& b = browser(kNoViews);
    b.registerInAccessManager("Okno");
    // Seven functions in the order of registration. The view selection was left out of the
    // browser's functions, so nothing is registered for it.
    EXPECT_EQ(objects(rights.rights.registered, "Okno"),
              (Lines{"Okno_Dodaj", "Okno_Usuń", "Okno_Edycja", "Okno_Filtry",
                     "Okno_Eksport / Import", "Okno_Historia", "Okno_Drukuj"}));
    const std::size_t registered = rights.rights.registered.size();
    // The first name stays in force: the rights under "Okno" still decide which buttons are
    // enabled further down.
    b.registerInAccessManager("Inne");
    EXPECT_EQ(rights.rights.registered.size(), registered) << "a second registration only logs";
    b.Open();
    settle(*b.sqlProducer());
    TDbEditorForm& form = *b.form();
    EXPECT_TRUE(form.button(dbbAdd).IsEnabled());
    EXPECT_TRUE(form.button(dbbHistory).IsEnabled());
    EXPECT_FALSE(form.button(dbbDelete).IsEnabled());
    EXPECT_FALSE(form.button(dbbPrint).IsEnabled());
    // A missing right disables the button but doesn't hide it; hiding is for functions the browser
    // doesn't offer.
    EXPECT_TRUE(form.button(dbbPrint).IsShown());

    rights.rights.granted = {"Okno_Drukuj"};
    // Changing the list alone does nothing to an open window. This call announces the change, and
    // the buttons must follow without the window being opened again.
    rights.changed();
    EXPECT_FALSE(form.button(dbbAdd).IsEnabled());
    EXPECT_TRUE(form.button(dbbPrint).IsEnabled());
    b.Close();
}

TEST_F(RecordBrowser, ATableWithoutKeyOffersNeitherDeleteNorEdit) {
    LoggedInRights rights;
    ITableDefinition notes(nullptr);
    notes.setTableName("Notatki");
    // A browser of its own, as the fixture's is tied to "Sprzety". The definition is declared
    // before it and therefore outlives it.
    IDbEditorDialog b(nullptr, &LibraryCalls::reportSql, &LibraryCalls::reportHtml,
                      &LibraryCalls::exportImport, &notes);
    b.Functions = kNoViews;
    b.registerInAccessManager("Notatki");
    EXPECT_EQ(
        objects(rights.rights.registered, "Notatki"),
        (Lines{"Notatki_Dodaj", "Notatki_Filtry", "Notatki_Eksport / Import", "Notatki_Drukuj"}));
    b.Open();
    settle(*b.sqlProducer());
    EXPECT_FALSE(b.form()->button(dbbDelete).IsShown());
    EXPECT_FALSE(b.form()->button(dbbEdit).IsShown());
    EXPECT_FALSE(b.form()->button(dbbHistory).IsShown());
    EXPECT_TRUE(b.form()->button(dbbAdd).IsShown());
    b.Close();

    // The same browser is opened a second time; the functions are read anew for the new window.
    b.Functions = 0;
    b.Open();
    settle(*b.sqlProducer());
    EXPECT_FALSE(b.form()->ButtonBar().IsShown()) << "nothing to offer: no bar";
    b.Close();
    // The browser and its definition are local, so the closed windows are destroyed here while
    // both still exist, and not in TearDown.
    processPending();
}

TEST_F(RecordBrowser, AMissingReportHeaderIsAnInformationBoxAndNothingIsPrinted) {
    IDbEditorDialog& b = browser(kNoViews);
    b.Open();
    TDbEditorForm& form = *b.form();
    settle(form.producer());
    form.reportHeaderPath = "/nonexistent/ReportHeader.txt";
    form.button(dbbPrint).Click();
    // The header is read before the report function is called, so a failure there leaves nothing
    // half printed.
    EXPECT_TRUE(calls_.sql.empty());
    ASSERT_EQ(prompter_.calls().size(), 1u);
    // The message has to name the file, so that the user knows which one is missing.
    EXPECT_NE(prompter_.calls()[0].text.find("ReportHeader.txt"), std::string::npos);
    b.Close();
}

} // namespace
