#pragma once

// A serial or parallel port and its line settings, and the one-line text in which the settings
// table keeps them ("COM2,115200,N,8,1,Brak,IR"). The text is read by the collector vendor's
// transfer library too, so its tokens and their order are fixed.

#include <wx/string.h>

#include <array>

namespace tavelon::ui {

struct CommSettings {
    // Ports, in the order of `port`.
    static constexpr int portCount = 6;
    static constexpr int firstLptPort = 4;
    // Baud rates, in the order of `speed`.
    static constexpr std::array<int, 15> speeds = {110,   300,   600,    1200,   2400,
                                                   4800,  9600,  14400,  19200,  38400,
                                                   56000, 57600, 115200, 128000, 256000};
    // Data bits, in the order of `dataBits`.
    static constexpr std::array<int, 5> dataBitCounts = {4, 5, 6, 7, 8};
    // Codes of `stopBits` and `parity`, as the stored settings of other programs give them.
    enum StopBits { oneStopBit = 0, oneAndHalfStopBits = 1, twoStopBits = 2 };
    enum Parity { noParity = 0, oddParity = 1, evenParity = 2, markParity = 3, spaceParity = 4 };

    int port = 0;     // 0-3 COM1-COM4, 4-5 LPT1-LPT2
    int speed = 6;    // index into speeds: 9600 baud
    int dataBits = 4; // index into dataBitCounts: 8 bits
    int stopBits = oneStopBit;
    int parity = noParity;
    bool dtr = true; // DTR/DSR hardware handshake
    bool rtsCts = true;
    bool xonXOff = false;
    bool irTrans = false; // infrared: only carried in the text, the line ignores it

    // Reads a settings text: every field compared exactly with its tokens (case-sensitive, no
    // blanks allowed); the DTR field only when withDtr is set, otherwise `dtr` stays as it was.
    // Anything after the "IR"/"RS" field is ignored. False, with the record unchanged, at the
    // first field that matches no token.
    bool fromString(const wxString& text, bool withDtr);
    // The settings text; a field whose value lies outside its table is left out with its comma.
    wxString toString(bool withDtr) const;

    // COM1-COM4.
    bool isCom() const;
    // The baud rate, 0 when `speed` lies outside the table.
    int baudRate() const;
    // The number of data bits, 0 when `dataBits` lies outside the table.
    int byteSize() const;
    // "COM1" ... "LPT2", empty for any other `port`.
    wxString portName() const;

    bool operator==(const CommSettings&) const = default;
};

} // namespace tavelon::ui
