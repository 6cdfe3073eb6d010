/*
 * Plays whole conversations with a simulated infrared link and checks the records, the errors and
 * the exact order of link calls. Open loads the library, opens the port, writes READ and expects
 * ACK; each readRecord then takes one text from the collector, and close shuts the port and
 * unloads the library. The collector's texts must be scripted before open, since its first answer
 * is consumed there. Sending is covered as well: this device keeps nothing it is given.
 */
#include "platform/paths.h"
#include "tests/ui/stocktaking/collector_simulator_fixture.h"
#include "ui/stocktaking/cpt8000_device.h"
#include "ui/stocktaking/exchange_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tavelon::ui;
namespace fs = std::filesystem;

namespace {

const wxString link = "COM2,115200,N,8,1,Brak,IR";

wxString u(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

class Cpt8000DeviceTest : public tavelon::test::CollectorSimulatorTest {
protected:
    static fs::path library() { return tavelon::platform::programFolder() / infraredLibraryName; }

    // The collector's texts after the request, one a line with C escapes ("<null>" for none).
    void script(const std::string& answers) { put("infrared-answers", answers); }
};

// One answer of readRecord with the outputs it set.
struct Step {
    int answer;
    ResultRecord record;

    // Compares the outputs as well as the answer, so a read that fails but still changes an output
    // is noticed.
    bool operator==(const Step&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Step.
// The bars make empty fields visible when a comparison fails.
void PrintTo(const Step& step, std::ostream* out) {
    *out << step.answer << " {" << step.record.date.utf8_string() << "|"
         << step.record.source.utf8_string() << "|" << step.record.key.utf8_string() << "|"
         << step.record.path.utf8_string() << "|" << step.record.value.utf8_string() << "}";
}

constexpr int gotRecord = MobileDevice::recordRead;
constexpr int gotEnd = MobileDevice::dataEnded;
constexpr int gotFailure = MobileDevice::deviceFailed;

// Outputs the device leaves alone keep this mark.
const ResultRecord untouched{"d?", "s?", "k?", "p?", "v?"};

TEST_F(Cpt8000DeviceTest, RecordsAreTakenFromTheCollectorAsItsTextsSay) {
    // Exactly 27 characters (6 + 1 + 8 + 1 + 11), the longest content accepted. A text is one
    // leading character, the content, two trailing characters and CR, so CR at position p leaves p
    // - 3 characters: 4 gives one, 30 gives 27, while 3 and 31 are refused.
    const std::string content27 = "POK/12;24-05-13;12345678901";
    struct Case {
        const char* what;
        std::string texts; // after the request's ACK
        std::vector<Step> steps;
        std::vector<const char*> errors;
        // Texts refused for their length are acknowledged too; OVER, NAK and a missing text are
        // not.
        int acknowledged; // "ACK\r" written after the request
    };
    const char* tooShort = "Odebrany z kolektora ciag znakow jest zbyt krotki";
    const char* tooLong = "Odebrany z kolektora ciag znakow jest zbyt dlugi.";
    // Content is split at ";" into path, date and key, in that order. A record sets the outputs it
    // has no field for to empty, so "#L" clears date and key, while an end or a failure leaves
    // them as they were. That is why an end step repeats the record before it. "over" is not the
    // end mark: its first character and its last two are cut off, which leaves the path "v".
    const std::vector<Case> cases = {
        {"OVER at once", "OVER\\r\n", {{gotEnd, untouched}}, {}, 0},
        {"two records, then OVER",
         "#POK/1;24-05-13;0001zz\\r\n#\xA3\xF3"
         "d\x9F;24-05-14;0002zz\\r\nOVER\\r\n",
         {{gotRecord, {"24-05-13", "", "0001", "POK/1", ""}},
          {gotRecord, {"24-05-14", "", "0002", u("Łódź"), ""}},
          {gotEnd, {"24-05-14", "", "0002", u("Łódź"), ""}}},
         {},
         2},
        {"NAK",
         "NAK\\r\n",
         {{gotFailure, untouched}},
         {"Blad biblioteki komunikacyjnej: Command error."},
         0},
        {"nothing received",
         "<null>\n",
         {{gotFailure, untouched}},
         {"Problem z odbieraniem danych."},
         0},
        {"OVER compared exactly: a record",
         "over\\r\nOVER\\r\n",
         {{gotRecord, {"", "", "", "v", ""}}, {gotEnd, {"", "", "", "v", ""}}},
         {},
         1},
        {"CR at 3", "#AB\\r\n", {{gotFailure, untouched}}, {tooShort}, 1},
        {"CR at 4: one character of content",
         "#Lzz\\r\nOVER\\r\n",
         {{gotRecord, {"", "", "", "L", ""}}, {gotEnd, {"", "", "", "L", ""}}},
         {},
         1},
        {"CR at 30: 27 characters of content",
         "#" + content27 + "zz\\r\nOVER\\r\n",
         {{gotRecord, {"24-05-13", "", "12345678901", "POK/12", ""}},
          {gotEnd, {"24-05-13", "", "12345678901", "POK/12", ""}}},
         {},
         1},
        {"CR at 31", "#" + content27 + "Xzz\\r\n", {{gotFailure, untouched}}, {tooLong}, 1},
        {"no CR in a long text",
         "#" + content27 + content27 + "\n",
         {{gotFailure, untouched}},
         {tooLong},
         1},
        {"NUL inside: the text ends before its CR",
         "#POK\\0;24-05-13;1zz\\r\n",
         {{gotFailure, untouched}},
         {tooShort},
         1},
        {"no CR in a short text", "#PO\n", {{gotFailure, untouched}}, {tooShort}, 1},
        {"four fields: the fourth is dropped",
         "#P;D;K;X;Yzz\\r\nOVER\\r\n",
         {{gotRecord, {"D", "", "K", "P", ""}}, {gotEnd, {"D", "", "K", "P", ""}}},
         {},
         1},
        {"no \";\": all of it is the path",
         "#POK/12/3zz\\r\nOVER\\r\n",
         {{gotRecord, {"", "", "", "POK/12/3", ""}}, {gotEnd, {"", "", "", "POK/12/3", ""}}},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // The first text answers the READ request inside open; the case's own texts are what
        // readRecord gets.
        script("ACK\\r\n" + c.texts);
        Cpt8000Device device;
        ASSERT_TRUE(device.open(MobileDevice::receiveDirection, link));

        std::vector<Step> steps;
        // Set once, before the loop, and passed to each read again, so that values left alone by
        // the device carry over into the next step.
        ResultRecord record = untouched;
        int answer = gotRecord;
        // The limit of ten stops a device that would keep returning records; the comparison of the
        // steps then fails.
        while (answer == gotRecord && steps.size() < 10) {
            answer = device.readRecord(record.date, record.source, record.key, record.path,
                                       record.value);
            steps.push_back({answer, record});
        }
        EXPECT_EQ(steps, c.steps);
        std::vector<wxString> expectedErrors;
        for (const char* error : c.errors)
            expectedErrors.push_back(error);
        EXPECT_EQ(errors(), expectedErrors);
        EXPECT_TRUE(device.close());

        // The first "read" fetches the answer to READ. After it comes one "read" for each step,
        // followed by an ACK for the first c.acknowledged of them. Two records and OVER give read,
        // ACK, read, ACK, read, so a text is acknowledged before the next one is asked for.
        std::vector<std::string> expectedLog = {"open 2 115200", "write READ\\r", "read"};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            expectedLog.push_back("read");
            if (static_cast<int>(i) < c.acknowledged)
                expectedLog.push_back("write ACK\\r");
        }
        expectedLog.push_back("close");
        EXPECT_EQ(lines("infrared-log"), expectedLog);
        EXPECT_FALSE(loaded(library()));
    }
}

TEST_F(Cpt8000DeviceTest, AFailedOpenLeavesTheLinkClosedAndTheLibraryUnloaded) {
    tavelon::test::TemporaryFolder empty("tavelon-libraries");
    tavelon::test::TemporaryFolder incompatible("tavelon-libraries");
    // A library without the link's functions: the transfer library under the infrared name.
    fs::copy_file(tavelon::platform::programFolder() / transferLibraryName,
                  incompatible / infraredLibraryName);
    struct Case {
        const char* what;
        fs::path folder;
        const char* opened; // OpenIrCom's answer
        std::string texts;
        const char* error;
        // Shows how far open got. "close" appears exactly where the port had been opened, so a
        // port that fails to open is not closed, and a library that cannot be used leaves the log
        // empty.
        std::vector<std::string> log;
    };
    // The last case sends ACK without its CR, which is refused just like NAK: the answer must
    // match in full.
    const std::vector<Case> cases = {
        {"no library",
         empty.path(),
         "1",
         "ACK\\r\n",
         "Problem z zaladowaniem biblioteki libcollector_infrared.so.",
         {}},
        {"not the link's library",
         incompatible.path(),
         "1",
         "ACK\\r\n",
         "Biblioteka libcollector_infrared.so jest niekompatybilna.",
         {}},
        {"port not opened",
         tavelon::platform::programFolder(),
         "0",
         "ACK\\r\n",
         "Problem z otwarciem portu IR.",
         {"open 2 115200"}},
        {"NAK to the request",
         tavelon::platform::programFolder(),
         "1",
         "NAK\\r\n",
         "Problem z odebraniem odpowiedzi.",
         {"open 2 115200", "write READ\\r", "read", "close"}},
        {"no answer to the request",
         tavelon::platform::programFolder(),
         "1",
         "<null>\n",
         "Problem z odebraniem odpowiedzi.",
         {"open 2 115200", "write READ\\r", "read", "close"}},
        {"ACK compared exactly",
         tavelon::platform::programFolder(),
         "1",
         "ACK\n",
         "Problem z odebraniem odpowiedzi.",
         {"open 2 115200", "write READ\\r", "read", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        put("infrared-open", c.opened);
        script(c.texts);
        Cpt8000Device device(c.folder);
        EXPECT_FALSE(device.open(MobileDevice::receiveDirection, link));
        EXPECT_EQ(errors(), std::vector<wxString>{c.error});
        EXPECT_EQ(lines("infrared-log"), c.log);
        // Looks in the case's own folder, since the device was told to load the library from
        // there.
        EXPECT_FALSE(loaded(c.folder / infraredLibraryName));
    }
}

TEST_F(Cpt8000DeviceTest, KeepsNothingSentAndIsLoadedOnlyBetweenOpenAndClose) {
    script("ACK\\r\nOVER\\r\n");
    Cpt8000Device device;
    EXPECT_FALSE(device.storesData());
    // Open makes the same READ request in the send direction as in the receive direction, so ACK
    // has to be scripted here too.
    ASSERT_TRUE(device.open(MobileDevice::sendDirection, "COM3,19200,N,8,1,Brak,IR"));
    EXPECT_TRUE(loaded(library()));
    // None of these four writes reaches the link: the log below goes straight from the answer to
    // READ to "close". OVER stays unread as well, because readRecord is not called.
    device.writeItem("1", "-", "N", "A", "");
    device.writeSection("S");
    device.writePair("1", "A");
    device.writeTriple("p", "n", "m");
    EXPECT_TRUE(device.close());
    EXPECT_FALSE(loaded(library()));
    EXPECT_EQ(lines("infrared-log"),
              (std::vector<std::string>{"open 3 19200", "write READ\\r", "read", "close"}));
}

// Only one digit counts, so "COM12" gives port 1, and the kind of port is ignored: "LPT1" gives 1
// as well. A port or speed that is missing or not a number becomes 0, as does a speed too large
// for its type, such as 99999999999. The parts after the speed have no effect.
TEST(InfraredPort, IsTheDigitAtThreeOfThePortAndTheSpeed) {
    struct Case {
        const char* parameters;
        InfraredPort port;
    };
    const Case cases[] = {
        {"COM1,9600,N,8,1,Brak,IR", {1, 9600}},
        {"COM2,115200,N,8,1,Brak,IR", {2, 115200}},
        {"COM3,19200,E,7,2,Dual,RS", {3, 19200}},
        {"COM4,256000,N,8,1,Brak,IR", {4, 256000}},
        {"LPT1,9600,N,8,1,Brak,RS", {1, 9600}},
        {"LPT2,110,N,8,1,Brak,RS", {2, 110}},
        {",9600,N,8,1,Brak,IR", {0, 9600}},
        {"", {0, 0}},
        {"COMX,fast", {0, 0}},
        {"COM12,99999999999", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(infraredPort(c.parameters), c.port);
    }
}

} // namespace
