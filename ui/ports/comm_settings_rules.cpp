/*
 * Computes what one user action makes of the port settings: the new values, the controls left
 * enabled and a message if the choice is refused. enabledByFlags() gives the set allowed by the
 * device's limits; react() copies the caller's state, records the choice and then applies the rule
 * of that control alone. A value that already breaks a limit thus stays until its own control is
 * used. The object holds nothing but the flags, so the caller must pass in the current state each
 * time. The item lists share their order with the record's indices and codes.
 */
#include "ui/ports/comm_settings_rules.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>

namespace tavelon::ui {

namespace {

// Speeds a device limited to the standard ones refuses.
constexpr std::array<int, 8> nonStandardSpeeds = {110,   300,   600,    1200,
                                                  14400, 56000, 128000, 256000};

// Both arguments have to agree on T, so the array's element type and the value's type must be the
// same.
template <class T, std::size_t N>
bool contains(const std::array<T, N>& values, T value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// Inside this class the bare names are Control enumerators, used as bit numbers. The bits start at
// zero and most flags take a control away, but infrared works the other way round: with no flags
// at all, the other eight controls are enabled and infrared is not.
CommSettingsRules::Enabled CommSettingsRules::enabledByFlags() const {
    Enabled enabled;
    enabled[port] = !has(portFixed);
    enabled[speed] = !has(speedFixed);
    enabled[dataBits] = !has(dataBitsFixed);
    enabled[stopBits] = !has(stopBitsFixed);
    enabled[parity] = !has(parityFixed);
    enabled[dtr] = !has(flowControlFixed) && !has(dtrFixed);
    enabled[rtsCts] = !has(flowControlFixed);
    enabled[xonXOff] = !has(flowControlFixed);
    enabled[irTrans] = has(infraredAvailable);
    return enabled;
}

CommSettingsRules::Reaction CommSettingsRules::react(const State& before, Control control,
                                                     int value) const {
    Reaction reaction{before, wxString()};
    // The range test must come first, because the bitset's operator[] does not check its index.
    if (control < 0 || control >= controlCount || !before.enabled[control])
        return reaction;
    CommSettings& values = reaction.state.values;
    // The control has taken the user's choice before any rule looks at it.
    const bool checked = value != 0;
    // The value is stored without a range check. The rules below let an index outside the tables
    // pass, since it yields an empty port name, a baud rate of 0 or a byte size of 0.
    switch (control) {
    case port:
        values.port = value;
        break;
    case speed:
        values.speed = value;
        break;
    case dataBits:
        values.dataBits = value;
        break;
    case stopBits:
        values.stopBits = value;
        break;
    case parity:
        values.parity = value;
        break;
    case dtr:
        values.dtr = checked;
        break;
    case rtsCts:
        values.rtsCts = checked;
        break;
    case xonXOff:
        values.xonXOff = checked;
        break;
    case irTrans:
        values.irTrans = checked;
        break;
    }
    // Sets message and replacement together, so a message always means that a field was corrected.
    // The field is a reference into the result, not into the caller's state.
    const auto refuse = [&reaction](const wxString& message, auto& field, auto fixed) {
        reaction.message = message;
        field = fixed;
    };
    switch (control) {
    case port:
        // Not being a COM port is not enough, as that also holds for -1; the name must exist too.
        // Port 4 is LPT1 and goes back to 0, COM1.
        if (has(noLptPorts) && !values.isCom() && !values.portName().empty())
            refuse(_("This device is not able to communicate via LPT ports."), values.port, 0);
        break;
    case speed:
        // The comparison is by baud rate, the replacement by index: index 7 is 14400, which is
        // refused, and index 6 puts back 9600.
        if (has(standardSpeedsOnly) && contains(nonStandardSpeeds, values.baudRate()))
            refuse(_("This device is not able to communicate using selected speed."), values.speed,
                   6);
        break;
    case dataBits:
        // Index 2 means 6 bits and is replaced by index 4, which means 8.
        if (has(noDataBitsBelow7) && values.byteSize() > 0 && values.byteSize() < 7)
            refuse(_("This device is not able to communicate using selected number of data bits."),
                   values.dataBits, 4);
        break;
    case stopBits:
        if (has(noOneAndHalfStopBits) && values.stopBits == CommSettings::oneAndHalfStopBits)
            refuse(_("This device is not able to communicate using selected number of stop bits."),
                   values.stopBits, int(CommSettings::oneStopBit));
        break;
    case parity:
        if (has(noMarkSpaceParity) && (values.parity == CommSettings::markParity ||
                                       values.parity == CommSettings::spaceParity))
            refuse(_("This device is not able to communicate using selected parity control type."),
                   values.parity, int(CommSettings::noParity));
        break;
    case rtsCts:
        // Unchecking cannot be refused, since the test needs both boxes on. If XON/XOFF was on and
        // RTS/CTS is now checked, RTS/CTS goes off again and XON/XOFF stays.
        if (has(noDualFlowControl) && values.rtsCts && values.xonXOff)
            refuse(_("This device is not able to communicate using dual flow control."),
                   values.rtsCts, false);
        break;
    case xonXOff:
        if (has(noDualFlowControl) && values.rtsCts && values.xonXOff)
            refuse(_("This device is not able to communicate using dual flow control."),
                   values.xonXOff, false);
        break;
    case irTrans:
        if (values.irTrans) {
            // Infrared runs on a fixed line: 8 data bits, 1 stop bit, no parity, DTR only.
            Enabled& enabled = reaction.state.enabled;
            // Port, speed and the infrared box itself are left out, so the user can still change
            // the first two as before and uncheck the third.
            for (Control fixed : {dataBits, stopBits, parity, dtr, rtsCts, xonXOff})
                enabled[fixed] = false;
            // An index again: entry 4 of dataBitCounts is 8 bits. The values are forced whatever
            // the flags say, even for a control that a flag had disabled.
            values.dataBits = 4;
            values.stopBits = CommSettings::oneStopBit;
            values.parity = CommSettings::noParity;
            values.dtr = true;
            values.rtsCts = false;
            values.xonXOff = false;
        } else {
            // What the flags allow takes input again; the forced values stay.
            reaction.state.enabled = enabledByFlags();
        }
        break;
    // No flag restricts the value of DTR, so what was recorded above stands.
    case dtr:
        break;
    }
    return reaction;
}

// The order carries meaning: positions 0 to 3 are the COM ports, 4 and 5 the LPT ports.
wxArrayString CommSettingsRules::portItems() {
    wxArrayString items;
    for (const char* name : {"COM 1", "COM 2", "COM 3", "COM 4", "LPT 1", "LPT 2"})
        items.Add(name);
    return items;
}

// Built from the table itself, so item and index cannot drift apart: item 12 reads "115200".
wxArrayString CommSettingsRules::speedItems() {
    wxArrayString items;
    for (int baud : CommSettings::speeds)
        items.Add(wxString::Format("%d", baud));
    return items;
}

wxArrayString CommSettingsRules::dataBitsItems() {
    wxArrayString items;
    for (int bits : CommSettings::dataBitCounts)
        items.Add(wxString::Format("%d", bits));
    return items;
}

wxArrayString CommSettingsRules::stopBitsItems() {
    // The display form: a decimal comma, whatever the locale.
    wxArrayString items;
    // The positions are the StopBits codes, so "1,5" has to stay at 1.
    for (const char* count : {"1", "1,5", "2"})
        items.Add(count);
    return items;
}

// In the order of the Parity codes, 0 to 4. The list is built anew on each call, so it follows the
// translation in use at that moment.
wxArrayString CommSettingsRules::parityItems() {
    wxArrayString items;
    items.Add(_("None"));
    items.Add(_("Odd"));
    items.Add(_("Even"));
    items.Add(_("Mark"));
    items.Add(_("Space"));
    return items;
}

} // namespace tavelon::ui
