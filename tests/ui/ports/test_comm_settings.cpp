// The port settings text: its exact grammar, read and written, and the record's derived values.
#include "ui/ports/comm_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using tavelon::ui::CommSettings;

namespace tavelon::ui {
void PrintTo(const CommSettings& s, std::ostream* out) {
    *out << "{port " << s.port << ", speed " << s.speed << ", dataBits " << s.dataBits
         << ", stopBits " << s.stopBits << ", parity " << s.parity << ", dtr " << s.dtr
         << ", rtsCts " << s.rtsCts << ", xonXOff " << s.xonXOff << ", irTrans " << s.irTrans
         << "}";
}
} // namespace tavelon::ui

namespace {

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

struct ReadCase {
    const char* text;
    bool withDtr;
    std::optional<CommSettings> read; // none: the read fails
};

TEST(CommSettingsText, ReadsExactlyItsTokensOrLeavesTheRecordAlone) {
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
        SCOPED_TRACE(std::string(c.text) + (c.withDtr ? " with DTR" : " without DTR"));
        CommSettings record = before;
        EXPECT_EQ(record.fromString(c.text, c.withDtr), c.read.has_value());
        EXPECT_EQ(record, c.read.value_or(before));
    }
}

TEST(CommSettingsText, WritesTheDefaultsAndLeavesOutFieldsOutOfTheirTables) {
    const CommSettings defaults;
    EXPECT_EQ(defaults.toString(false), "COM1,9600,N,8,1,RTS/CTS,RS");
    EXPECT_EQ(defaults.toString(true), "COM1,9600,N,8,1,RTS/CTS,DTR,RS");
    EXPECT_EQ(make(1, 12, 0, 4, 0, false, false, true, true).toString(false),
              "COM2,115200,N,8,1,Brak,IR");
    EXPECT_EQ(make(2, 9, 3, 3, 1, true, true, false, false).toString(true),
              "COM3,38400,M,7,1.5,Dual,NODTR,RS");
    // Neither token nor comma for a value outside its table.
    EXPECT_EQ(make(6, 15, 5, -1, 3, false, true, true, false).toString(true), "XON/XOFF,DTR,RS");
    EXPECT_EQ(make(-1, 3, 2, 4, 0, false, false, true, false).toString(false),
              "1200,E,8,1,Brak,RS");
}

TEST(CommSettingsText, EveryRecordInRangeReadsBackFromItsTextInBothForms) {
    int records = 0;
    for (int port = 0; port < CommSettings::portCount; ++port)
        for (int speed = 0; speed < int(CommSettings::speeds.size()); ++speed)
            for (int parity = 0; parity < 5; ++parity)
                for (int bits = 0; bits < int(CommSettings::dataBitCounts.size()); ++bits)
                    for (int stop = 0; stop < 3; ++stop)
                        for (int flags = 0; flags < 16; ++flags) {
                            const CommSettings record =
                                make(port, speed, parity, bits, stop, flags & 1, flags & 2,
                                     flags & 4, flags & 8);
                            CommSettings withDtr = before;
                            ASSERT_TRUE(withDtr.fromString(record.toString(true), true))
                                << record.toString(true);
                            ASSERT_EQ(withDtr, record);
                            // Without the DTR field, DTR stays as the reading record had it.
                            CommSettings withoutDtr = before;
                            ASSERT_TRUE(withoutDtr.fromString(record.toString(false), false));
                            CommSettings expected = record;
                            expected.dtr = before.dtr;
                            ASSERT_EQ(withoutDtr, expected);
                            ++records;
                        }
    EXPECT_EQ(records, 6 * 15 * 5 * 5 * 3 * 16);
}

TEST(CommSettingsValues, TablesGiveTheirValuesAndNothingOutsideThem) {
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
