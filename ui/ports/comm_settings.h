#pragma once

// A serial or parallel port and its line settings, and the one-line text in which the settings
// table keeps them ("COM2,115200,N,8,1,Brak,IR"). The text is read by the collector vendor's
// transfer library too, so its tokens and their order are fixed. And the rules under which the
// port settings dialog edits them within a device's limits, without its window.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <bitset>
#include <set>
#include <utility>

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

// The rules of the port settings dialog without its window: which controls take input under the
// device's limits, which choices the device refuses (with the message and the value the control
// is set to), and what the infrared box forces. The dialog shows the state and hands every user
// action to react().
class CommSettingsRules {
public:
    // Limits of the device that will use the settings; any combination.
    enum Flags {
        portFixed = 0,          // the port choice is disabled
        noLptPorts = 1,         // LPT 1 and LPT 2 refused: back to COM 1
        speedFixed = 2,         // the speed choice is disabled
        standardSpeedsOnly = 3, // only 2400 to 115200 without 14400 and 56000: back to 9600
        dataBitsFixed = 4,
        noDataBitsBelow7 = 5, // 4, 5 and 6 refused: back to 8
        stopBitsFixed = 6,
        noOneAndHalfStopBits = 7, // back to 1
        parityFixed = 8,
        noMarkSpaceParity = 9,  // back to none
        flowControlFixed = 10,  // the three flow boxes are disabled
        noDualFlowControl = 11, // RTS/CTS with XON/XOFF refused: the box just checked unchecked
        dtrFixed = 12,          // the DTR/DSR box is disabled
        infraredAvailable = 13, // the infrared box is enabled only with this
    };
    using FlagSet = std::set<Flags>;

    // The dialog's controls, in the order of the record's fields.
    enum Control { port, speed, dataBits, stopBits, parity, dtr, rtsCts, xonXOff, irTrans };
    static constexpr int controlCount = 9;
    using Enabled = std::bitset<controlCount>;

    // What the dialog shows.
    struct State {
        CommSettings values;
        Enabled enabled;
        bool operator==(const State&) const = default;
    };
    // What one user action leaves: the state and the refusal message (translated), empty when
    // nothing was refused.
    struct Reaction {
        State state;
        wxString message;
    };

    explicit CommSettingsRules(FlagSet flags)
        : flags_(std::move(flags)) {}

    const FlagSet& flags() const { return flags_; }
    bool has(Flags flag) const { return flags_.count(flag) != 0; }

    // The controls that take input by the flags alone.
    Enabled enabledByFlags() const;
    // The user sets the control to value (a choice's index, 0 or 1 for a box). A disabled
    // control takes no input, so the state stays as it is.
    Reaction react(const State& before, Control control, int value) const;

    // Items of the choices, their index being the record's value. The port items carry a blank,
    // unlike the stored names; one and a half stop bits are shown with a decimal comma.
    static wxArrayString portItems();
    static wxArrayString speedItems();
    static wxArrayString dataBitsItems();
    static wxArrayString stopBitsItems();
    // Translated.
    static wxArrayString parityItems();

private:
    FlagSet flags_;
};

} // namespace tavelon::ui
