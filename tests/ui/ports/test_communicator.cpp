// The port communicator on pseudo-terminal pairs: the communicator opens the slave side through
// the port paths, the test plays the device on the master side.
#include "ui/ports/communicator.h"

#include "platform/file_descriptor.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/pseudo_terminal.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/ports/port_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using tavelon::platform::FileDescriptor;
using tavelon::test::LogCapture;
using tavelon::ui::CommSettings;
using tavelon::ui::Communicator;
using tavelon::ui::MappedPortPaths;
using tavelon::ui::ScopedPortPaths;

namespace {

// A pseudo-terminal pair whose slave is COM1 and COM2 (and LPT1 a FIFO of the test's folder).
class CommunicatorTest : public ::testing::Test {
protected:
    // Only the path of the FIFO is set here. The tests that need LPT1 create it with mkfifo
    // themselves. COM1 and COM2 share one slave on purpose, so a test can reach the same device
    // under two names.
    CommunicatorTest() {
        slavePath_ = wxString::FromUTF8(device_.slaveName());
        fifoPath_ = (folder_ / "lpt1").string();
        paths_ = std::make_unique<MappedPortPaths>(
            std::map<wxString, wxString>{{"COM1", slavePath_},
                                         {"COM2", slavePath_},
                                         {"COM3", "/nonexistent/ttyS2"},
                                         {"LPT1", wxString::FromUTF8(fifoPath_)}});
        // Refers to the map owned by paths_. The member is declared after paths_, so it is
        // destroyed first and the map outlives it.
        installed_ = std::make_unique<ScopedPortPaths>(*paths_);
    }

    // The port is an index from 0: 0 is COM1, 1 is COM2 and 4 is LPT1. With RTS/CTS left on, a
    // write could wait for a signal that the pair never gives.
    static CommSettings com(int port = 0) {
        CommSettings s;
        s.port = port;
        s.rtsCts = false; // nothing on the other side drives CTS
        return s;
    }

    // Everything the device side has received within the time.
    std::string deviceReceived(std::size_t expected, int milliseconds = 2000) {
        return device_.received(expected, std::chrono::milliseconds(milliseconds));
    }
    // The assertion sits in a void helper, so a failure marks the test as failed but returns only
    // from here. The calling test goes on.
    void deviceSends(const std::string& bytes) { ASSERT_TRUE(device_.sends(bytes)); }
    // Reads the line through the pair's own slave descriptor. Termios settings belong to the
    // terminal and not to a descriptor, so this shows what a Communicator set through its own
    // open. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    termios slaveLine() {
        termios line{};
        EXPECT_EQ(::tcgetattr(device_.slave(), &line), 0);
        return line;
    }

    tavelon::test::TemporaryFolder folder_;
    tavelon::test::PseudoTerminal device_;
    wxString slavePath_;
    std::string fifoPath_;
    std::unique_ptr<MappedPortPaths> paths_;
    std::unique_ptr<ScopedPortPaths> installed_;
    LogCapture log_;
};

// The settings as termios flags, from one of every character size, stop bits and parity.
struct LineCase {
    const char* text;
    speed_t speed;
    // Bits of c_cflag. A parity of 0 means that PARENB is clear, and the tests then expect INPCK
    // to be clear too.
    tcflag_t size, stop, parity;
    bool rtsCts, xonXOff;
};
// The text gives port, speed, parity, data bits, stop bits and flow control in that order, so
// "COM1,2400,O,5,1,Brak,IR" must become B2400, PARENB with PARODD, CS5, no CSTOPB and no flow
// control. CMSPAR makes the parity bit constant: with PARODD it is mark (M), without it space (S).
const LineCase lineCases[] = {
    {"COM1,9600,N,8,1,RTS/CTS,RS", B9600, CS8, 0, 0, true, false},
    {"COM1,115200,E,7,2,XON/XOFF,RS", B115200, CS7, CSTOPB, PARENB, false, true},
    {"COM1,2400,O,5,1,Brak,IR", B2400, CS5, 0, PARENB | PARODD, false, false},
    {"COM1,110,M,6,1,Dual,RS", B110, CS6, 0, PARENB | PARODD | CMSPAR, true, true},
    {"COM1,57600,S,8,2,Brak,RS", B57600, CS8, CSTOPB, PARENB | CMSPAR, false, false},
};

// Parses one text of the table. A text that does not parse fails the test but still returns the
// settings, so the checks after it run on whatever they then hold.
CommSettings read(const char* text) {
    CommSettings settings;
    EXPECT_TRUE(settings.fromString(text, false)) << text;
    return settings;
}

TEST(LineSettings, EverySettingBecomesItsTermiosFlags) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.text);
        termios line{};
        // The line starts with flags that the settings must clear, since a zeroed structure would
        // hide a flag that is only ever set. The first case, for example, has no parity and one
        // stop bit, so PARENB and CSTOPB must go.
        line.c_lflag = ICANON | ECHO;
        line.c_cflag = CSIZE | PARENB | CRTSCTS | CSTOPB;
        line.c_iflag = IXON | IXANY;
        ASSERT_TRUE(tavelon::ui::lineSettingsFor(read(c.text), line));
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_EQ(line.c_cflag & CSIZE, c.size);
        EXPECT_EQ(line.c_cflag & CSTOPB, c.stop);
        EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity != 0);
        EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.rtsCts);
        // IXANY is set beforehand and is part of the mask, so it must be cleared even in the cases
        // that turn XON/XOFF on.
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY), c.xonXOff ? IXON | IXOFF : 0);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
        // Neither flag was set beforehand, so lineSettingsFor must add both: CLOCAL ignores the
        // modem control lines and CREAD lets the line receive.
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    }
}

TEST_F(CommunicatorTest, TheLineSettingsReachTheTerminal) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.text);
        // Each case opens the same COM1, so the port has to be free again by the end of the pass.
        // The checked close() below sees to that.
        Communicator port(read(c.text), 10);
        ASSERT_TRUE(port.open());
        // A pseudo-terminal keeps all but the character size and the parity switch, which it
        // always reports as 8 bits without parity.
        const termios line = slaveLine();
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_EQ(line.c_cflag & CSTOPB, c.stop);
        // PARENB is left out of both sides because the pseudo-terminal drops it. Whether parity is
        // on is seen through INPCK in the next check.
        EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), c.parity & (PARODD | CMSPAR));
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity != 0);
        EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF), c.xonXOff ? IXON | IXOFF : 0);
        // Raw, reads returning at once.
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_cflag & CLOCAL, tcflag_t(CLOCAL));
        EXPECT_EQ(line.c_cc[VMIN], 0);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        EXPECT_TRUE(port.close());
    }
    EXPECT_TRUE(log_.records().empty());
}

TEST_F(CommunicatorTest, WhatTermiosCannotExpressFailsTheOpenAndFreesThePort) {
    // The numbers are table positions and not the values themselves: speed 7 stands for 14400 baud
    // and dataBits 0 for 4 data bits. Each row departs in one field from speed 6, dataBits 4,
    // stopBits 0 and parity 0, so the refusal can be put down to that field.
    const struct {
        const char* what;
        int speed, dataBits, stopBits, parity;
    } cases[] = {
        {"4 data bits", 6, 0, 0, 0},         {"1.5 stop bits", 6, 4, 1, 0},
        {"14400 baud", 7, 4, 0, 0},          {"56000 baud", 10, 4, 0, 0},
        {"128000 baud", 13, 4, 0, 0},        {"256000 baud", 14, 4, 0, 0},
        {"speed out of table", 15, 4, 0, 0}, {"parity out of table", 6, 4, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture for each case, so that an error reported in an earlier pass cannot satisfy the
        // check of this one.
        LogCapture log;
        CommSettings settings = com();
        settings.speed = c.speed;
        settings.dataBits = c.dataBits;
        settings.stopBits = c.stopBits;
        settings.parity = c.parity;
        Communicator refused(settings, 10);
        EXPECT_FALSE(refused.open());
        EXPECT_FALSE(refused.isOpen());
        EXPECT_TRUE(log.contains(wxLOG_Error, "SetCommState function failed."));
        // Nothing holds the port afterwards.
        Communicator next(com(), 10);
        // The refused communicator is still alive here, so it is the failed open() itself that
        // must have let go of the port, not the destructor.
        EXPECT_TRUE(next.open());
    }
}

TEST_F(CommunicatorTest, BytesTravelInOrderBothWays) {
    Communicator port(com(), 20);
    ASSERT_TRUE(port.open());
    // All byte values but two, 254 in total. The zero byte is among them, so the data must travel
    // by its length and not as a C string.
    std::string sent;
    for (int i = 0; i < 256; ++i)
        if (i != 0x11 && i != 0x13) // flow control characters are the line's own
            sent += static_cast<char>(i);
    ASSERT_TRUE(port.send(sent.data(), static_cast<unsigned long>(sent.size())));
    EXPECT_EQ(deviceReceived(sent.size()), sent);

    deviceSends(sent);
    // Ten bytes more than are due, so receive() cannot end by filling the buffer. It has to stop
    // when the line falls silent, and count must then be 254.
    std::string received(sent.size() + 10, '\0');
    unsigned long count = 0;
    ASSERT_TRUE(port.receive(received.data(), static_cast<unsigned long>(received.size()), count));
    EXPECT_EQ(received.substr(0, count), sent);

    // One byte each way; the text form in UTF-8.
    ASSERT_TRUE(port.send('A'));
    ASSERT_TRUE(port.send(wxString::FromUTF8("Łódź")));
    // Eight bytes are due: one for 'A' and seven for the word, whose Ł, ó and ź take two bytes
    // each in UTF-8.
    EXPECT_EQ(deviceReceived(8), "A" + std::string("Łódź"));
    deviceSends("Z");
    char c = 0;
    EXPECT_TRUE(port.receive(c));
    EXPECT_EQ(c, 'Z');
    EXPECT_TRUE(log_.records().empty());
}

TEST_F(CommunicatorTest, ReceivingEndsAfterTwoEmptyPollsAndTheTextStopsAtAZeroByte) {
    Communicator port(com(), 50);
    ASSERT_TRUE(port.open());
    // Fewer bytes than asked for: the read ends one idle wait after the last one.
    deviceSends("abcd");
    char buffer[16] = {};
    // Starts at a wrong value, here and before the calls below, so that a count left untouched
    // would show.
    unsigned long count = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.receive(buffer, sizeof buffer, count));
    // The 50 ms are the wait given to the constructor. All four bytes are sent before the clock
    // starts, so the time measured is the wait that follows them. A short read still counts as
    // success.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(std::string(buffer, count), "abcd");

    // Nothing at all, and a length of 0.
    count = 99;
    EXPECT_FALSE(port.receive(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    count = 99;
    // With no room to receive into, the result is the same as for a silent line: false and a count
    // of 0.
    EXPECT_FALSE(port.receive(buffer, 0, count));
    EXPECT_EQ(count, 0u);
    char c = 'x';
    EXPECT_FALSE(port.receive(c));

    // The length is given because a string built from the literal alone would end at the zero byte
    // and send only "AB".
    deviceSends(std::string("AB\0CD", 5));
    wxString text = "kept";
    EXPECT_TRUE(port.receive(text, 10));
    EXPECT_EQ(text, "AB");
    text = "kept";
    // The "CD" behind the zero byte was read and dropped by the call before, so nothing is left
    // for this one. A failed receive leaves the caller's text as it was.
    EXPECT_FALSE(port.receive(text, 10));
    EXPECT_EQ(text, "kept");
}

TEST_F(CommunicatorTest, APortIsHeldByOneCommunicatorOnly) {
    Communicator first(com(0), 10);
    ASSERT_TRUE(first.open());
    // A second open of the same communicator fails quietly and keeps the port.
    EXPECT_FALSE(first.open());
    EXPECT_TRUE(first.isOpen());
    EXPECT_TRUE(log_.records().empty());

    // COM2 leads to the same device: refused while COM1 holds it.
    Communicator second(com(1), 10);
    EXPECT_FALSE(second.open());
    EXPECT_TRUE(log_.contains(wxLOG_Error, "CreateFile function failed."));
    ASSERT_TRUE(first.send('x'));
    // The refused open on COM2 must not disturb the holder, so the first communicator still writes
    // through.
    EXPECT_EQ(deviceReceived(1), "x");

    EXPECT_TRUE(first.close());
    EXPECT_FALSE(first.close());
    // The same object that was refused above is tried again: a failed open does not spoil a
    // communicator for later use.
    EXPECT_TRUE(second.open());
}

TEST_F(CommunicatorTest, ADestroyedOpenCommunicatorFreesThePort) {
    {
        // Goes out of scope without a close(), so only its destructor can free the port for the
        // next open.
        Communicator forgotten(com(), 10);
        ASSERT_TRUE(forgotten.open());
    }
    Communicator next(com(), 10);
    EXPECT_TRUE(next.open());
}

TEST_F(CommunicatorTest, AClosedPortOrAMissingDeviceFailsWithTheCallsName) {
    Communicator closed(com(), 10);
    EXPECT_FALSE(closed.send('x'));
    EXPECT_TRUE(log_.contains(wxLOG_Error, "WriteFile function failed."));
    EXPECT_FALSE(closed.send("abc", 3));
    // The 7 must be replaced by 0 even though the call fails, so a caller that looks only at the
    // count sees no bytes.
    unsigned long count = 7;
    char buffer[4];
    EXPECT_FALSE(closed.receive(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(closed.purgeBuffers());
    EXPECT_FALSE(closed.close());

    // Index 2 is COM3, which the fixture maps to a path that does not exist. 6 and -1 lie just
    // outside the indexes of the six port names, 0 to 5.
    for (int port : {2, 6, -1}) { // a missing device file, no port name at all
        SCOPED_TRACE(port);
        LogCapture log;
        Communicator missing(com(port), 10);
        EXPECT_FALSE(missing.open());
        EXPECT_FALSE(missing.isOpen());
        EXPECT_TRUE(log.contains(wxLOG_Error, "CreateFile function failed."));
    }
}

TEST_F(CommunicatorTest, ALengthOfZeroSendsNothingAndSucceeds) {
    Communicator port(com(), 10);
    ASSERT_TRUE(port.open());
    EXPECT_TRUE(port.send(nullptr, 0));
    EXPECT_TRUE(port.send(wxString()));
    EXPECT_TRUE(port.send("Q", 1));
    // Asks for two bytes when one is due, which gives a stray extra byte 300 ms to show up.
    EXPECT_EQ(deviceReceived(2, 300), "Q");
}

TEST_F(CommunicatorTest, PurgingDropsWhatWaitsToBeRead) {
    Communicator port(com(), 10);
    ASSERT_TRUE(port.open());
    deviceSends("stale");
    EXPECT_TRUE(port.purgeBuffers());
    char c = 0;
    // With "stale" purged the line is silent, so the read gives up after its wait. Without the
    // purge it would return 's'.
    EXPECT_FALSE(port.receive(c));
}

TEST_F(CommunicatorTest, AWriteHeldByXoffGivesUpWithTheWriteReport) {
    CommSettings settings = com();
    settings.xonXOff = true;
    Communicator port(settings, 10);
    ASSERT_TRUE(port.open());
    deviceSends("\x13"); // XOFF: the line stops sending
    // The line accepts no output now, so send() has to give up and report the failure instead of
    // waiting for an XON that may never come.
    EXPECT_FALSE(port.send("AB", 2));
    EXPECT_TRUE(log_.contains(wxLOG_Error, "WriteFile function failed."));
    deviceSends("\x11"); // XON
    EXPECT_TRUE(port.send("CD", 2));
    // The first two bytes to arrive are "CD", so the abandoned "AB" did not stay queued to go out
    // when the line resumed.
    EXPECT_EQ(deviceReceived(2), "CD");
}

TEST_F(CommunicatorTest, AnLptPortOnAFifoGetsTheBytesAndCannotBeRead) {
    ASSERT_EQ(::mkfifo(fifoPath_.c_str(), 0600), 0);
    // The reading end must be open before the port is. Opening a FIFO for writing without a reader
    // either blocks or fails, while a non-blocking open for reading succeeds at once.
    const FileDescriptor reader(::open(fifoPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.get(), 0);
    CommSettings settings;
    settings.port = 4;     // LPT1
    // On a COM port this value makes open() fail, so the successful open below shows that the line
    // settings are skipped for LPT.
    settings.dataBits = 0; // no line settings are applied to a parallel port
    Communicator printer(settings, 10);
    ASSERT_TRUE(printer.open());
    ASSERT_TRUE(printer.send("^XA label ^XZ", 13));
    // Zeroed and larger than the 13 bytes due, so the text read into it is terminated and can be
    // compared as a string.
    char buffer[32] = {};
    EXPECT_EQ(::read(reader.get(), buffer, sizeof buffer), 13);
    EXPECT_EQ(std::string(buffer), "^XA label ^XZ");
    char c = 0;
    EXPECT_FALSE(printer.receive(c));
    EXPECT_TRUE(printer.close());
    EXPECT_TRUE(log_.records().empty());
}

// A stored port path may name any file: only what opens as a device or a pipe is written to,
// links followed (the names under /dev/serial/by-id/ are links).
TEST_F(CommunicatorTest, OnlyADeviceOrAPipeIsAPortWhereverThePathLeads) {
    const std::filesystem::path profile = folder_ / "profile";
    const std::string original = "export PATH=/usr/bin\n";
    {
        std::ofstream out(profile);
        out << original;
    }
    const std::filesystem::path linkToProfile = folder_ / "profile-link";
    std::filesystem::create_symlink(profile, linkToProfile);
    ASSERT_EQ(::mkfifo(fifoPath_.c_str(), 0600), 0);
    // Kept open through all the cases, since the link to the pipe can be opened for writing only
    // while the pipe has a reader.
    const FileDescriptor reader(::open(fifoPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.get(), 0);
    const std::filesystem::path linkToFifo = folder_ / "fifo-link";
    std::filesystem::create_symlink(fifoPath_, linkToFifo);
    const std::filesystem::path linkToTerminal = folder_ / "usb-serial-link";
    std::filesystem::create_symlink(slavePath_.ToStdString(), linkToTerminal);

    const struct {
        const char* what;
        int port; // 0 = COM1, 4 = LPT1
        std::filesystem::path path;
        bool accepted;
    } cases[] = {
        {"regular file on LPT", 4, profile, false},
        {"regular file on COM", 0, profile, false},
        {"link to a regular file", 4, linkToProfile, false},
        {"folder", 4, folder_.path(), false},
        {"link to a pipe", 4, linkToFifo, true},
        {"link to a terminal", 0, linkToTerminal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case maps just the one port it opens. The map is declared before the object that
        // installs it and so outlives it.
        const MappedPortPaths paths(std::map<wxString, wxString>{
            {c.port == 0 ? "COM1" : "LPT1", wxString::FromUTF8(c.path.string())}});
        const ScopedPortPaths installed(paths);
        LogCapture log;
        CommSettings settings = com(c.port);
        if (c.port == 4)
            settings.dataBits = 0;
        Communicator port(settings, 10);
        EXPECT_EQ(port.open(), c.accepted);
        EXPECT_EQ(port.isOpen(), c.accepted);
        EXPECT_EQ(log.contains(wxLOG_Error, "CreateFile function failed."), !c.accepted);
        if (!c.accepted) {
            // A refused port must stay unusable: a send after the failed open may not reach the
            // file either.
            EXPECT_FALSE(port.send("label", 5));
            continue;
        }
        ASSERT_TRUE(port.send("label", 5));
        if (c.port == 4) {
            char buffer[16] = {};
            EXPECT_EQ(::read(reader.get(), buffer, sizeof buffer), 5);
            EXPECT_EQ(std::string(buffer), "label");
        } else {
            EXPECT_EQ(deviceReceived(5), "label");
        }
    }
    std::ifstream in(profile);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares the whole content, so both a write into the file and a truncation by the mere open
    // would show.
    EXPECT_EQ(kept, original);
    // The refused open must not have replaced the link with a file of its own either.
    EXPECT_TRUE(std::filesystem::is_symlink(linkToProfile));
}

} // namespace
