// The port settings dialog's rules without its window: enabled controls by the flags, refused
// choices with their messages and fixed values, and the infrared rule.
#include "ui/ports/comm_settings_rules.h"

#include "tests/support/polish_locale.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using tavelon::ui::CommSettings;
using Rules = tavelon::ui::CommSettingsRules;

namespace {

// The two devices of the settings dialog: the label printer and the collector.
const Rules::FlagSet labelPrinter = {Rules::standardSpeedsOnly, Rules::noDataBitsBelow7,
                                     Rules::noOneAndHalfStopBits, Rules::noMarkSpaceParity,
                                     Rules::noDualFlowControl};
const Rules::FlagSet collector = {Rules::noLptPorts,        Rules::standardSpeedsOnly,
                                  Rules::noDataBitsBelow7,  Rules::noOneAndHalfStopBits,
                                  Rules::noMarkSpaceParity, Rules::noDualFlowControl,
                                  Rules::dtrFixed,          Rules::infraredAvailable};

// The enabled controls by name, in the record's order.
std::string names(const Rules::Enabled& enabled) {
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

CommSettings settings(const char* text) {
    CommSettings s;
    EXPECT_TRUE(s.fromString(text, true)) << text;
    return s;
}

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
        int value;
        const char* after;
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
        const Rules::State start{settings(c.start), rules.enabledByFlags()};
        const Rules::Reaction reaction = rules.react(start, c.control, c.value);
        EXPECT_EQ(reaction.state.values.toString(true), c.after);
        EXPECT_EQ(reaction.message, c.message);
        // Refusals and plain choices leave the enabling as it was.
        EXPECT_EQ(names(reaction.state.enabled), names(start.enabled));
    }
}

TEST(CommSettingsRules, InfraredForcesItsLineUntilUncheckedThenTheFlagsEnableAgain) {
    for (const Rules::FlagSet& flags : {collector, Rules::FlagSet{Rules::infraredAvailable}}) {
        const Rules rules(flags);
        const Rules::State start{settings("COM2,19200,E,7,2,XON/XOFF,NODTR,RS"),
                                 rules.enabledByFlags()};
        const Rules::Reaction on = rules.react(start, Rules::irTrans, 1);
        EXPECT_EQ(on.state.values.toString(true), "COM2,19200,N,8,1,Brak,DTR,IR");
        EXPECT_EQ(names(on.state.enabled), "port speed irTrans");
        EXPECT_TRUE(on.message.empty());

        // The forced values stay; what the flags allow takes input again.
        const Rules::Reaction off = rules.react(on.state, Rules::irTrans, 0);
        EXPECT_EQ(off.state.values.toString(true), "COM2,19200,N,8,1,Brak,DTR,RS");
        EXPECT_EQ(off.state.enabled, rules.enabledByFlags());
        EXPECT_TRUE(off.message.empty());
    }
}

TEST(CommSettingsRules, ChoiceItemsFollowTheRecordsIndexes) {
    EXPECT_EQ(Rules::portItems(), list({"COM 1", "COM 2", "COM 3", "COM 4", "LPT 1", "LPT 2"}));
    const wxArrayString speeds = Rules::speedItems();
    ASSERT_EQ(speeds.size(), CommSettings::speeds.size());
    EXPECT_EQ(speeds.front(), "110");
    EXPECT_EQ(speeds[12], "115200");
    EXPECT_EQ(speeds.back(), "256000");
    EXPECT_EQ(Rules::dataBitsItems(), list({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(Rules::parityItems().size(), 5u);
    // One and a half with the decimal comma, whatever the machine's locale says.
    const wxArrayString stopBits = list({"1", "1,5", "2"});
    EXPECT_EQ(Rules::stopBitsItems(), stopBits);
    tavelon::test::PolishLocale polish;
    EXPECT_EQ(Rules::stopBitsItems(), stopBits);
}

} // namespace
