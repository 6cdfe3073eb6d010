#include "ui/ports/comm_settings.h"

#include <optional>
#include <vector>

namespace tavelon::ui {

namespace {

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

template <class T, std::size_t N>
std::optional<int> numberIndexOf(const std::array<T, N>& values, const wxString& field) {
    for (std::size_t i = 0; i < N; ++i)
        if (field == wxString::Format("%d", values[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

// The fields between single commas; two commas in a row enclose an empty field.
std::vector<wxString> fields(const wxString& text) {
    std::vector<wxString> result(1);
    for (wxUniChar c : text) {
        if (c == ',')
            result.emplace_back();
        else
            result.back() += c;
    }
    return result;
}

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

    CommSettings read = *this;
    // The field's index into its table, or false at the first field that is in none.
    const auto take = [](std::optional<int> index, int& into) {
        if (index)
            into = *index;
        return index.has_value();
    };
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
    const wxString lineField = field();
    if (lineField != "IR" && lineField != "RS")
        return false;
    read.irTrans = lineField == "IR";

    *this = read;
    return true;
}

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

bool CommSettings::isCom() const {
    return port >= 0 && port < firstLptPort;
}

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

} // namespace tavelon::ui
