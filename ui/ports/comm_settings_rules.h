#pragma once

// The rules of the port settings dialog without its window: which controls take input under the
// device's limits, which choices the device refuses (with the message and the value the control
// is set to), and what the infrared box forces. The dialog shows the state and hands every user
// action to react().

#include "ui/ports/comm_settings.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <bitset>
#include <set>
#include <utility>

namespace tavelon::ui {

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
