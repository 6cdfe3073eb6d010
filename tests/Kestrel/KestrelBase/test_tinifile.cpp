// The typed operations of the ini base over a store in memory.

#include "Kestrel/KestrelBase/tinifile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tavelon::kestrel;

namespace {

// Checks the typed reads and writes that TCustomIniFile offers on top of ReadString and
// WriteString, which MemoryIni supplies from a map. A typed write leaves a text that stored shows
// as it is, and a typed read parses that text again. The caller's default comes back when the key
// is missing or the text does not parse as a whole. The other overrides do nothing.
class MemoryIni : public TCustomIniFile {
public:
    MemoryIni()
        : TCustomIniFile("memory") {}

    // The default is for a missing key only. A key holding an empty text returns that empty text,
    // so the typed reads must handle it themselves.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        const auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        values[{section, key}] = value;
    }
    void ReadSection(const std::string&, TStringList&) override {}
    void ReadSections(TStringList&) override {}
    void ReadSectionValues(const std::string&, TStringList&) override {}
    void EraseSection(const std::string&) override {}
    void DeleteKey(const std::string&, const std::string&) override {}
    void UpdateFile() override {}

    // The index operator adds an empty entry for a missing key, so an empty result can mean either
    // case, and a later read of that key finds a value.
    std::string stored(const std::string& section, const std::string& key) {
        return values[{section, key}];
    }

    std::map<std::pair<std::string, std::string>, std::string> values;
};

TEST(IniTypedValues, IntegersAndBooleans) {
    MemoryIni ini;
    struct Case {
        const char* text;
        // No case holds -99 as its text, so this result can only be the default.
        int integer;  // read with default -99
        // With true as the default, false proves that the text was parsed as zero.
        bool boolean; // read with default true
    };
    // Hexadecimal needs a digit after its prefix: "0x1F" is 31, but "0x" gives the default. "1.5"
    // is not cut to 1, and 99999999999 does not fit an int, so it is neither wrapped nor clamped.
    const Case cases[] = {
        {"12", 12, true},           {"-7", -7, true},    {"0", 0, false},
        {"0x1F", 31, true},         {"0X10", 16, true},  {"0x", -99, true},
        {"0x0", 0, false},          {"abc", -99, true},  {"", -99, true},
        {"1.5", -99, true},         {"true", -99, true}, {"2", 2, true},
        {"99999999999", -99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ini.WriteString("S", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.integer);
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean);
    }
    EXPECT_FALSE(ini.ReadBool("S", "brak", false));
    ini.WriteBool("S", "B", true);
    EXPECT_EQ(ini.stored("S", "B"), "1");
    ini.WriteBool("S", "B", false);
    EXPECT_EQ(ini.stored("S", "B"), "0");
    ini.WriteInteger("S", "I", -42);
    EXPECT_EQ(ini.stored("S", "I"), "-42");
}

TEST(IniTypedValues, NumbersDatesAndTimesInOneForm) {
    MemoryIni ini;
    // 0.1 + 0.2 is not the same double as 0.3, so the written text needs enough digits to bring
    // back the exact value.
    const double numbers[] = {1234567.891, 0.1 + 0.2, -2.5, 1e-7, 12.0, 1.0 / 3.0};
    for (double n : numbers) {
        SCOPED_TRACE(n);
        ini.WriteFloat("N", "f", n);
        EXPECT_EQ(ini.stored("N", "f").find(','), std::string::npos);
        EXPECT_EQ(ini.ReadFloat("N", "f", -1), n);
    }
    ini.WriteFloat("N", "f", 1234567.891);
    EXPECT_EQ(ini.stored("N", "f"), "1234567.891");
    // A comma is accepted as the decimal sign when reading, though it is not written.
    ini.WriteString("N", "comma", "1,5");
    EXPECT_EQ(ini.ReadFloat("N", "comma", -1), 1.5);
    // Trailing text spoils the whole value; the leading 1,5 is not used.
    ini.WriteString("N", "bad", "1,5 zł");
    EXPECT_EQ(ini.ReadFloat("N", "bad", -1), -1);
    EXPECT_EQ(ini.ReadFloat("N", "brak", 7.5), 7.5);

    const TDateTime date = TDateTime::fromDate(2024, 2, 29);
    const TDateTime time = TDateTime::fromTime(9, 4, 3);
    const TDateTime both = TDateTime::fromDateAndTime(2024, 2, 29, 9, 4, 3, 5);
    const TDateTime fallback = TDateTime::fromDate(2000, 1, 1);
    ini.WriteDate("D", "date", date);
    ini.WriteTime("D", "time", time);
    ini.WriteDateTime("D", "both", both);
    EXPECT_EQ(ini.stored("D", "date"), "2024-02-29");
    EXPECT_EQ(ini.stored("D", "time"), "09:04:03");
    EXPECT_EQ(ini.stored("D", "both"), "2024-02-29 09:04:03.005");
    EXPECT_EQ(ini.ReadDate("D", "date", fallback), date);
    EXPECT_EQ(ini.ReadTime("D", "time", fallback), time);
    EXPECT_EQ(ini.ReadDateTime("D", "both", fallback), both);
    // A date alone is a valid date and time, but the two checks below show that the narrower reads
    // refuse text of another form.
    EXPECT_EQ(ini.ReadDateTime("D", "date", fallback), date);
    EXPECT_EQ(ini.ReadDate("D", "both", fallback), fallback);
    EXPECT_EQ(ini.ReadTime("D", "date", fallback), fallback);
    EXPECT_EQ(ini.ReadDate("D", "brak", fallback), fallback);
    ini.WriteString("D", "bad", "31.12.2024");
    EXPECT_EQ(ini.ReadDate("D", "bad", fallback), fallback);
    // An unset date is written as an empty text, which reads back as the caller's default.
    ini.WriteDate("D", "none", TDateTime());
    EXPECT_EQ(ini.stored("D", "none"), "");
    EXPECT_EQ(ini.ReadDate("D", "none", fallback), fallback);
}

} // namespace
