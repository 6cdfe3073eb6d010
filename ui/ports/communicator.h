#pragma once

// A serial (COM) or parallel (LPT) port opened by its stored name, written and read
// synchronously. The device file comes from PortPaths. Failures are reported through the
// toolkit's log as system errors, "<call> function failed." with the name of the step that
// failed ("CreateFile", "GetCommState", "SetCommState", "SetCommTimeouts", "WriteFile",
// "FlushFileBuffers"), as the callers' own messages expect; no operation throws.
//
// On this system:
// - A port is held exclusively (TIOCEXCL and a non-blocking flock): a port that another
//   communicator or program holds fails to open with "CreateFile".
// - An LPT port is opened for writing only: no line settings, and reads fail.
// - Line settings termios cannot express (4 data bits, one and a half stop bits, 14400, 56000,
//   128000 and 256000 baud, a value outside its table) fail the open with "SetCommState".
// - DTR is raised when the DTR/DSR handshake is on and dropped otherwise; Linux has no DSR
//   flow control of output, so the handshake goes no further. A device without modem lines (a
//   pseudo-terminal) is no error.
// - A tty keeps no error state that a failed call leaves behind, so nothing is cleared after
//   one: the next call proceeds as it is.

#include "ui/ports/comm_settings.h"

#include <memory>

#include <termios.h>

namespace tavelon::ui {

// The settings over a terminal's line as it was: raw, speed, character size, stop bits,
// parity (checked on input), handshakes. False, with the line partly changed, for settings
// termios cannot express.
bool lineSettingsFor(const CommSettings& settings, termios& line);

class Communicator {
public:
    // A closed port for the settings; idleWait is how many milliseconds a read waits after a
    // poll that brought nothing.
    Communicator(const CommSettings& settings, int idleWait);
    // Closes the port when it is still open.
    ~Communicator();
    Communicator(const Communicator&) = delete;
    Communicator& operator=(const Communicator&) = delete;

    // Opens the port and, for a COM port, applies the line settings and the time-outs (reads
    // return at once; a write waits at most 100 ms per byte). False on an open communicator,
    // which stays open, and on any failure, after which the port is closed.
    bool open();
    // False when the port was not open or the system reported a failed close; the port is
    // closed either way.
    bool close();
    bool isOpen() const;

    // Writes one byte.
    bool send(char c);
    // Writes the first byte alone, waits until it has left, then the rest in one write. A
    // length of 0 writes nothing and succeeds.
    bool send(const char* data, unsigned long length);
    // The text's UTF-8 bytes.
    bool send(const wxString& text);

    // Reads until the buffer is full or two polls in a row, one idle wait apart, bring
    // nothing; true when something arrived. A failed read ends it with false, unreported;
    // received keeps what arrived before.
    bool receive(char* buffer, unsigned long length, unsigned long& received);
    // The bytes read, up to the first zero byte, as UTF-8 (bytes that are not UTF-8 are taken
    // one character each); the text stays as it was on false.
    bool receive(wxString& text, unsigned long length);
    // True only when exactly one byte arrived.
    bool receive(char& c);

    // Discards what waits in the input and output buffers.
    bool purgeBuffers();
    // Raises or drops RTS.
    bool setRtsState(bool on);

private:
    bool applyLineSettings();
    bool applyTimeouts();
    // Gives the port up after a failure, keeping the failure's error code for the report.
    void closeAfterFailure();

    struct Implementation;
    std::unique_ptr<Implementation> d_;
};

} // namespace tavelon::ui
