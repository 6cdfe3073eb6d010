/*
 * Drives Cpt720Device through whole exchanges and checks what reached the transfer library: the
 * calls made, the bytes of the settings files and the text sent. On a send, open only starts the
 * exchange, the write methods gather lines and close runs the transfers. On a receive, open runs
 * the transfer and parses the result, and readRecord then hands out the records. The simulator is
 * steered by files put in place before the device runs and read back through its logs, so answers
 * must be set before open or close.
 */
#include "platform/paths.h"
#include "tests/ui/stocktaking/collector_simulator_fixture.h"
#include "ui/core/file_helpers.h"
#include "ui/stocktaking/cpt720_device.h"
#include "ui/stocktaking/exchange_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tavelon::ui;
namespace fs = std::filesystem;
using tavelon::test::fileBytes;

namespace {

const wxString link = "COM2,115200,N,8,1,Brak,IR";

wxString u(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

class Cpt720DeviceTest : public tavelon::test::CollectorSimulatorTest {
protected:
    // Builds the path from the same names the device uses, so the expected settings and the checks
    // for leftover files point at the device's real files.
    static fs::path temp(const char* name) { return tempFileName(name).utf8_string(); }
    static fs::path library() { return tavelon::platform::programFolder() / transferLibraryName; }

    // The settings files the transfer is given, in the file's bytes.
    static std::string head(const char* direction) {
        return "[Transmisja]\r\nParametry=" + link.utf8_string() +
               "\r\n[Dane]\r\nKierunek=" + direction + "\r\n";
    }
    // The bytes are Windows-1250, for example \xB3 for "ł". The literal is split after \xB3
    // because a hex escape takes in every hex digit that follows, and the "a" of "any" would
    // become part of it.
    static std::string plainSettings() {
        return head("Send") +
               "Plik wysy\xB3"
               "any z PC=" +
               temp(transferDataFileName).string() + "\r\nDelimiter p\xF3l(dziesi\xEAtnie)=9\r\n";
    }
    // An item base is the plain send with further keys appended. Fields of 20, 20, 40, 30 and 4
    // begin at 0, 20, 40, 80 and 110, so the index positions 0, 20 and 80 with lengths 20, 20 and
    // 30 cover the first, second and fourth fields exactly. A change to one field length moves the
    // positions after it.
    static std::string itemBaseSettings() {
        return plainSettings() + "Baza binarna=" + temp(transferItemBaseFileName).string() +
               "\r\nD\xB3ugo\x9C"
               "ci p\xF3l=A20,A20,A40,A30,X4\r\n"
               "Pozycja indeks\xF3w=0,20,80\r\n"
               "D\xB3ugo\x9C"
               "ci indeks\xF3w=20,20,30\r\n"
               "Funkcja dodana=TavelonDll,CreateNotes\r\n";
    }
    // Has the form of the plain send but names the notes file, and it carries none of the item
    // base keys.
    static std::string notesSettings() {
        return head("Send") +
               "Plik wysy\xB3"
               "any z PC=" +
               temp(transferNotesFileName).string() + "\r\nDelimiter p\xF3l(dziesi\xEAtnie)=9\r\n";
    }
    static std::string receiveSettings() {
        return head("Receive") + "Plik odbierany do PC=" + temp(transferDataFileName).string() +
               "\r\nKasowanie poprzedniego=Tak\r\n"
               "Nazwa pliku wysy\xB3"
               "anego z CPT=ARCHIWUM\r\n"
               "Delimiter p\xF3l(dziesi\xEAtnie)=9\r\n";
    }

    // Calls are counted from 1. The simulator's own copy is read, since the device has removed its
    // settings file by the time the tests look.
    std::string settingsOfCall(int call) const {
        return fileBytes(simulator() / ("call-" + std::to_string(call) + ".ini"));
    }
    std::string sentByCall(int call) const {
        return fileBytes(simulator() / "collector" / ("sent-" + std::to_string(call) + ".txt"));
    }
    void expectFilesGone() const {
        EXPECT_FALSE(fs::exists(temp(transferDataFileName)));
        EXPECT_FALSE(fs::exists(temp(transferSettingsFileName)));
    }

    // Every record the device hands out, until it answers that the data has ended.
    std::vector<ResultRecord> received() {
        std::vector<ResultRecord> out;
        ResultRecord record;
        // The read comes before the size check, so a device that never ends is stopped at its
        // 101st record; the answer is then still recordRead and the check below fails instead of
        // the test hanging.
        int answer = MobileDevice::recordRead;
        while ((answer = device.readRecord(record.date, record.source, record.key, record.path,
                                           record.value)) == MobileDevice::recordRead &&
               out.size() < 100)
            out.push_back(record);
        EXPECT_EQ(answer, MobileDevice::dataEnded);
        return out;
    }

    Cpt720Device device;
};

TEST_F(Cpt720DeviceTest, LocationListsGoInOnePlainTransferOfFilesOnlyTheOwnerReads) {
    EXPECT_TRUE(device.storesData());
    ASSERT_TRUE(device.open(MobileDevice::sendDirection, link));
    // The data file goes under its name whole, when the send closes (its mode shows there).
    EXPECT_FALSE(fs::exists(temp(transferDataFileName)));
    // A section becomes a bracketed line and a pair becomes "number,name". The comma inside
    // "Biuro, piętro 2" goes out as it is, without quotes.
    device.writeSection(u("Pokój"));
    device.writePair("1", u("Biuro, piętro 2"));
    device.writePair("2", "Hala");
    device.writeSection("Budynek");
    EXPECT_TRUE(lines("transfer-calls").empty()) << "sending waits for close";

    EXPECT_TRUE(device.close());
    // The log line gives the call's number, the section name passed and the modes of both files at
    // the moment of the call. Mode 600 lets the owner alone read and write them.
    EXPECT_EQ(lines("transfer-calls"), std::vector<std::string>{"1 Dane settings=600 data=600"});
    EXPECT_EQ(settingsOfCall(1), plainSettings());
    EXPECT_EQ(sentByCall(1), "[Pok\xF3j]\r\n1,Biuro, pi\xEAtro 2\r\n2,Hala\r\n[Budynek]\r\n");
    EXPECT_TRUE(errors().empty());
    expectFilesGone();
    EXPECT_TRUE(loaded(library())) << "the library stays loaded after the exchange";
}

// Only the answer 1 counts as done, so 2 fails just like 0. The first transfer decides what close
// returns; the notes follow a successful item base, and their own failure neither changes that
// result nor logs an error.
TEST_F(Cpt720DeviceTest, TransfersAfterASendFollowTheItemsAndTheirAnswers) {
    enum Kind { plain, itemBase, notes };
    struct Case {
        const char* what;
        bool items;
        const char* answers; // of the transfers in turn; 1 for those not given
        std::vector<Kind> transfers;
        bool closed;
    };
    // For example, the answers "1\n0\n" with items give two transfers, item base and notes, and
    // close still returns true, while "0\n" stops after the item base. Without items there is one
    // plain transfer and no notes.
    const Case cases[] = {
        {"an item base done", true, "1\n", {itemBase, notes}, true},
        {"an item base done, its notes not", true, "1\n0\n", {itemBase, notes}, true},
        {"an item base not done", true, "0\n", {itemBase}, false},
        {"an item base answering 2", true, "2\n", {itemBase}, false},
        {"no items: the plain send", false, "1\n", {plain}, true},
        {"no items, not done", false, "0\n", {plain}, false},
    };
    // The items one by one, or as the lines a send makes while it reads.
    for (const bool asLines : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (asLines ? ", as lines" : ", one by one"));
            // Needed for each case, because the calls are counted from 1 and the errors are
            // compared as a whole list.
            restart();
            put("transfer-answers", c.answers);
            Cpt720Device sender;
            ASSERT_TRUE(sender.open(MobileDevice::sendDirection, link));
            // Both ways must give the same bytes and the same transfers. The lines are handed over
            // already joined, along with their count, here 2.
            if (c.items && asLines) {
                ASSERT_TRUE(sender.takesItemLines());
                sender.writeItemLines(
                    itemLineUtf8("0001", "-", "Biurko dębowe", "12/3", "").bytes +
                        itemLineUtf8("0002", "S1", "Krzesło", "12/4", "tak").bytes,
                    2);
            } else if (c.items) {
                sender.writeItem("0001", "-", u("Biurko dębowe"), "12/3", "");
                sender.writeItem("0002", "S1", u("Krzesło"), "12/4", "tak");
            }
            EXPECT_EQ(sender.close(), c.closed);

            const std::vector<std::string> calls = lines("transfer-calls");
            // Fatal on a mismatch, because the loop below uses the index of a call to look into
            // the expected transfers.
            ASSERT_EQ(calls.size(), c.transfers.size());
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const int call = static_cast<int>(i) + 1;
                const Kind kind = c.transfers[i];
                EXPECT_EQ(settingsOfCall(call), kind == plain      ? plainSettings()
                                                : kind == itemBase ? itemBaseSettings()
                                                                   : notesSettings());
                if (kind != notes) {
                    EXPECT_EQ(calls[i], std::to_string(call) + " Dane settings=600 data=600");
                }
            }
            // The text is checked for sends that closed well. With no items the plain send still
            // makes its one transfer, of an empty file.
            if (c.closed) {
                EXPECT_EQ(sentByCall(1), c.items
                                             ? "0001\t-\tBiurko d\xEA"
                                               "bowe\t12/3\t\r\n0002\tS1\tKrzes\xB3o\t12/4\ttak\r\n"
                                             : "");
            }
            const std::vector<wxString> expected =
                c.closed
                    ? std::vector<wxString>{}
                    : std::vector<wxString>{u("Transfer danych do kolektora nie powiódł się.")};
            EXPECT_EQ(errors(), expected);
            expectFilesGone();
        }
}

// Having items is a state of one send, which open must reset along with the lines. Otherwise the
// second send would go out as another item base and bring notes after it, making four calls
// instead of three.
TEST_F(Cpt720DeviceTest, TwoSendsInARowCarryEachOnlyItsOwnLines) {
    ASSERT_TRUE(device.open(MobileDevice::sendDirection, link));
    device.writeItem("0001", "-", "Biurko", "12/3", "");
    ASSERT_TRUE(device.close());
    ASSERT_TRUE(device.open(MobileDevice::sendDirection, link));
    // The tab inside the last value is let through and simply yields one more field, whereas a tab
    // in an item's key is refused, as the next test shows.
    device.writeTriple(u("hasło"), "Komisja A", "Jan\tEwa");
    ASSERT_TRUE(device.close());

    ASSERT_EQ(lines("transfer-calls").size(), 3u) << "item base, notes, then the plain send";
    EXPECT_EQ(settingsOfCall(3), plainSettings()) << "no items in the second send";
    EXPECT_EQ(sentByCall(3), "has\xB3o\tKomisja A\tJan\tEwa\r\n");
    EXPECT_TRUE(errors().empty());
}

// Tab is the field delimiter, so a key of "00\t02" would shift the fields after it. The write
// itself returns nothing; the failure surfaces in close, and the valid first item is not sent on
// its own.
TEST_F(Cpt720DeviceTest, ALineThatCannotBeWrittenStopsTheSendBeforeAnyTransfer) {
    ASSERT_TRUE(device.open(MobileDevice::sendDirection, link));
    device.writeItem("0001", "-", "Biurko", "12/3", "");
    device.writeItem("00\t02", "-", u("Krzesło"), "12/4", "");
    EXPECT_FALSE(device.close());
    EXPECT_TRUE(lines("transfer-calls").empty());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].Contains(u("znak tabulacji")));
    expectFilesGone();
}

TEST_F(Cpt720DeviceTest, AReceiveHandsOutTheSevenFieldRecordsAndRemovesTheFiles) {
    // Counted from 0, fields 1, 2, 3, 5 and 6 are date, source, key, path and value; 0, 4 and
    // whatever follows 6 are dropped, such as "x", "five" and "eight". The empty line is skipped,
    // the second record has six fields and so an empty value, and the last line ends in a bare LF.
    put("results.txt", "x\t24-05-13 10:22\tKomisja A\t0001\tfive\tPOK/12\tnie\teight\r\n"
                       "\r\n"
                       "\t24-05-14\t\t0002\t\t\xA3\xF3"
                       "d\x9F/1\r\n"
                       "y\t\tSkaner\t0003\t5\tA\t\n");
    ASSERT_TRUE(device.open(MobileDevice::receiveDirection, link));
    // Checked before the first readRecord: the transfer and the removal of both files belong to
    // open, so the records are handed out from memory. "data=-" means that no data file was there
    // at the call.
    EXPECT_EQ(lines("transfer-calls"), std::vector<std::string>{"1 Dane settings=600 data=-"});
    EXPECT_EQ(settingsOfCall(1), receiveSettings());
    expectFilesGone();

    const std::vector<ResultRecord> expected = {
        {"24-05-13 10:22", "Komisja A", "0001", "POK/12", "nie"},
        {"24-05-14", "", "0002", u("Łódź/1"), ""},
        {"", "Skaner", "0003", "A", ""},
    };
    EXPECT_EQ(received(), expected);
    EXPECT_TRUE(device.close());
    EXPECT_TRUE(errors().empty());
}

TEST_F(Cpt720DeviceTest, AReceiveThatGivesNothingToReadEndsTheExchange) {
    struct Case {
        const char* what;
        const char* answer;
        const char* results; // delivered by a transfer that answers 1; nullptr for none
        std::string error;   // held by the one error, {data} the data file; empty for none
    };
    const std::vector<Case> cases = {
        {"transfer not done", "0\n", "\t\t\t0001\t\tA\r\n", ""},
        {"done without leaving the file", "1\n", nullptr, "Problem z otwarciem pliku \"{data}\"."},
        {"a line without its path", "1\n", "\t24-05-13\tK\t0001\t\tA\r\n\t\t\t0002\t\r\n",
         "wiersz 2 pliku \"{data}\": za mało pól (5, potrzeba co najmniej 6)."},
        {"a line without a key", "1\n", "\t\t\t\t\tA\r\n", "pusty kod przedmiotu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        put("transfer-answers", c.answer);
        if (c.results)
            put("results.txt", c.results);
        // What an earlier receive left must never be read as this one's results.
        std::ofstream(temp(transferDataFileName), std::ios::binary) << "\t\t\tOLD\t\tA\r\n";

        Cpt720Device receiver;
        EXPECT_FALSE(receiver.open(MobileDevice::receiveDirection, link));
        // "data=-" also proves that the old file was gone before the transfer began. In the case
        // that delivers no file, the leftover would otherwise be taken for its result.
        EXPECT_EQ(lines("transfer-calls"), std::vector<std::string>{"1 Dane settings=600 data=-"});
        const std::vector<wxString> logged = errors();
        if (!c.error.empty()) {
            ASSERT_EQ(logged.size(), 1u);
            wxString error = u(c.error.c_str());
            // The full path is known only at run time, so the table holds a placeholder for it.
            error.Replace("{data}", tempFileName(transferDataFileName));
            EXPECT_TRUE(logged[0].Contains(error)) << logged[0];
        } else {
            EXPECT_TRUE(logged.empty());
        }
        expectFilesGone();
    }
}

TEST_F(Cpt720DeviceTest, LinkSettingsThatWouldChangeTheSettingsFileAreRefusedBeforeAnyTransfer) {
    // The parameters are copied into a line of the settings file, so a line break in them could
    // add a section or override Kierunek. The third text has no line break but one part too many,
    // and the empty one has no parts at all.
    const wxString texts[] = {
        "COM2,115200,N,8,1,Brak,IR,\r\n[Dane]\r\nKierunek=Receive",
        "COM2,115200,N,8,1,Brak,IR,\nx",
        "COM2,115200,N,8,1,Brak,DTR,IR",
        "",
    };
    for (const wxString& text : texts) {
        for (int direction : {MobileDevice::sendDirection, MobileDevice::receiveDirection}) {
            SCOPED_TRACE(text.utf8_string() + (direction ? " send" : " receive"));
            restart();
            Cpt720Device refusing;
            EXPECT_FALSE(refusing.open(direction, text));
            EXPECT_TRUE(lines("transfer-calls").empty());
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_TRUE(errors()[0].StartsWith(u("Parametry transmisji kolektora")));
            expectFilesGone();
        }
    }
}

TEST_F(Cpt720DeviceTest, AMissingLibraryOrFunctionIsReportedByName) {
    tavelon::test::TemporaryFolder folder("tavelon-libraries");
    {
        Cpt720Device missing(folder.path());
        EXPECT_FALSE(missing.open(MobileDevice::sendDirection, link));
    }
    // A library without the transfer function: the infrared one under the transfer's name.
    fs::copy_file(tavelon::platform::programFolder() / infraredLibraryName,
                  folder / transferLibraryName);
    {
        Cpt720Device withoutFunction(folder.path());
        EXPECT_FALSE(withoutFunction.open(MobileDevice::receiveDirection, link));
    }
    // Both failures gather in one list, so the order matters: first the library that cannot be
    // loaded, then the one that loads but has no such function.
    EXPECT_EQ(errors(), (std::vector<wxString>{
                            u("Problem z załadowaniem biblioteki libcollector_transfer.so"),
                            u("Biblioteka libcollector_transfer.so nie zawiera wymaganej "
                              "funkcji.")}));
    EXPECT_TRUE(lines("transfer-calls").empty());
    expectFilesGone();
}

} // namespace
