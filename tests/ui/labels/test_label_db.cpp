// The label run on the suite's asset table: label files of the test's own under a program
// folder, the settings in _SETTINGS, and a printer that records what it is given.
#include "ui/labels/label.h"

#include "platform/file_descriptor.h"
#include "platform/print_queue.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/every_update.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/pseudo_terminal.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/labels/code128_page_reader.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/ports/port_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <unistd.h>

using tavelon::platform::RecordingPrintQueue;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrintQueue;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogCapture;
using tavelon::test::TemporaryFolder;
using namespace tavelon::ui;

namespace {

using Lines = std::vector<std::string>;

// Records every call as a line; fails the operation it is told to (by its recorded name).
class RecordingLabelPrinter : public LabelPrinter {
public:
    RecordingLabelPrinter(Lines& calls, std::string failing)
        : calls_(calls)
        , failing_(std::move(failing)) {}

    bool open() override { return call("open"); }
    bool writeSharedData(const std::string& line) override { return call("shared " + line); }
    bool beginLabel() override { return call("begin"); }
    bool writeData(const std::string& line) override { return call("data " + line); }
    bool endLabel() override { return call("end"); }
    void finish(bool completed) override {
        calls_.push_back(completed ? "finish" : "finish failed");
    }

private:
    bool call(const std::string& line) {
        calls_.push_back(line);
        return line != failing_;
    }
    Lines& calls_;
    std::string failing_;
};

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

class LabelRunTest : public tavelon::test::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Budynki", "_SETTINGS"});
    }

    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("INSERT INTO \"Budynki\" VALUES ('Główny', 'B1')");
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Nazwa\", \"Kategoria\", "
                     "\"Budynek\") VALUES (12, 'Łódź', 'tavelon', 'Główny'), "
                     "(13, 'A&B <x>', 'tavelon', 'Boczny'), "
                     "(14, '[###VAL Nazwa]', 'tavelon', NULL)");
        db().execute("UPDATE \"Tavelon\" SET \"Wartosc Poczatkowa\" = 1234.50, \"Stawka\" = 10, "
                     "\"Data Nabycia\" = '2024-03-01' WHERE \"ID Przedmiotu\" = 12");
        setting("Labels", "Item label type", "T");
        setting("Labels", "Place label type", "T");
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        database_.reset();
        DatabaseTest::TearDown();
    }

public:
    void setting(const std::string& section, const std::string& key, const std::string& value) {
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = ? AND \"Key\" = ?",
                     {section, key});
        db().execute("INSERT INTO \"_SETTINGS\" (\"Section\", \"Key\", \"Value\") VALUES (?, ?, ?)",
                     {section, key, value});
    }
    void labelFile(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

protected:
    // The run with a recording printer; the settings it was made with in made.
    Lines run(LabelRunKind kind, const wxString& viewSql = {}, int itemId = 12,
              const std::string& failing = {}) {
        Lines calls;
        LabelRunRequest request;
        request.kind = kind;
        request.viewSql = viewSql;
        request.itemId = itemId;
        request.firstRow = 2;
        request.firstColumn = 3;
        request.programDir = wxString::FromUTF8(folder_.path().string());
        runLabels(*database_, request, [&](const LabelSettings& settings) {
            made = settings;
            return std::make_unique<RecordingLabelPrinter>(calls, failing);
        });
        return calls;
    }

    // One line filled from an item's row.
    bool fill(int id, std::string& line, bool html = true) {
        const TableDefinition assets(*database_, "Tavelon");
        Query item = database_->openQuery(
            wxString::Format("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = %d", id));
        EXPECT_TRUE(item.next());
        LabelSettings settings;
        settings.prefix = "it";
        settings.commType = html ? "ink_laser" : "com_lpt";
        settings.moduleWidth = 0.3;
        settings.barcodeHeight = 15;
        return fillLabelTemplate(assets, item, labelFillFor(settings), line);
    }

    TemporaryFolder folder_{"tavelon-labels"};
    std::unique_ptr<Database> database_;
    LabelSettings made;
    LogCapture log_;
};

TEST_F(LabelRunTest, TheItemRunSendsSharedDataThenTheFilledTemplate) {
    labelFile("labels/item/T.lbd", "S1\nS2\r\n");
    labelFile("labels/item/T.lbt", "A[###PREFIX]\r\nB[###VAL Nazwa]\rC[###VAL Budynek/Kod]\n\nD");
    EXPECT_EQ(run(LabelRunKind::item),
              (Lines{"open", "shared S1\n", "shared S2\r\n", "begin", "data Ait\r\n",
                     "data B" + utf8(wxString::FromUTF8("Łódź")) + "\r", "data CB1\n", "data \n",
                     "data D", "end", "finish"}));
    EXPECT_EQ(made.commType, "ink_laser");
    EXPECT_EQ(made.layout.firstRow, 2);
    EXPECT_EQ(made.layout.firstColumn, 3);
    EXPECT_DOUBLE_EQ(made.layout.labelWidth, 52.5);
    EXPECT_DOUBLE_EQ(made.moduleWidth, 0.3);
}

TEST_F(LabelRunTest, TheViewRunKeepsTheViewsOrderAndRepeats) {
    labelFile("labels/item/T.lbt", "[###VAL ID Przedmiotu]\n");
    EXPECT_EQ(run(LabelRunKind::view, "SELECT * FROM (VALUES (13), (12), (NULL), (13)) "
                                      "AS v(\"ID Przedmiotu\")"),
              (Lines{"open", "begin", "data 13\n", "end", "begin", "data 12\n", "end", "begin",
                     "data 13\n", "end", "finish"}));
    // A view without the column: no label, but the printer runs.
    EXPECT_EQ(run(LabelRunKind::view, "SELECT 1 AS x"), (Lines{"open", "finish"}));
    // One the server refuses is no empty view: said, and the printer is not used.
    EXPECT_EQ(run(LabelRunKind::view, "SELECT FROM nowhere"), Lines{});
    EXPECT_TRUE(log_.contains(wxLOG_Error, wxString::FromUTF8("Nie udało się odczytać listy "
                                                              "przedmiotów do wydruku etykiet.")));
}

TEST_F(LabelRunTest, TheLocationRunPrintsOneLabelWithThePlacePrefix) {
    labelFile("labels/item/T.lbt", "item\n");
    labelFile("labels/place/T.lbt", "[###PREFIX][###VAL ID Przedmiotu]");
    setting("Scanner", "PlaceCodePrefix", "loc");
    EXPECT_EQ(run(LabelRunKind::location, "SELECT 13 AS \"ID Przedmiotu\""),
              (Lines{"open", "begin", "data loc12", "end", "finish"}));
}

TEST_F(LabelRunTest, AMissingItemPrintsNoLabelAndTheRunIsNotCalledDone) {
    labelFile("labels/item/T.lbt", "[###VAL ID Przedmiotu]\n");
    EXPECT_EQ(run(LabelRunKind::view, "SELECT * FROM (VALUES (12), (99)) AS v(\"ID Przedmiotu\")"),
              (Lines{"open", "begin", "data 12\n", "end", "finish failed"}));
    EXPECT_TRUE(log_.contains(wxLOG_Error, "Nie znaleziono przedmiotu o ID 99."));
}

TEST_F(LabelRunTest, EveryErrorStopsTheRunWithOneFinish) {
    struct Case {
        const char* name;
        std::function<void(LabelRunTest&)> arrange;
        std::string failing;
        Lines calls;
        const char* message;
    };
    const Case cases[] = {
        {"no label type",
         [](LabelRunTest& t) { t.setting("Labels", "Item label type", ""); },
         "",
         {},
         "Rodzaj etykiety nie został wybrany.\nZmień ustawienia"},
        {"a path for a type",
         [](LabelRunTest& t) { t.setting("Labels", "Item label type", "../../etc/T"); },
         "",
         {},
         "Nieprawidłowy rodzaj etykiety"},
        {"unknown printer",
         [](LabelRunTest& t) { t.setting("Labels", "Label comm type", "usb"); },
         "",
         {},
         "Nieznany typ urządzenia do wydruku etykiet.\n"},
        {"driver without a name",
         [](LabelRunTest& t) { t.setting("Labels", "Label comm type", "printer_driver"); },
         "",
         {},
         "Drukarka dla wydruku etykiet nie została wybrana.\n"},
        {"no template", [](LabelRunTest&) {}, "", Lines{"open", "begin", "finish failed"},
         "Problem z otwarciem pliku wzorca"},
        {"lookup of a column without one",
         [](LabelRunTest& t) { t.labelFile("labels/item/T.lbt", "a\n[###VAL Nazwa/Kod]\nb\n"); },
         "", Lines{"open", "begin", "data a\n", "finish failed"},
         "Problem z odczytem wartości kolumny."},
        {"printer refuses to open",
         [](LabelRunTest& t) { t.labelFile("labels/item/T.lbt", "a\n"); }, "open", Lines{"open"},
         nullptr},
        {"printer refuses shared data",
         [](LabelRunTest& t) {
             t.labelFile("labels/item/T.lbt", "a\n");
             t.labelFile("labels/item/T.lbd", "s\nt\n");
         },
         "shared s\n", Lines{"open", "shared s\n", "finish failed"}, nullptr},
        {"printer refuses a line",
         [](LabelRunTest& t) { t.labelFile("labels/item/T.lbt", "a\nb\nc\n"); }, "data b\n",
         Lines{"open", "begin", "data a\n", "data b\n", "finish failed"}, nullptr},
        {"printer refuses to end a label",
         [](LabelRunTest& t) { t.labelFile("labels/item/T.lbt", "a\n"); }, "end",
         Lines{"open", "begin", "data a\n", "end", "finish failed"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder_ / "labels");
        setting("Labels", "Item label type", "T");
        setting("Labels", "Label comm type", "ink_laser");
        c.arrange(*this);
        const LogCapture log;
        EXPECT_EQ(run(LabelRunKind::view, "SELECT 12 AS \"ID Przedmiotu\", 2", 12, c.failing),
                  c.calls);
        if (c.message) {
            EXPECT_TRUE(log.contains(wxLOG_Error, wxString::FromUTF8(c.message)));
        }
    }
}

TEST_F(LabelRunTest, PlaceholdersFillInOnePassEach) {
    struct Case {
        int item;
        bool html;
        std::string line;
        std::string filled;
    };
    const Case cases[] = {
        {12, true, "x[###VAL Nazwa]y\r\n", "x\xC5\x81\xC3\xB3\x64\xC5\xBAy\r\n"},
        // A device gets the values in its code page, the template's own bytes as they are.
        {12, false, "\xA3[###VAL Nazwa]\n", "\xA3\xA3\xF3\x64\x9F\n"},
        {13, true, "[###VAL Nazwa]", "A&amp;B &lt;x&gt;"},
        {13, false, "[###VAL Nazwa]", "A&B <x>"},
        {12, true, "[###VAL Budynek/Kod]|[###VAL Budynek/Budynek]", "B1|G\xC5\x82\xC3\xB3wny"},
        // No row in the lookup table, a NULL, a column the table lacks: empty values.
        {13, true, "<[###VAL Budynek/Kod]>", "<>"},
        {14, true, "<[###VAL Budynek/Kod][###VAL Budynek][###VAL Nieznana]>", "<>"},
        // A value holding a placeholder is not filled again.
        {14, true, "[###VAL Nazwa]", "[###VAL Nazwa]"},
        {12, true, "[###PREFIX][###PREFIX]", "itit"},
        // Amounts to the grosz with the decimal comma, dates as the users write them.
        {12, true, "[###VAL Wartosc Poczatkowa]|[###VAL Stawka]|[###VAL Data Nabycia]",
         "1234,50|10,00|01.03.2024"},
        // Without its "]" the rest of the line stays as written.
        {12, true, "[###VAL ID Przedmiotu] [###VAL Nazwa", "12 [###VAL Nazwa"},
        {12, true, "[###CODE128 abc", "[###CODE128 abc"},
        {12, true, "", ""},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_TRUE(fill(c.item, line, c.html)) << c.line;
        EXPECT_EQ(line, c.filled) << c.line;
    }
}

TEST_F(LabelRunTest, BarcodesEncodeThePrefixAndValuesUnescaped) {
    std::string line = "<p>[###CODE128 [###PREFIX][###VAL ID Przedmiotu]]</p>";
    ASSERT_TRUE(fill(12, line));
    EXPECT_EQ(tavelon::test::barcodesInPage(line, 0.3), (Lines{"it12"}));
    EXPECT_EQ(line.rfind("<p><div class=\"code128\"", 0), 0u);

    line = "[###CODE128 [###VAL Nazwa]]";
    ASSERT_TRUE(fill(13, line));
    EXPECT_EQ(tavelon::test::barcodesInPage(line, 0.3), (Lines{"A&B <x>"}));
}

TEST_F(LabelRunTest, LookupsThatCannotBeMadeFail) {
    for (const char* line :
         {"[###VAL Nieznana/Kod]", "[###VAL Nazwa/Kod]", "[###VAL Budynek/Nieznana]"}) {
        std::string filled = line;
        EXPECT_FALSE(fill(12, filled)) << line;
    }
    EXPECT_TRUE(log_.contains(wxLOG_Error, wxString::FromUTF8("Problem z odczytem wartości "
                                                              "kolumny.")));
}

TEST(LabelLines, EveryLineKeepsItsOwnEnd) {
    TemporaryFolder folder("tavelon-label-lines");
    const std::filesystem::path path = folder / "T.lbt";
    std::ofstream(path, std::ios::binary) << "a\r\nb\rc\n\r\nd";
    std::vector<std::string> lines;
    ASSERT_TRUE(readLabelLines(wxString::FromUTF8(path.string()), lines));
    EXPECT_EQ(lines, (Lines{"a\r\n", "b\r", "c\n", "\r\n", "d"}));
    EXPECT_FALSE(readLabelLines(wxString::FromUTF8((folder / "none.lbt").string()), lines));
    for (const char* type : {"", "..", "a/b", "../T", "a..b"})
        EXPECT_FALSE(isLabelTypeName(wxString::FromUTF8(type))) << type;
    EXPECT_TRUE(isLabelTypeName(wxString::FromUTF8("Zebra 50x30 ąę")));
}

// The run over the real printers: a port played by a pseudo-terminal, a recording queue.
TEST_F(LabelRunTest, APortReceivesValuesInTheDevicesCodePage) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const tavelon::platform::FileDescriptor masterSide(master);
    const tavelon::platform::FileDescriptor slaveSide(slave);
    const MappedPortPaths paths({{"COM2", wxString(name)}});
    const ScopedPortPaths installed(paths);
    RecordingPrompter prompter;
    const ScopedPrompter prompterInstalled(prompter);
    setting("Labels", "Label comm type", "com_lpt");
    setting("Labels", "CommSettings", "COM2,19200,N,8,1,Brak,RS");
    labelFile("labels/item/T.lbt", "^FD[###VAL Nazwa]^FS\r\n");

    LabelRunRequest request;
    request.kind = LabelRunKind::item;
    request.itemId = 12;
    request.programDir = wxString::FromUTF8(folder_.path().string());
    runLabels(*database_, request, [](const LabelSettings& s) { return makeLabelPrinter(s, {}); });

    const std::string received = tavelon::test::bytesReceived(master, 12, std::chrono::seconds(30));
    EXPECT_EQ(received, "^FD\xA3\xF3\x64\x9F^FS\r\n");
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].text,
              "Komunikacja z drukarką poprzez port COM/LPT zakończona poprawnie.");
}

TEST_F(LabelRunTest, TheQueueGetsOneJobPerLabel) {
    RecordingPrintQueue queue({"Zebra"});
    const ScopedPrintQueue installed(queue);
    RecordingPrompter prompter;
    const ScopedPrompter prompterInstalled(prompter);
    setting("Labels", "Label comm type", "printer_driver");
    setting("Labels", "Labels printer name", "Zebra");
    labelFile("labels/item/T.lbt", "N[###VAL ID Przedmiotu]\n");

    LabelRunRequest request;
    request.kind = LabelRunKind::view;
    request.viewSql = "SELECT * FROM (VALUES (12), (13), (14)) AS v(\"ID Przedmiotu\")";
    request.programDir = wxString::FromUTF8(folder_.path().string());
    runLabels(*database_, request, [](const LabelSettings& s) { return makeLabelPrinter(s, {}); });

    EXPECT_EQ(
        queue.calls(),
        (Lines{"open Zebra", "create 1 Etykieta", "start 1 Etykieta", "write N12\n", "finish 1",
               "create 2 Etykieta", "start 2 Etykieta", "write N13\n", "finish 2",
               "create 3 Etykieta", "start 3 Etykieta", "write N14\n", "finish 3", "close Zebra"}));
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].text, "Zadanie wydruku etykiet wysłane do drukarki.");
}

// Counts the opens of one file while it lives. Its closes are watched too: the queue merges an
// event into the same one before it, so opens alone would count once.
class OpenCounter {
public:
    explicit OpenCounter(const std::filesystem::path& file)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    }
    ~OpenCounter() { ::close(fd_); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    int opens() {
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_OPEN)
                    ++opens_;
                at += sizeof(inotify_event) + event->len;
            }
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

// Cancels at the first update of at least cancelAt labels.
class CancellingProgress : public tavelon::test::EveryUpdate<tavelon::platform::ProgressSink> {
public:
    explicit CancellingProgress(long cancelAt)
        : cancelAt_(cancelAt) {}
    void begin(const std::string&, const std::string&, long maximum, bool cancellable) override {
        begun.push_back(std::to_string(maximum) + (cancellable ? " cancellable" : ""));
    }
    bool update(long value, const std::string&) override {
        last = value;
        return value < cancelAt_;
    }
    void resize(int, int) override {}
    void end() override { ++ended; }

    Lines begun;
    long last = -1;
    int ended = 0;

private:
    long cancelAt_;
};

// A view of 1,200 items generated on the server, in an order the table does not keep, each
// label the barcode of its item's code.
class ManyLabelsTest : public LabelRunTest {
protected:
    void SetUp() override {
        LabelRunTest::SetUp();
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Nazwa\", \"Kategoria\") "
                     "SELECT g, 'Przedmiot ' || g, 'tavelon' FROM generate_series(100000, "
                     "101199) g");
        labelFile("labels/item/T.lbt",
                  "<div>[###CODE128 [###PREFIX][###VAL ID Przedmiotu]]</div>\n");
        for (int id = 101199; id >= 100000; --id)
            expected_.push_back("it" + std::to_string(id));
    }

    LabelRunOutcome runSheet(std::vector<std::string>& pages) {
        LabelRunRequest request;
        request.kind = LabelRunKind::view;
        request.viewSql = "SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" >= "
                          "100000 ORDER BY \"ID Przedmiotu\" DESC";
        request.programDir = wxString::FromUTF8(folder_.path().string());
        return runLabels(*database_, request, [&](const LabelSettings& settings) {
            return makeLabelPrinter(settings,
                                    [&](const wxString& page) { pages.push_back(utf8(page)); });
        });
    }

    Lines expected_;
};

TEST_F(ManyLabelsTest, ASheetReadsTheTemplateOnceAndItsRowsAChunkAtATime) {
    OpenCounter templateOpens(folder_ / "labels/item/T.lbt");
    std::vector<std::string> pages;
    const LabelRunOutcome outcome = runSheet(pages);
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.printed, 1200u);
    EXPECT_GT(outcome.mostRowsHeld, 0u);
    EXPECT_LE(outcome.mostRowsHeld, labelChunkRows);
    EXPECT_EQ(templateOpens.opens(), 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(tavelon::test::barcodesInPage(pages[0], 0.3), expected_);
}

TEST_F(ManyLabelsTest, CancellingTheProgressStopsTheRunAndShowsNoSheet) {
    CancellingProgress progress(600);
    const tavelon::platform::ScopedProgressSink installed(progress);
    std::vector<std::string> pages;
    const LabelRunOutcome outcome = runSheet(pages);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.printed, 0u);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(progress.begun, Lines{"1200 cancellable"});
    EXPECT_EQ(progress.last, 600);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(log_.contains(wxLOG_Error, wxString::FromUTF8("Wydruk etykiet przerwano: nie "
                                                              "wydrukowano żadnej etykiety.")));

    // A run of a few labels goes without the window.
    CancellingProgress unused(0);
    const tavelon::platform::ScopedProgressSink again(unused);
    labelFile("labels/item/T.lbt", "[###VAL ID Przedmiotu]\n");
    EXPECT_EQ(run(LabelRunKind::view, "SELECT * FROM (VALUES (12), (13)) AS v(\"ID Przedmiotu\")"),
              (Lines{"open", "begin", "data 12\n", "end", "begin", "data 13\n", "end", "finish"}));
    EXPECT_TRUE(unused.begun.empty());
}

// The run with a step taken as the label of this number (from 1) begins.
class ServerAwayLabelRun : public LabelRunTest {
protected:
    void SetUp() override {
        LabelRunTest::SetUp();
        labelFile("labels/item/T.lbt", "[###VAL ID Przedmiotu]\n");
    }

    Lines runStepping(int at, const std::function<void()>& step) {
        Lines calls;
        LabelRunRequest request;
        request.kind = LabelRunKind::view;
        request.viewSql = "SELECT * FROM (VALUES (12), (13), (14)) AS v(\"ID Przedmiotu\")";
        request.programDir = wxString::FromUTF8(folder_.path().string());
        int begun = 0;
        runLabels(*database_, request, [&](const LabelSettings&) {
            return std::make_unique<SteppingPrinter>(calls, [&] {
                if (++begun == at)
                    step();
            });
        });
        return calls;
    }
    std::string backend() {
        return utf8(database_->openQuery("SELECT pg_backend_pid()")[1].MakeString());
    }
    void reconnectTestConnection() { tavelon::test::reconnectIfEnded(db(), connectionString()); }
    // Every error logged, one line each.
    std::vector<std::string> errors(const LogCapture& log) {
        std::vector<std::string> out;
        for (const auto& [level, message] : log.records())
            if (level == wxLOG_Error)
                out.push_back(utf8(message));
        return out;
    }

    const Lines all{"open", "begin", "data 12\n", "end", "begin", "data 13\n",
                    "end",  "begin", "data 14\n", "end", "finish"};

private:
    class SteppingPrinter : public RecordingLabelPrinter {
    public:
        SteppingPrinter(Lines& calls, std::function<void()> beginning)
            : RecordingLabelPrinter(calls, {})
            , beginning_(std::move(beginning)) {}
        bool beginLabel() override {
            beginning_();
            return RecordingLabelPrinter::beginLabel();
        }

    private:
        std::function<void()> beginning_;
    };
};

TEST_F(ServerAwayLabelRun, ASessionEndedMidRunReadsTheRestOnANewOne) {
    const std::string pid = backend();
    const LogCapture log;
    EXPECT_EQ(
        runStepping(2, [&] { db().query("SELECT pg_terminate_backend(" + pid + ", 10000)"); }),
        all);
    EXPECT_EQ(errors(log), std::vector<std::string>{});
    EXPECT_NE(backend(), pid);
}

TEST_F(ServerAwayLabelRun, AServerStoppedMidRunStopsItWithOneMessageAndNoMissingItems) {
    const LogCapture log;
    const Lines calls = runStepping(2, [] { tavelon::test::ownCluster().stop(); });
    tavelon::test::ownCluster().start();
    reconnectTestConnection();

    EXPECT_EQ(calls, (Lines{"open", "begin", "data 12\n", "end", "begin", "data 13\n", "end",
                            "finish failed"}));
    const std::vector<std::string> said = errors(log);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("serwerem bazy danych (źródło danych „TAVELON”)"), std::string::npos)
        << said[0];
    EXPECT_NE(said[0].find("Wydrukowano 2 z 3 etykiet"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("Nie znaleziono przedmiotu"), std::string::npos) << said[0];

    // The next run, in the same process, prints every label.
    EXPECT_EQ(runStepping(0, [] {}), all);
}

TEST_F(ServerAwayLabelRun, ARunAfterAServerRestartPrintsEveryLabel) {
    EXPECT_EQ(runStepping(0, [] {}), all);
    tavelon::test::ownCluster().restart();
    reconnectTestConnection();
    const LogCapture log;
    EXPECT_EQ(runStepping(0, [] {}), all);
    EXPECT_EQ(errors(log), std::vector<std::string>{});
}

// Settings the server could not give are no settings of the user's: the current item's run,
// which reads no view, opens no printer with the settings' defaults either.
TEST_F(ServerAwayLabelRun, AStoppedServerIsNoEmptySettingAndNoEmptyView) {
    const std::pair<LabelRunKind, const char*> cases[] = {
        {LabelRunKind::view, "SELECT * FROM (VALUES (12), (13), (14)) AS v(\"ID Przedmiotu\")"},
        {LabelRunKind::item, ""},
    };
    for (const auto& [kind, view] : cases) {
        SCOPED_TRACE(kind == LabelRunKind::view ? "the view's labels" : "the item's label");
        tavelon::test::ownCluster().stop();
        const LogCapture log;
        const Lines calls = run(kind, wxString::FromUTF8(view));
        tavelon::test::ownCluster().start();
        reconnectTestConnection();

        EXPECT_EQ(calls, Lines{});
        const std::vector<std::string> said = errors(log);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find("TAVELON"), std::string::npos) << said[0];
        EXPECT_EQ(said[0].find("Rodzaj etykiety"), std::string::npos) << said[0];
    }
}

} // namespace
