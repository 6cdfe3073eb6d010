// Every file the program writes for the user, met by every fault: the disk short of room, the
// folder removed midway, a cancel, the process killed midway. The earlier file of the name stays
// byte for byte as it was, no part of the new one is ever under the name, and the failure names
// the file and the system's reason. After a kill the next write of the folder takes away what
// the killed one left, and its file reads whole in the programs users read it with.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/python_script.h"
#include "tavelon/test/session_folder.h"
#include "tavelon/test/write_faults.h"
#include "ui/core/field_type.h"
#include "ui/core/file_helpers.h"
#include "ui/stocktaking/exchange_file_io.h"
#include "ui/transfer/query_exporters.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;
namespace odbc = tavelon::odbc;
using namespace tavelon::ui;
using tavelon::test::bytesOf;
using tavelon::test::FolderShortOfRoom;
using tavelon::test::namesIn;

namespace {

const std::string kEarlier = "wcześniejszy plik użytkownika\r\n";

// A cell text of no pattern a packer could fold: the workbook grows with its rows.
std::string cellText(int row) {
    std::string text;
    unsigned state = static_cast<unsigned>(row) * 2654435761u + 1;
    for (int i = 0; i < 60; ++i) {
        state = state * 1103515245u + 12345u;
        text += "0123456789abcdef"[(state >> 16) & 15];
    }
    return text;
}

// One file being written, row by row, then finished or dropped.
class Writing {
public:
    virtual ~Writing() = default;
    virtual void rows(int from, int to) = 0;
    virtual bool finish() = 0;
    // What the failure said.
    virtual wxString error() const = 0;
};

class ExportWriting : public Writing {
public:
    explicit ExportWriting(std::unique_ptr<QueryExporter> exporter)
        : exporter_(std::move(exporter)) {
        exporter_->addHeader("nr");
        exporter_->addHeader("opis");
        exporter_->endHeader();
    }
    void rows(int from, int to) override {
        for (int row = from; row < to; ++row) {
            odbc::CellView number;
            number.type = odbc::CellType::Integer;
            number.integer = row;
            const std::string text = cellText(row);
            odbc::CellView description;
            description.type = odbc::CellType::Text;
            description.text = text;
            exporter_->addValue(ftInteger, number);
            exporter_->addValue(ftString, description);
            exporter_->endRow();
        }
    }
    bool finish() override { return exporter_->finish(); }
    wxString error() const override { return exporter_->error(); }

private:
    std::unique_ptr<QueryExporter> exporter_;
};

// The saved report page is written at once: its rows are the page's lines, gathered first.
class PageWriting : public Writing {
public:
    explicit PageWriting(fs::path path)
        : path_(std::move(path)) {}
    void rows(int from, int to) override {
        for (int row = from; row < to; ++row)
            page_ +=
                "<tr><td>" + std::to_string(row) + "</td><td>" + cellText(row) + "</td></tr>\n";
    }
    bool finish() override {
        const tavelon::test::LogCapture log;
        const bool written =
            writeFile(wxString::FromUTF8(path_.string()), wxString::FromUTF8(page_));
        for (const auto& record : log.records())
            error_ += record.second;
        return written;
    }
    wxString error() const override { return error_; }

private:
    fs::path path_;
    std::string page_;
    wxString error_;
};

class ExchangeWriting : public Writing {
public:
    explicit ExchangeWriting(const fs::path& path) {
        const tavelon::test::LogCapture log;
        output_.open(wxString::FromUTF8(path.string()));
        keep(log);
    }
    void rows(int from, int to) override {
        const tavelon::test::LogCapture log;
        std::string lines;
        for (int row = from; row < to; ++row)
            lines += std::to_string(row) + "\t-\t" + cellText(row) + "\tA/B\t\r\n";
        output_.writeLines(lines);
        keep(log);
    }
    bool finish() override {
        const tavelon::test::LogCapture log;
        const bool closed = output_.close();
        keep(log);
        return closed;
    }
    wxString error() const override { return error_; }

private:
    void keep(const tavelon::test::LogCapture& log) {
        for (const auto& record : log.records())
            error_ += record.second;
    }
    ExchangeFileOutput output_;
    wxString error_;
};

struct Writer {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<Writing>(const fs::path&)> start;
    // Whether the bytes go to the file as the rows come (a page is written at once).
    bool streams;
    // The count of a finished file's rows (its header aside), its first and last row, as the
    // program its users read it with gives them.
    std::string (*reader)(const fs::path&);
};

std::string csvRows(const fs::path& file) {
    return tavelon::test::runPython(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding=\"cp1250\", newline=\"\"), "
        "delimiter=\";\"))\n"
        "print(len(rows) - 1, rows[0], rows[-1])",
        file.string());
}

std::string sheetRows(const fs::path& file) {
    return tavelon::test::runPython(
        "import openpyxl, sys\n"
        "rows = list(openpyxl.load_workbook(sys.argv[1]).worksheets[0].values)\n"
        "print(len(rows) - 1, list(rows[0]), list(rows[-1]))",
        file.string());
}

std::string lineCount(const fs::path& file) {
    const std::string bytes = bytesOf(file);
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
    return std::to_string(lines) + " " + bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1);
}

const Writer kWriters[] = {
    {"text export", "zestawienie.csv",
     [](const fs::path& path) {
         return std::make_unique<ExportWriting>(
             std::make_unique<TextQueryExporter>(wxString::FromUTF8(path.string()), ';'));
     },
     true, csvRows},
    {"spreadsheet export", "zestawienie.xlsx",
     [](const fs::path& path) {
         return std::make_unique<ExportWriting>(
             std::make_unique<XlsQueryExporter>(wxString::FromUTF8(path.string()), "Arkusz"));
     },
     true, sheetRows},
    {"saved report", "raport.html",
     [](const fs::path& path) { return std::make_unique<PageWriting>(path); }, false, lineCount},
    {"exchange file", "dane.txt",
     [](const fs::path& path) { return std::make_unique<ExchangeWriting>(path); }, true, lineCount},
};

// The words of the system's reason in the message.
std::string reasonWords(int error) {
    switch (error) {
    case ENOSPC:
        return "no room left on the disk";
    case EFBIG:
        return "larger than the system allows";
    default:
        return "the folder does not exist";
    }
}

class FileWriters : public tavelon::test::SessionFolderTest {
protected:
    // Rows of about 80 bytes: far more than the small disk holds.
    static constexpr int kManyRows = 40000;
};

TEST_F(FileWriters, AFaultOrACancelLeavesTheEarlierFileAndSaysWhy) {
    enum class Fault { shortOfRoom, folderRemoved, cancelled };
    for (const Writer& writer : kWriters) {
        for (const Fault fault : {Fault::shortOfRoom, Fault::folderRemoved, Fault::cancelled}) {
            if (!writer.streams && fault != Fault::shortOfRoom)
                continue; // a page is written at once: nothing comes midway
            SCOPED_TRACE(std::string(writer.name) + ", fault " +
                         std::to_string(static_cast<int>(fault)));
            FolderShortOfRoom room(512 * 1024);
            const fs::path folder = room / "dokumenty";
            fs::create_directory(folder);
            const fs::path file = folder / writer.file;
            std::ofstream(file, std::ios::binary) << kEarlier;

            std::unique_ptr<Writing> writing = writer.start(file);
            writing->rows(0, 100);
            if (fault == Fault::folderRemoved)
                fs::remove_all(folder);
            if (fault == Fault::cancelled) {
                writing.reset();
            } else {
                writing->rows(100, fault == Fault::shortOfRoom ? kManyRows : 200);
                EXPECT_FALSE(writing->finish());
                const std::string message = writing->error().utf8_string();
                EXPECT_NE(message.find(file.string()), std::string::npos) << message;
                const int error = fault == Fault::shortOfRoom ? room.error() : ENOENT;
                EXPECT_NE(writing->error().Lower().utf8_string().find(reasonWords(error)),
                          std::string::npos)
                    << message;
            }
            if (fault == Fault::folderRemoved) {
                EXPECT_FALSE(fs::exists(folder));
                continue;
            }
            EXPECT_EQ(bytesOf(file), kEarlier);
            EXPECT_EQ(namesIn(folder), std::set<std::string>{writer.file});
        }
    }
}

TEST_F(FileWriters, AKilledWriteLeavesTheEarlierFileAndTheNextOneWhole) {
    tavelon::test::TemporaryFolder folder("tavelon-writers");
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const fs::path file = folder / writer.file;
        std::ofstream(file, std::ios::binary) << kEarlier;
        // A page is written at once: nothing comes midway.
        if (writer.streams) {
            ASSERT_TRUE(tavelon::test::killedMidway([&](const std::function<void()>& midway) {
                std::unique_ptr<Writing> writing = writer.start(file);
                writing->rows(0, 3000);
                midway();
            }));
            EXPECT_EQ(bytesOf(file), kEarlier);
            EXPECT_EQ(namesIn(folder.path()).size(), 2u + (&writer - kWriters));
        }

        std::unique_ptr<Writing> again = writer.start(file);
        again->rows(0, 3000);
        ASSERT_TRUE(again->finish()) << again->error();
        const std::string rows = writer.reader(file);
        EXPECT_EQ(rows.rfind("3000 ", 0), 0u) << rows;
        EXPECT_NE(rows.find(cellText(2999)), std::string::npos) << rows;
    }
    // Nothing left of the killed writers.
    std::set<std::string> names;
    for (const Writer& writer : kWriters)
        names.insert(writer.file);
    EXPECT_EQ(namesIn(folder.path()), names);
}

// The rows of a workbook wait in the per-user runtime folder: when it runs short of room, the
// export fails and says so, however much the spreadsheet library itself noticed.
TEST_F(FileWriters, ASpreadsheetWhoseRowsFindNoRoomFailsAndSaysSo) {
    const struct Case {
        const char* what;
        int rows;
        std::size_t room;
    } cases[] = {
        {"the rows fill the room as they come", kManyRows, 1024 * 1024},
        {"the rows fit, the sheet the library makes of them at saving does not", 5000, 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderShortOfRoom room(c.room);
        // A limit on each file's size leaves room for both files of the library.
        if (&c != cases && !room.mounted())
            continue;
        ::setenv("XDG_RUNTIME_DIR", room.path().c_str(), 1);
        tavelon::test::TemporaryFolder folder("tavelon-writers");
        const fs::path file = folder / "duzy.xlsx";
        std::ofstream(file, std::ios::binary) << kEarlier;
        ExportWriting writing(
            std::make_unique<XlsQueryExporter>(wxString::FromUTF8(file.string()), "Arkusz"));
        writing.rows(0, c.rows);
        EXPECT_FALSE(writing.finish());
        const std::string message = writing.error().utf8_string();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_TRUE(message.find(reasonWords(room.error())) != std::string::npos ||
                    message.find("rows reached the file") != std::string::npos)
            << message;
        EXPECT_EQ(bytesOf(file), kEarlier);
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"duzy.xlsx"});
    }
}

} // namespace
