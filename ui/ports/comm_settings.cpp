/*
 * Converts port settings to and from one comma-separated text, and works out how a settings form
 * must answer a change to one control. Port, speed, parity, data bits and stop bits are kept as
 * indexes into fixed tables; parsing looks a token up to get its index, writing goes from index to
 * token, and the item lists follow the same order. The reaction rules hold no state of their own:
 * they take the state before the change and return the state after it, with a message when the
 * device's flags refuse the choice.
 */
#include "ui/ports/comm_settings.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tavelon::ui {

namespace {

// A token's position is the stored port value, so "COM3" is 2 and "LPT1" is 4. Reordering would
// change what stored indexes mean and break the match with portItems.
constexpr std::array<const char*, CommSettings::portCount> portTokens = {"COM1", "COM2", "COM3",
                                                                         "COM4", "LPT1", "LPT2"};
constexpr std::array<const char*, 5> parityTokens = {"N", "O", "E", "M", "S"};
// Always with a point: the text is locale-free.
constexpr std::array<const char*, 3> stopBitTokens = {"1", "1.5", "2"};

// Flow control tokens and the flags they stand for.
struct Flow {
    const char* token;
    bool rtsCts;
    bool xonXOff;
};
// The four rows cover each combination of the two flags once, so toString finds exactly one token
// for any setting.
constexpr std::array<Flow, 4> flows = {{
    {"Dual", true, true},
    {"RTS/CTS", true, false},
    {"XON/XOFF", false, true},
    {"Brak", false, false},
}};

template <std::size_t N>
std::optional<int> indexOf(const std::array<const char*, N>& tokens, const wxString& field) {
    for (std::size_t i = 0; i < N; ++i)
        if (field == tokens[i])
            return static_cast<int>(i);
    return std::nullopt;
}

// Compares text rather than parsing a number, so only the plain decimal form matches: a leading
// zero or a space makes the field unknown.
template <class T, std::size_t N>
std::optional<int> numberIndexOf(const std::array<T, N>& values, const wxString& field) {
    for (std::size_t i = 0; i < N; ++i)
        if (field == wxString::Format("%d", values[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

// The fields between single commas; two commas in a row enclose an empty field.
std::vector<wxString> fields(const wxString& text) {
    // Starting with one empty field means there is always one more field than there are commas:
    // "a,,b" gives "a", "" and "b", and an empty text gives a single empty field.
    std::vector<wxString> result(1);
    for (wxUniChar c : text) {
        if (c == ',')
            result.emplace_back();
        else
            result.back() += c;
    }
    return result;
}

// A negative index fails the first test before the cast could turn it into a large unsigned
// number. Anything outside the table gives an empty text, which toString leaves out.
template <std::size_t N>
const char* tokenAt(const std::array<const char*, N>& tokens, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? tokens[index] : "";
}

} // namespace

bool CommSettings::fromString(const wxString& text, bool withDtr) {
    const std::vector<wxString> parts = fields(text);
    std::size_t next = 0;
    // A field the text does not have reads as empty, which no token matches.
    const auto field = [&]() { return next < parts.size() ? parts[next++] : wxString(); };

    // Parsing fills a copy that replaces the object only after the last field is accepted, so a
    // refused text changes nothing. Starting from the current values also keeps dtr as it was when
    // withDtr is false.
    CommSettings read = *this;
    // The field's index into its table, or false at the first field that is in none.
    const auto take = [](std::optional<int> index, int& into) {
        if (index)
            into = *index;
        return index.has_value();
    };
    // Each call to field() moves on by one, so these tests must stay in the order of the text; ||
    // runs them left to right and stops at the first failure. For "COM2,x" the port is read as 1,
    // "x" is no speed, and the result is false.
    if (!take(indexOf(portTokens, field()), read.port) ||
        !take(numberIndexOf(speeds, field()), read.speed) ||
        !take(indexOf(parityTokens, field()), read.parity) ||
        !take(numberIndexOf(dataBitCounts, field()), read.dataBits) ||
        !take(indexOf(stopBitTokens, field()), read.stopBits))
        return false;

    const wxString flowField = field();
    const Flow* flow = nullptr;
    for (const Flow& candidate : flows)
        if (flowField == candidate.token)
            flow = &candidate;
    if (!flow)
        return false;
    read.rtsCts = flow->rtsCts;
    read.xonXOff = flow->xonXOff;

    if (withDtr) {
        const wxString dtrField = field();
        if (dtrField != "DTR" && dtrField != "NODTR")
            return false;
        read.dtr = dtrField == "DTR";
    }
    // Both directions need the same withDtr: without it a "DTR" field lands here and is refused.
    // Fields after this one are not looked at.
    const wxString lineField = field();
    if (lineField != "IR" && lineField != "RS")
        return false;
    read.irTrans = lineField == "IR";

    *this = read;
    return true;
}

// A value outside its table is dropped together with its comma, which moves the later fields
// forward. fromString refuses such a shortened text, because the flow token then arrives where a
// port, number, parity or stop bit token is expected.
wxString CommSettings::toString(bool withDtr) const {
    wxString text;
    const auto add = [&text](const wxString& token) {
        if (!token.empty())
            text << token << ',';
    };
    add(tokenAt(portTokens, port));
    add(baudRate() ? wxString::Format("%d", baudRate()) : wxString());
    add(tokenAt(parityTokens, parity));
    add(byteSize() ? wxString::Format("%d", byteSize()) : wxString());
    add(tokenAt(stopBitTokens, stopBits));
    for (const Flow& flow : flows)
        if (flow.rtsCts == rtsCts && flow.xonXOff == xonXOff)
            add(flow.token);
    if (withDtr)
        add(dtr ? "DTR" : "NODTR");
    text << (irTrans ? "IR" : "RS");
    return text;
}

// Relies on the COM ports standing before the LPT ones in the table; a negative index, no port
// chosen, is not COM either.
bool CommSettings::isCom() const {
    return port >= 0 && port < firstLptPort;
}

// Returns 0 for an index outside the table, which toString and the speed rule take as no speed.
int CommSettings::baudRate() const {
    return speed >= 0 && static_cast<std::size_t>(speed) < speeds.size() ? speeds[speed] : 0;
}

int CommSettings::byteSize() const {
    return dataBits >= 0 && static_cast<std::size_t>(dataBits) < dataBitCounts.size()
               ? dataBitCounts[dataBits]
               : 0;
}

wxString CommSettings::portName() const {
    return tokenAt(portTokens, port);
}

namespace {

// Speeds a device limited to the standard ones refuses.
constexpr std::array<int, 8> nonStandardSpeeds = {110,   300,   600,    1200,
                                                  14400, 56000, 128000, 256000};

template <class T, std::size_t N>
bool contains(const std::array<T, N>& values, T value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

CommSettingsRules::Enabled CommSettingsRules::enabledByFlags() const {
    Enabled enabled;
    enabled[port] = !has(portFixed);
    enabled[speed] = !has(speedFixed);
    enabled[dataBits] = !has(dataBitsFixed);
    enabled[stopBits] = !has(stopBitsFixed);
    enabled[parity] = !has(parityFixed);
    // DTR is held by either flag: its own, or the one that fixes flow control as a whole.
    enabled[dtr] = !has(flowControlFixed) && !has(dtrFixed);
    enabled[rtsCts] = !has(flowControlFixed);
    enabled[xonXOff] = !has(flowControlFixed);
    enabled[irTrans] = has(infraredAvailable);
    return enabled;
}

// Works in two passes: the first stores the new value, the second checks only the rules of the
// control that changed. A refusal keeps the rest of the state and puts a permitted value in that
// one field; the message stays empty when nothing is refused.
CommSettingsRules::Reaction CommSettingsRules::react(const State& before, Control control,
                                                     int value) const {
    Reaction reaction{before, wxString()};
    // The range test must come first, as control then indexes the enabled table. A change from a
    // disabled control returns the state untouched and without a message.
    if (control < 0 || control >= controlCount || !before.enabled[control])
        return reaction;
    CommSettings& values = reaction.state.values;
    // The control has taken the user's choice before any rule looks at it.
    const bool checked = value != 0;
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
    // Takes the field by reference, so the fallback is written straight into the state being
    // returned.
    const auto refuse = [&reaction](const wxString& message, auto& field, auto fixed) {
        reaction.message = message;
        field = fixed;
    };
    switch (control) {
    case port:
        // An index outside the table is not COM either, so the name test lets "no port" through.
        // With the flag set, LPT1 (4) is refused and becomes 0, COM1.
        if (has(noLptPorts) && !values.isCom() && !values.portName().empty())
            refuse(_("This device is not able to communicate via LPT ports."), values.port, 0);
        break;
    case speed:
        // The rule looks at the baud rate, but the fallback 6 is an index into speeds, so it
        // depends on that table's order.
        if (has(standardSpeedsOnly) && contains(nonStandardSpeeds, values.baudRate()))
            refuse(_("This device is not able to communicate using selected speed."), values.speed,
                   6);
        break;
    case dataBits:
        // Zero means no choice and passes. A choice of 6 bits is refused and becomes index 4, the
        // 8 bits that infrared also uses.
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
        // Only the box just ticked gives way: with XON/XOFF already on, ticking RTS/CTS clears
        // RTS/CTS again and leaves XON/XOFF set.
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
            // Port, speed and the infrared box itself keep their state, so infrared can be
            // switched off again.
            for (Control fixed : {dataBits, stopBits, parity, dtr, rtsCts, xonXOff})
                enabled[fixed] = false;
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
    case dtr:
        break;
    }
    return reaction;
}

// Display names in the order of portTokens, so a row number is the port value; the spaces are for
// show and fromString would not accept them.
wxArrayString CommSettingsRules::portItems() {
    wxArrayString items;
    for (const char* name : {"COM 1", "COM 2", "COM 3", "COM 4", "LPT 1", "LPT 2"})
        items.Add(name);
    return items;
}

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
    for (const char* count : {"1", "1,5", "2"})
        items.Add(count);
    return items;
}

// Rows follow parityTokens: N, O, E, M, S. The names are translated on each call, so they follow
// the locale current at that moment.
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
