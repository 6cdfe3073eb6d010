/*
 * Drives the exchange-file device through the MobileDevice interface, against real files in a
 * temporary folder. A scripted chooser stands in for the dialogs, and a log capture holds the
 * messages a user would get. A test queues the chooser's answers, opens the device for a send or a
 * receive, writes items or reads records, closes it, and then compares the file, the questions
 * asked and the log. The answers must be queued before open, since that is when the device asks.
 */
#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/stocktaking/file_device.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

using namespace tavelon::ui;
using tavelon::test::LogCapture;
using tavelon::test::TemporaryFolder;

namespace {

// Answers the device's questions from a script and records them.
struct ScriptedChooser : FileChooser {
    std::deque<wxString> paths;  // answers to the file dialogs; empty when run out
    std::deque<bool> replaces;   // answers to the replace question; false when run out
    std::vector<wxString> asked; // "save: title", "open: title", "replace: path"

    // The question is recorded before the answer is looked up, so cancelled dialogs show up in
    // asked too. An empty path means a cancel, and running out of answers therefore also ends a
    // device that keeps asking for another file.
    wxString next(const wxString& question) {
        asked.push_back(question);
        if (paths.empty())
            return {};
        wxString path = paths.front();
        paths.pop_front();
        return path;
    }
    wxString fileToSave(const wxString& title) override { return next("save: " + title); }
    wxString fileToOpen(const wxString& title) override { return next("open: " + title); }
    bool replaceExisting(const wxString& path) override {
        asked.push_back("replace: " + path);
        if (replaces.empty())
            return false;
        const bool answer = replaces.front();
        replaces.pop_front();
        return answer;
    }
};

// Binary mode keeps CR LF as it is in the file. A file that is missing reads as an empty string,
// so tests about a file's absence ask the file system instead.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// device sees all of it. An existing file is overwritten.
void put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned mode(const std::filesystem::path& path) {
    // Zeroed first, so that a failed stat yields mode 0 and not a random value. The mask below
    // drops the file type and leaves the permission bits.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

class FileDeviceTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because the device then owns the chooser. Tests
    // use it to queue answers and read questions, and must not touch it once the device is
    // destroyed.
    FileDeviceTest() {
        auto owned = std::make_unique<ScriptedChooser>();
        chooser = owned.get();
        device = std::make_unique<FileDevice>(std::move(owned));
    }

    wxString file(const char* name) const { return wxString::FromUTF8((folder / name).string()); }
    // Reads the fixture's own log and drops other levels. Tests that loop over cases make a
    // LogCapture for each case and read that one, so that messages of earlier rows are not
    // counted.
    std::vector<wxString> errors() const {
        std::vector<wxString> out;
        for (const auto& [level, text] : log.records())
            if (level == wxLOG_Error)
                out.push_back(text);
        return out;
    }

    // Every record the device hands out, until it answers that the data has ended; an output
    // is set only with its record.
    std::vector<ResultRecord> received() {
        std::vector<ResultRecord> records;
        ResultRecord record;
        int answer;
        // The record's fields are passed as outputs and the answer decides whether they count. Any
        // answer other than recordRead ends the loop, and the check after it tells a normal end
        // from another answer.
        while ((answer = device->readRecord(record.date, record.source, record.key, record.path,
                                            record.value)) == MobileDevice::recordRead) {
            records.push_back(record);
            // Clears the fields so that the last comparison means something: if the final call
            // touched an output, or this reset were missing, the record would no longer be empty.
            record = ResultRecord{};
        }
        EXPECT_EQ(answer, MobileDevice::dataEnded);
        EXPECT_EQ(record, ResultRecord{});
        return records;
    }

    // One send of a location list and a commission through the interface.
    bool send(MobileDevice& target) {
        EXPECT_TRUE(target.storesData());
        // The settings are those of a serial port, yet the send still ends up in the chosen file;
        // other tests pass an empty string and open just as well. When open answers false, neither
        // a write nor close follows.
        if (!target.open(MobileDevice::sendDirection, "COM2,115200,N,8,1,Brak,IR"))
            return false;
        target.writeSection(wxString::FromUTF8("Pokój"));
        target.writePair("1", "Biuro, parter");
        target.writeTriple("h", "K", "Jan\tEwa");
        // The results of the single writes are not looked at here. Whether the send succeeded is
        // known from close, which is why callers check its answer.
        return target.close();
    }

    // Members are destroyed in reverse order, so the device goes first, while the log and the
    // folder it may still need exist. Keep the device last.
    TemporaryFolder folder{"tavelon-exchange"};
    LogCapture log;
    ScriptedChooser* chooser = nullptr;
    std::unique_ptr<MobileDevice> device;
};

TEST_F(FileDeviceTest, SendWritesTheLinesIntoAFileOnlyItsOwnerReads) {
    chooser->paths = {file("dane.txt")};
    EXPECT_TRUE(send(*device));
    EXPECT_EQ(chooser->asked,
              std::vector<wxString>{wxString::FromUTF8("save: Zapisz dane do pliku")});
    EXPECT_EQ(contents(folder / "dane.txt"), "[Pok\xF3j]\r\n1,Biuro, parter\r\nh\tK\tJan\tEwa\r\n");
    // The commission line carries its password as the first field, here "h", so group and others
    // must have no access to the file.
    EXPECT_EQ(mode(folder / "dane.txt"), 0600u);
    EXPECT_TRUE(errors().empty());
}

// Lines a send made while it read go out as they are, in their place among the device's own
// lines, whether they wait with them or, many at once, go straight to the file.
TEST_F(FileDeviceTest, ItemLinesGoOutAsTheyAreInTheirPlace) {
    // Already Windows-1250: \xB3 is ł, and converting it again would change the byte. At 22 bytes
    // a line, the loop stops after 9310 lines, or 204820 bytes, just past 200 KiB, so that the
    // block is handed over in a single large call.
    std::string many;
    while (many.size() < 200 * 1024)
        many += "12\t-\tKrzes\xB3o\tA/B\ttak\r\n";
    const struct {
        const char* what;
        const char* path;
        bool written;
    } cases[] = {{"a file", "dane.txt", true}, {"a device that takes nothing", "/dev/full", false}};
    // /dev/full can be opened, but writing to it fails as if the disk had no room, which gives a
    // write error without filling a disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogCapture caseLog;
        const wxString path = c.written ? file(c.path) : wxString(c.path);
        chooser->paths = {path};
        // Needed for /dev/full, which exists and so raises the replace question. The new file
        // raises none; its unused answer is overwritten in the next round.
        chooser->replaces = {true};
        ASSERT_TRUE(device->takesItemLines());
        ASSERT_TRUE(device->open(MobileDevice::sendDirection, ""));
        device->writeSection("A");
        device->writeItemLines("1\t-\tBiurko\tA/B\t\r\n", 1);
        // Comes between a short block and a pair, so that a large block written directly would
        // land ahead of the waiting lines if those were not flushed first.
        device->writeItemLines(many, 0);
        device->writePair("1", "Biuro");
        EXPECT_EQ(device->close(), c.written);
        if (c.written) {
            EXPECT_EQ(contents(folder / c.path),
                      "[A]\r\n1\t-\tBiurko\tA/B\t\r\n" + many + "1,Biuro\r\n");
            EXPECT_TRUE(caseLog.records().empty());
        } else {
            // One message for the whole send, although several writes and the close follow one
            // another on the full device.
            ASSERT_EQ(caseLog.records().size(), 1u);
            EXPECT_EQ(caseLog.records()[0].second,
                      "Problem z zapisem pliku \"/dev/full\". There is no room left on the disk.");
        }
    }
}

TEST_F(FileDeviceTest, AnExistingFileIsReplacedOnlyAfterTheChooserConfirmed) {
    put(folder / "stary.txt", "stare dane\r\n");
    // Starts out readable by everyone, so the 0600 at the end proves that replacing the file
    // narrowed its permissions and did not inherit the old ones.
    std::filesystem::permissions(folder / "stary.txt", std::filesystem::perms(0644));

    // Declined, then the dialog cancelled: the old file stays as it was.
    chooser->paths = {file("stary.txt")};
    chooser->replaces = {false};
    EXPECT_FALSE(device->open(MobileDevice::sendDirection, ""));
    EXPECT_EQ(contents(folder / "stary.txt"), "stare dane\r\n");
    EXPECT_EQ(chooser->asked.size(), 3u); // save, replace, save again
    EXPECT_EQ(chooser->asked[1], "replace: " + file("stary.txt"));

    // Declined, another new file chosen: no question for it.
    chooser->asked.clear();
    // The expected three questions are: save (the old file), replace (declined), save (the new
    // file). A fourth would mean that the device asked about a file which does not exist.
    chooser->paths = {file("stary.txt"), file("nowy.txt")};
    chooser->replaces = {false};
    EXPECT_TRUE(send(*device));
    EXPECT_EQ(chooser->asked.size(), 3u);
    EXPECT_EQ(contents(folder / "stary.txt"), "stare dane\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "nowy.txt"));

    // Confirmed: replaced, and readable by its owner alone from now on.
    chooser->paths = {file("stary.txt")};
    chooser->replaces = {true};
    EXPECT_TRUE(send(*device));
    EXPECT_EQ(contents(folder / "stary.txt"),
              "[Pok\xF3j]\r\n1,Biuro, parter\r\nh\tK\tJan\tEwa\r\n");
    EXPECT_EQ(mode(folder / "stary.txt"), 0600u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FileDeviceTest, ACancelledDialogDoesNothingAndSaysNothing) {
    EXPECT_FALSE(device->open(MobileDevice::sendDirection, ""));
    EXPECT_FALSE(device->open(MobileDevice::receiveDirection, ""));
    EXPECT_EQ(chooser->asked,
              (std::vector<wxString>{wxString::FromUTF8("save: Zapisz dane do pliku"),
                                     wxString::FromUTF8("open: Pobierz dane z pliku")}));
    // Looks at records of every level, not just errors: a cancel is the user's choice and gets no
    // message at all.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(FileDeviceTest, ARefusedValueLeavesNoFileAndCloseAnswersFalse) {
    struct Case {
        const char* what;
        std::function<void(MobileDevice&)> write;
        const char* message;
    };
    // The first case goes on with a good item after the refused one, which must neither revive the
    // send nor add a message. The other two rely on the device remembering the section, since
    // writePair gets no list name and the refusal still names "Pokój".
    const Case cases[] = {
        {"TAB in an item code",
         [](MobileDevice& d) {
             d.writeItem("1", "-", "A", "X", "");
             d.writeItem("2\t3", "-", "B", "X", "");
             d.writeItem("4", "-", "C", "X", "");
         },
         "Składnik \"2\t3\": wartości \"2\t3\" nie można zapisać do pliku wymiany, bo zawiera "
         "znak tabulacji."},
        {"comma in a location code",
         [](MobileDevice& d) {
             d.writeSection("Pokój");
             d.writePair("1,5", "Biuro");
         },
         "Lokalizacja \"1,5\" listy \"Pokój\": wartości \"1,5\" nie można zapisać do pliku "
         "wymiany, bo zawiera przecinek."},
        {"a character outside the page in a location code",
         [](MobileDevice& d) {
             d.writeSection("Pokój");
             d.writePair(wxString::FromUTF8("Ω"), "Biuro");
         },
         "Lokalizacja \"Ω\" listy \"Pokój\": wartości \"Ω\" nie można zapisać do pliku "
         "wymiany, bo zawiera znak \"Ω\" spoza strony kodowej Windows-1250."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogCapture caseLog;
        // Many lines first, so that some of them have already reached the file.
        put(folder / "stary.txt", "x");
        chooser->paths = {file("stary.txt")};
        chooser->replaces = {true};
        // The same device serves all the cases, so this also checks that a refused send does not
        // block the next open.
        ASSERT_TRUE(device->open(MobileDevice::sendDirection, ""));
        // Makes 298890 bytes: 26 for the fixed part of each of the 10000 lines, plus 38890 digits
        // of the codes.
        for (int i = 0; i < 10000; ++i)
            device->writeItem(wxString::Format("%d", i), "-", "Nazwa przedmiotu", "A/B", "");
        c.write(*device);
        // The refusal is answered here, after the writes have run their course. The old file must
        // still hold "x", so its contents may not be touched before the send is known to be good,
        // even though the user agreed to replace it.
        EXPECT_FALSE(device->close());
        // Nothing of the send is kept: the file of that name stays as it was.
        EXPECT_EQ(contents(folder / "stary.txt"), "x");
        const auto records = caseLog.records();
        // The refusal is reported once, with no second message from close about a failed write.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].first, wxLOG_Error);
        EXPECT_EQ(records[0].second, wxString::FromUTF8(c.message));
    }
}

TEST_F(FileDeviceTest, AFailedWriteIsReportedAndCloseAnswersFalse) {
    chooser->paths = {"/dev/full"};
    // Without this yes the open itself would answer false after the question, with no error, and
    // the write would not be tried.
    chooser->replaces = {true};
    EXPECT_FALSE(send(*device));
    EXPECT_EQ(errors(),
              std::vector<wxString>{wxString::FromUTF8(
                  "Problem z zapisem pliku \"/dev/full\". There is no room left on the disk.")});
    // A device is never removed.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(FileDeviceTest, AFileThatCannotBeMadeOrOpenedIsReportedWithItsPath) {
    // A folder that does not exist for a send, a missing file for a receive.
    for (const int direction : {MobileDevice::sendDirection, MobileDevice::receiveDirection}) {
        const LogCapture caseLog;
        const wxString path = file("brak/dane.txt");
        // No answer to a replace question is queued, as the path does not exist in either
        // direction. The missing folder is named as the cause for a send; for a receive the
        // message ends after the path.
        chooser->paths = {path};
        EXPECT_FALSE(device->open(direction, ""));
        ASSERT_EQ(caseLog.records().size(), 1u);
        EXPECT_EQ(caseLog.records()[0].second,
                  "Problem z otwarciem pliku \"" + path +
                      (direction == MobileDevice::sendDirection ? "\". The folder does not exist."
                                                                : "\"."));
    }
}

TEST_F(FileDeviceTest, ReceiveHandsOutEveryRecordOfAGoodFile) {
    // The second record has no date or source and stops after its path, so its value is empty. The
    // blank line between the two gives no record. The literal is split so that the "d" is not
    // taken into the hex escape.
    put(folder / "wyniki.txt", "24-05-13\tKomisja \xA3\xF3"
                               "d\x9F\t0123\tA/B\ttak\r\n"
                               "\r\n"
                               "\t\t77\tC\r\n");
    chooser->paths = {file("wyniki.txt")};
    ASSERT_TRUE(device->open(MobileDevice::receiveDirection, ""));
    EXPECT_EQ(chooser->asked,
              std::vector<wxString>{wxString::FromUTF8("open: Pobierz dane z pliku")});
    const std::vector<ResultRecord> expected = {
        {"24-05-13", wxString::FromUTF8("Komisja Łódź"), "0123", "A/B", "tak"},
        {"", "", "77", "C", ""}};
    EXPECT_EQ(received(), expected);
    EXPECT_TRUE(received().empty()); // asked again after the end
    EXPECT_TRUE(device->close());
    EXPECT_TRUE(errors().empty());
}

TEST_F(FileDeviceTest, ReceiveOfAFileWithBadLinesReportsThemAllAndHandsOutNothing) {
    put(folder / "wyniki.txt", "24-05-13\tK\t1\tA\r\n"
                               "24-05-13\tK\t2\r\n"
                               "24-05-13\tK\t3\tA\r\n"
                               "99-99-99\tK\t4\tA\r\n");
    chooser->paths = {file("wyniki.txt")};
    // The whole file is read and checked before open answers, so a caller that got true can take
    // every record without meeting a bad line halfway.
    EXPECT_FALSE(device->open(MobileDevice::receiveDirection, ""));
    const wxString name = file("wyniki.txt");
    EXPECT_EQ(errors(), (std::vector<wxString>{
                            wxString::FromUTF8("Błędny wiersz 2 pliku \"") + name +
                                wxString::FromUTF8("\": za mało pól (3, potrzeba co najmniej 4)."),
                            wxString::FromUTF8("Błędny wiersz 4 pliku \"") + name +
                                "\": data \"99-99-99\" nie ma postaci rr-mm-dd."}));
    // Reading after a failed open is allowed and answers dataEnded at once, as received() checks.
    EXPECT_TRUE(received().empty());
}

TEST_F(FileDeviceTest, ADeviceReleasedWithoutCloseKeepsNoHalfWrittenFile) {
    chooser->paths = {file("dane.txt")};
    ASSERT_TRUE(device->open(MobileDevice::sendDirection, ""));
    device->writeItem("1", "-", "A", "X", "");
    // Destroys the device in the middle of a send. The item was valid, but without close the send
    // is not finished and no file may appear under the chosen name. The chooser pointer dangles
    // from here on.
    device.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / "dane.txt"));
}

} // namespace
