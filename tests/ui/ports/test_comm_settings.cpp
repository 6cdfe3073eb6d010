// The port settings text: its exact grammar, read and written, and the record's derived values;
// the port dialog's rules without its window: enabled controls by the flags, refused choices
// with their messages and fixed values, and the infrared rule.

#include "tavelon/test/polish_locale.h"
#include "ui/ports/comm_settings.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

using tavelon::ui::CommSettings;

namespace tavelon::ui {
// GoogleTest finds this overload by argument-dependent lookup, which is why it stands in the
// record's own namespace. A failed comparison then shows the fields by name. The numbers printed
// are the stored indexes, so 9600 baud appears as its place in the speed table.
void PrintTo(const CommSettings& s, std::ostream* out) {
    *out << "{port " << s.port << ", speed " << s.speed << ", dataBits " << s.dataBits
         << ", stopBits " << s.stopBits << ", parity " << s.parity << ", dtr " << s.dtr
         << ", rtsCts " << s.rtsCts << ", xonXOff " << s.xonXOff << ", irTrans " << s.irTrans
         << "}";
}
} // namespace tavelon::ui

namespace {

// The arguments follow the order of the settings text, so parity comes before the data and stop
// bits, unlike in PrintTo. The compiler won't notice swapped arguments, since the five numbers
// share one type and so do the four flags. The numbers are indexes, not the values themselves:
// make(1, 12, 0, 4, 0, ...) stands for COM2, 115200, N, 8 and 1. Nothing is range-checked, which
// the tests use to build records outside the tables.
CommSettings make(int port, int speed, int parity, int dataBits, int stopBits, bool rtsCts,
                  bool xonXOff, bool dtr, bool irTrans) {
    CommSettings s;
    s.port = port;
    s.speed = speed;
    s.parity = parity;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.rtsCts = rtsCts;
    s.xonXOff = xonXOff;
    s.dtr = dtr;
    s.irTrans = irTrans;
    return s;
}

// A record unlike every result below, so an unchanged record shows.
const CommSettings before = make(5, 0, 4, 0, 2, true, true, false, false);

// One text to read, the form it is read in and the record expected from it.
struct ReadCase {
    const char* text;
    // Whether the reader expects a DTR or NODTR field between the flow control and the last token.
    // The text has to match: with the field missing or unexpected, the read fails.
    bool withDtr;
    std::optional<CommSettings> read; // none: the read fails
};

// The grammar is port, speed, parity, data bits, stop bits, flow control, the optional DTR field,
// then IR or RS. Tokens must match to the letter, and the failing cases each break this in some
// way.
TEST(CommSettingsText, ReadsExactlyItsTokensOrLeavesTheRecordAlone) {
    // In the second case COM3 gives port 2, 57600 speed 11, E parity 2, 7 data bits index 3 and 2
    // stop bits index 2, while Dual sets both flow flags. The expected DTR flag is false in the
    // cases read without the field, because the starting record has it false.
    const ReadCase cases[] = {
        // The stored default of the collector link; DTR stays as the record had it.
        {"COM2,115200,N,8,1,Brak,IR", false, make(1, 12, 0, 4, 0, false, false, false, true)},
        {"COM3,57600,E,7,2,Dual,NODTR,RS", true, make(2, 11, 2, 3, 2, true, true, false, false)},
        {"COM4,110,M,4,1.5,RTS/CTS,DTR,IR", true, make(3, 0, 3, 0, 1, true, false, true, true)},
        {"LPT1,256000,S,5,1,XON/XOFF,RS", false, make(4, 14, 4, 1, 0, false, true, false, false)},
        {"LPT2,14400,O,6,2,Brak,RS", false, make(5, 7, 1, 2, 2, false, false, false, false)},
        // Whatever follows "IR" or "RS" is ignored.
        {"COM2,115200,N,8,1,Brak,IR,X", false, make(1, 12, 0, 4, 0, false, false, false, true)},
        {"COM2,115200,N,8,1,Brak,RS,,", false, make(1, 12, 0, 4, 0, false, false, false, false)},
        // Each DTR form read as the other.
        {"COM2,115200,N,8,1,Brak,IR", true, std::nullopt},
        {"COM1,9600,N,8,1,RTS/CTS,DTR,RS", false, std::nullopt},
        // Case, blanks, a decimal comma, numbers not in their table, missing fields.
        {"com2,115200,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,115200,N,8,1,brak,IR", false, std::nullopt},
        {"COM2,115200,N,8,1,Brak,ir", false, std::nullopt},
        {"COM 2,115200,N,8,1,Brak,IR", false, std::nullopt},
        {" COM2,115200,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,115200 ,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,115200,N,8,1,Brak,IR ", false, std::nullopt},
        {"COM2,115200,N,8,1,5,Brak,IR", false, std::nullopt},
        {"COM2,115201,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,09600,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,115200,N,9,1,Brak,IR", false, std::nullopt},
        {"COM5,115200,N,8,1,Brak,IR", false, std::nullopt},
        {"COM2,,N,8,1,Brak,IR", false, std::nullopt},
        {"", false, std::nullopt},
        {"", true, std::nullopt},
        {"COM2,115200,N,8,1,Brak", false, std::nullopt},
        {"COM2,115200,N,8,1,Brak,", false, std::nullopt},
        {"COM2,115200,N,8,1,Brak,DTR", true, std::nullopt},
        {"COM2;115200;N;8;1;Brak;IR", false, std::nullopt},
    };
    for (const ReadCase& c : cases) {
        // The text alone would not tell the cases apart, as some appear twice with a different DTR
        // form, the empty text among them.
        SCOPED_TRACE(std::string(c.text) + (c.withDtr ? " with DTR" : " without DTR"));
        // A fresh copy for each case, so that nothing read by one case can hide a missing
        // assignment in the next.
        CommSettings record = before;
        EXPECT_EQ(record.fromString(c.text, c.withDtr), c.read.has_value());
        // For a failing text the expected record is the starting one. A reader that filled in the
        // port and speed before it met a bad token would fail here, even though it returned false.
        EXPECT_EQ(record, c.read.value_or(before));
    }
}

// Writing never fails, unlike reading: an index without a table entry just drops its field. Such a
// text is shorter and does not read back.
TEST(CommSettingsText, WritesTheDefaultsAndLeavesOutFieldsOutOfTheirTables) {
    const CommSettings defaults;
    EXPECT_EQ(defaults.toString(false), "COM1,9600,N,8,1,RTS/CTS,RS");
    EXPECT_EQ(defaults.toString(true), "COM1,9600,N,8,1,RTS/CTS,DTR,RS");
    // DTR is set in this record but the short form has no field for it, so the flag is lost in the
    // text.
    EXPECT_EQ(make(1, 12, 0, 4, 0, false, false, true, true).toString(false),
              "COM2,115200,N,8,1,Brak,IR");
    // Both flow flags together are written as the single word Dual, and a cleared DTR as NODTR
    // rather than as nothing.
    EXPECT_EQ(make(2, 9, 3, 3, 1, true, true, false, false).toString(true),
              "COM3,38400,M,7,1.5,Dual,NODTR,RS");
    // Neither token nor comma for a value outside its table.
    EXPECT_EQ(make(6, 15, 5, -1, 3, false, true, true, false).toString(true), "XON/XOFF,DTR,RS");
    // Only the port is out of range here, so the text starts at the speed, with no comma before
    // it.
    EXPECT_EQ(make(-1, 3, 2, 4, 0, false, false, true, false).toString(false),
              "1200,E,8,1,Brak,RS");
}

// Reading and writing are checked against each other over the whole range, so a token changed on
// one side alone fails here. A token changed on both sides passes; the literal texts in the other
// tests catch that.
TEST(CommSettingsText, EveryRecordInRangeReadsBackFromItsTextInBothForms) {
    int records = 0;
    for (int port = 0; port < CommSettings::portCount; ++port)
        for (int speed = 0; speed < int(CommSettings::speeds.size()); ++speed)
            for (int parity = 0; parity < 5; ++parity)
                for (int bits = 0; bits < int(CommSettings::dataBitCounts.size()); ++bits)
                    for (int stop = 0; stop < 3; ++stop)
                        for (int flags = 0; flags < 16; ++flags) {
                            // The four low bits of the counter become the four flags: 1 is
                            // RTS/CTS, 2 XON/XOFF, 4 DTR and 8 infrared. With flags at 5, for
                            // example, RTS/CTS and DTR are set.
                            const CommSettings record =
                                make(port, speed, parity, bits, stop, flags & 1, flags & 2,
                                     flags & 4, flags & 8);
                            // Read into a record that already holds other values, so a field the
                            // reader forgets to set keeps its old value and shows.
                            CommSettings withDtr = before;
                            // ASSERT rather than EXPECT: the first bad record ends the test
                            // instead of repeating the failure for thousands of others.
                            ASSERT_TRUE(withDtr.fromString(record.toString(true), true))
                                << record.toString(true);
                            ASSERT_EQ(withDtr, record);
                            // Without the DTR field, DTR stays as the reading record had it.
                            CommSettings withoutDtr = before;
                            ASSERT_TRUE(withoutDtr.fromString(record.toString(false), false));
                            CommSettings expected = record;
                            // The short text says nothing of DTR, so the value expected is that of
                            // the record read into, not of the one written.
                            expected.dtr = before.dtr;
                            ASSERT_EQ(withoutDtr, expected);
                            ++records;
                        }
    // Pins the table sizes as well: 6 ports, 15 speeds, 5 parities, 5 data bit counts, 3 stop bit
    // choices and 16 flag sets make 108000 records. A table that gains or loses an entry fails
    // here until the product is changed.
    EXPECT_EQ(records, 6 * 15 * 5 * 5 * 3 * 16);
}

TEST(CommSettingsValues, TablesGiveTheirValuesAndNothingOutsideThem) {
    // The unchanged record holds the defaults. It is then reused for the cases below, so the
    // values must follow the current fields at each call.
    CommSettings s;
    EXPECT_EQ(s.baudRate(), 9600);
    EXPECT_EQ(s.byteSize(), 8);
    EXPECT_EQ(s.portName(), "COM1");
    EXPECT_TRUE(s.isCom());
    struct Case {
        int port, speed, dataBits;
        bool com;
        const char* name;
        int baud, bits;
    };
    // The rows stand at the edges: port 3 is the last COM port and 4 the first LPT one, 14 is the
    // last speed and 4 the last data bit index. One step past the end, or -1, gives an empty name,
    // zeros and no COM port.
    const Case cases[] = {
        {3, 0, 0, true, "COM4", 110, 4},      {4, 14, 4, false, "LPT1", 256000, 8},
        {5, 12, 3, false, "LPT2", 115200, 7}, {6, 15, 5, false, "", 0, 0},
        {-1, -1, -1, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        s.port = c.port;
        s.speed = c.speed;
        s.dataBits = c.dataBits;
        EXPECT_EQ(s.isCom(), c.com);
        EXPECT_EQ(s.portName(), c.name);
        EXPECT_EQ(s.baudRate(), c.baud);
        EXPECT_EQ(s.byteSize(), c.bits);
    }
}

} // namespace

using tavelon::ui::CommSettings;
using Rules = tavelon::ui::CommSettingsRules;

namespace {

// The two devices of the settings dialog: the label printer and the collector.
const Rules::FlagSet labelPrinter = {Rules::standardSpeedsOnly, Rules::noDataBitsBelow7,
                                     Rules::noOneAndHalfStopBits, Rules::noMarkSpaceParity,
                                     Rules::noDualFlowControl};
// Beyond the label printer's limits this one refuses LPT ports, has its DTR control fixed and
// offers infrared.
const Rules::FlagSet collector = {Rules::noLptPorts,        Rules::standardSpeedsOnly,
                                  Rules::noDataBitsBelow7,  Rules::noOneAndHalfStopBits,
                                  Rules::noMarkSpaceParity, Rules::noDualFlowControl,
                                  Rules::dtrFixed,          Rules::infraredAvailable};

// The enabled controls by name, in the record's order.
std::string names(const Rules::Enabled& enabled) {
    // The names are looked up by control number, so this order must stay that of the controls in
    // Rules. The loop below reads as many entries as there are controls: a new control needs a
    // name here.
    const char* all[] = {"port", "speed",  "dataBits", "stopBits", "parity",
                         "dtr",  "rtsCts", "xonXOff",  "irTrans"};
    std::string text;
    for (int i = 0; i < Rules::controlCount; ++i)
        if (enabled[i])
            text += (text.empty() ? "" : " ") + std::string(all[i]);
    return text;
}

wxArrayString list(std::initializer_list<const char*> items) {
    wxArrayString result;
    for (const char* item : items)
        result.Add(wxString::FromUTF8(item));
    return result;
}

// The text must carry its DTR field, as it is read in the long form. EXPECT is used because
// GoogleTest's ASSERT macros return without a value and can't stand in a function that returns
// one.
CommSettings settings(const char* text) {
    CommSettings s;
    EXPECT_TRUE(s.fromString(text, true)) << text;
    return s;
}

// Flags of the "no..." kind limit what may be chosen but disable nothing, so the label printer has
// the same controls as no flags at all. Infrared works the other way round: it is off unless its
// flag is given. Fixing the flow control takes DTR along with the two flow boxes.
TEST(CommSettingsRules, TheFlagsEnableTheControls) {
    const struct {
        Rules::FlagSet flags;
        const char* enabled;
    } cases[] = {
        {{}, "port speed dataBits stopBits parity dtr rtsCts xonXOff"},
        {labelPrinter, "port speed dataBits stopBits parity dtr rtsCts xonXOff"},
        {collector, "port speed dataBits stopBits parity rtsCts xonXOff irTrans"},
        {{Rules::portFixed, Rules::speedFixed, Rules::dataBitsFixed, Rules::stopBitsFixed,
          Rules::parityFixed},
         "dtr rtsCts xonXOff"},
        {{Rules::flowControlFixed}, "port speed dataBits stopBits parity"},
        {{Rules::dtrFixed}, "port speed dataBits stopBits parity rtsCts xonXOff"},
        {{Rules::flowControlFixed, Rules::infraredAvailable},
         "port speed dataBits stopBits parity irTrans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        EXPECT_EQ(names(Rules(c.flags).enabledByFlags()), c.enabled);
    }
}

// A refused port, speed, data bits, stop bits or parity goes to one fixed value, not back to the
// earlier choice: LPT 2 chosen on the collector at COM3 ends at COM1. A refused flow box is
// different and leaves the settings as they were.
TEST(CommSettingsRules, RefusedChoicesGoToTheirFixedValueWithTheirMessage) {
    const wxString lpt = "This device is not able to communicate via LPT ports.";
    const wxString speed = "This device is not able to communicate using selected speed.";
    const wxString bits =
        "This device is not able to communicate using selected number of data bits.";
    const wxString stop =
        "This device is not able to communicate using selected number of stop bits.";
    const wxString parity =
        "This device is not able to communicate using selected parity control type.";
    const wxString dual = "This device is not able to communicate using dual flow control.";
    const char* const defaults = "COM1,9600,N,8,1,RTS/CTS,DTR,RS";
    const struct {
        Rules::FlagSet flags;
        const char* start;
        Rules::Control control;
        // For a list this is the index of the item chosen, so speed 4 means 2400 baud; for a check
        // box it is 1 or 0.
        int value;
        // The whole text is compared, so a reaction that also changed some other field would show.
        const char* after;
        // Empty when the choice raises no message, whether it was accepted or ignored because its
        // control is disabled.
        wxString message;
    } cases[] = {
        {collector, "COM3,9600,N,8,1,RTS/CTS,DTR,RS", Rules::port, 5, defaults, lpt},
        {collector, defaults, Rules::port, 3, "COM4,9600,N,8,1,RTS/CTS,DTR,RS", ""},
        {labelPrinter, defaults, Rules::port, 4, "LPT1,9600,N,8,1,RTS/CTS,DTR,RS", ""},
        {labelPrinter, "COM1,57600,N,8,1,RTS/CTS,DTR,RS", Rules::speed, 7, defaults, speed},
        {labelPrinter, defaults, Rules::speed, 0, defaults, speed},
        {labelPrinter, defaults, Rules::speed, 13, defaults, speed},
        {labelPrinter, defaults, Rules::speed, 11, "COM1,57600,N,8,1,RTS/CTS,DTR,RS", ""},
        {labelPrinter, defaults, Rules::speed, 4, "COM1,2400,N,8,1,RTS/CTS,DTR,RS", ""},
        {{}, defaults, Rules::speed, 7, "COM1,14400,N,8,1,RTS/CTS,DTR,RS", ""},
        {labelPrinter, "COM1,9600,N,7,1,RTS/CTS,DTR,RS", Rules::dataBits, 2, defaults, bits},
        {labelPrinter, defaults, Rules::dataBits, 0, defaults, bits},
        {labelPrinter, defaults, Rules::dataBits, 3, "COM1,9600,N,7,1,RTS/CTS,DTR,RS", ""},
        {labelPrinter, "COM1,9600,N,8,2,RTS/CTS,DTR,RS", Rules::stopBits, 1, defaults, stop},
        {labelPrinter, defaults, Rules::stopBits, 2, "COM1,9600,N,8,2,RTS/CTS,DTR,RS", ""},
        {{}, defaults, Rules::stopBits, 1, "COM1,9600,N,8,1.5,RTS/CTS,DTR,RS", ""},
        {labelPrinter, "COM1,9600,E,8,1,RTS/CTS,DTR,RS", Rules::parity, 3, defaults, parity},
        {labelPrinter, defaults, Rules::parity, 4, defaults, parity},
        {labelPrinter, defaults, Rules::parity, 1, "COM1,9600,O,8,1,RTS/CTS,DTR,RS", ""},
        // Checking the second flow box is refused; the first stays checked.
        {labelPrinter, "COM1,9600,N,8,1,XON/XOFF,DTR,RS", Rules::rtsCts, 1,
         "COM1,9600,N,8,1,XON/XOFF,DTR,RS", dual},
        {labelPrinter, defaults, Rules::xonXOff, 1, defaults, dual},
        // Unchecking is never refused, not even out of a loaded dual setting.
        {labelPrinter, "COM1,9600,N,8,1,Dual,DTR,RS", Rules::xonXOff, 0, defaults, ""},
        {labelPrinter, defaults, Rules::rtsCts, 0, "COM1,9600,N,8,1,Brak,DTR,RS", ""},
        {{}, defaults, Rules::xonXOff, 1, "COM1,9600,N,8,1,Dual,DTR,RS", ""},
        {labelPrinter, defaults, Rules::dtr, 0, "COM1,9600,N,8,1,RTS/CTS,NODTR,RS", ""},
        // A control its fixed flag disables takes nothing, so its refusal never fires.
        {{Rules::speedFixed, Rules::standardSpeedsOnly}, defaults, Rules::speed, 7, defaults, ""},
        {{Rules::portFixed, Rules::noLptPorts},
         "COM3,9600,N,8,1,RTS/CTS,DTR,RS",
         Rules::port,
         5,
         "COM3,9600,N,8,1,RTS/CTS,DTR,RS",
         ""},
        {{Rules::flowControlFixed, Rules::noDualFlowControl},
         defaults,
         Rules::xonXOff,
         1,
         defaults,
         ""},
        {collector, defaults, Rules::dtr, 0, defaults, ""},
        {labelPrinter, defaults, Rules::irTrans, 1, defaults, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " control " + std::to_string(c.control) + " value " +
                     std::to_string(c.value));
        const Rules rules(c.flags);
        // The enabling comes from the flags, as react() needs it to tell which controls take
        // input. The start stays constant, so it can be compared with the reaction's state
        // afterwards.
        const Rules::State start{settings(c.start), rules.enabledByFlags()};
        const Rules::Reaction reaction = rules.react(start, c.control, c.value);
        EXPECT_EQ(reaction.state.values.toString(true), c.after);
        EXPECT_EQ(reaction.message, c.message);
        // Refusals and plain choices leave the enabling as it was.
        EXPECT_EQ(names(reaction.state.enabled), names(start.enabled));
    }
}

// Run with the collector, whose DTR control is fixed, and with infrared alone, where DTR can be
// changed. The forced line must come out the same for both.
TEST(CommSettingsRules, InfraredForcesItsLineUntilUncheckedThenTheFlagsEnableAgain) {
    for (const Rules::FlagSet& flags : {collector, Rules::FlagSet{Rules::infraredAvailable}}) {
        const Rules rules(flags);
        // Every field that infrared forces starts at another value: E, 7, 2, XON/XOFF and NODTR
        // become N, 8, 1, Brak and DTR. Port and speed are not forced and must come through
        // unchanged.
        const Rules::State start{settings("COM2,19200,E,7,2,XON/XOFF,NODTR,RS"),
                                 rules.enabledByFlags()};
        const Rules::Reaction on = rules.react(start, Rules::irTrans, 1);
        EXPECT_EQ(on.state.values.toString(true), "COM2,19200,N,8,1,Brak,DTR,IR");
        // Port and speed stay open to the user, and so does the infrared box itself, without which
        // the mode could not be left.
        EXPECT_EQ(names(on.state.enabled), "port speed irTrans");
        EXPECT_TRUE(on.message.empty());

        // The forced values stay; what the flags allow takes input again.
        const Rules::Reaction off = rules.react(on.state, Rules::irTrans, 0);
        // Only the last token goes back, from IR to RS. The E, 7 and 2 of the start are not
        // restored.
        EXPECT_EQ(off.state.values.toString(true), "COM2,19200,N,8,1,Brak,DTR,RS");
        EXPECT_EQ(off.state.enabled, rules.enabledByFlags());
        EXPECT_TRUE(off.message.empty());
    }
}

// The record stores the chosen item's index, so the lists must keep the order of its tables. The
// words may differ: a port is shown as "COM 1" but written as COM1, and the text reader refuses
// the blank.
TEST(CommSettingsRules, ChoiceItemsFollowTheRecordsIndexes) {
    EXPECT_EQ(Rules::portItems(), list({"COM 1", "COM 2", "COM 3", "COM 4", "LPT 1", "LPT 2"}));
    const wxArrayString speeds = Rules::speedItems();
    // Must hold before the lines below, which index into the list.
    ASSERT_EQ(speeds.size(), CommSettings::speeds.size());
    EXPECT_EQ(speeds.front(), "110");
    EXPECT_EQ(speeds[12], "115200");
    EXPECT_EQ(speeds.back(), "256000");
    EXPECT_EQ(Rules::dataBitsItems(), list({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(Rules::parityItems().size(), 5u);
    // One and a half with the decimal comma, whatever the machine's locale says.
    const wxArrayString stopBits = list({"1", "1,5", "2"});
    EXPECT_EQ(Rules::stopBitsItems(), stopBits);
    // The list is asked for again with the Polish locale object in place. A decimal sign taken
    // from the locale could pass one of the two checks but not both under differing locales.
    tavelon::test::PolishLocale polish;
    EXPECT_EQ(Rules::stopBitsItems(), stopBits);
}

} // namespace
