// The barcodes as a real reader sees them: each pattern drawn into a grey-scale image and
// read by zbarimg.

#include "ui/labels/code128.h"

#include "ui/core/wx_utf8.h"

#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/labels/code128_reader.h"
#include "tests/ui/labels/zbar_read.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using tavelon::test::readCode128;
using tavelon::ui::code128Encode;
using tavelon::ui::Code128Settings;

constexpr int pixelsPerModule = 3;
constexpr int imageHeight = 60;
constexpr int quietModules = 10;

// A binary PGM image: quiet zone, the bars black and the spaces white, quiet zone.
void writeBarcodeImage(const std::filesystem::path& file, const std::string& widths) {
    std::string row(quietModules * pixelsPerModule, '\xFF');
    bool bar = true;
    for (const char width : widths) {
        row.append(static_cast<std::size_t>((width - '0') * pixelsPerModule), bar ? '\0' : '\xFF');
        bar = !bar;
    }
    row.append(quietModules * pixelsPerModule, '\xFF');
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << row.size() << ' ' << imageHeight << "\n255\n";
    for (int y = 0; y < imageHeight; ++y)
        out << row;
    ASSERT_TRUE(out.good()) << file;
}

TEST(Code128RealReader, ReadsWhatWasEncoded) {
    struct Case {
        std::string input;
        int codeSet = 0;
        int check = -1; // the check value when it matters
    };
    std::vector<Case> cases = {
        {"it0000123"},
        {"pl12"},
        {"123456"},
        {"it12345"},   // a set-C run of odd length: its last digit in set B
        {"A1234567B"}, // the same inside a text
        {"it123456789012X12345"},
        {"ABC_", Code128Settings::csA},
        {"1234567", Code128Settings::csC},
        {"Tavelon/2026-00017"},
    };
    // Every value 0 to 94 of set B and every digit pair of set C.
    std::string printable;
    for (char c = 0x20; c < 0x7F; ++c)
        printable += c;
    cases.push_back({printable});
    std::string pairs;
    for (int pair = 0; pair < 100; ++pair)
        pairs += std::to_string(pair / 10) + std::to_string(pair % 10);
    cases.push_back({pairs});
    // The values that only a check draws (FNC3, FNC2, Shift, Code A, FNC1): a character of
    // value v before "A" (33) has the check (104 + v + 2 * 33) mod 103 = v + 67.
    for (const int check : {96, 97, 98, 101, 102})
        cases.push_back({std::string(1, static_cast<char>(0x20 + check - 67)) + "A", 0, check});

    tavelon::test::TemporaryFolder folder("tavelon-code128");
    std::vector<std::filesystem::path> images;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.input);
        Code128Settings settings;
        settings.setCodeSet(c.codeSet);
        wxString caption;
        const std::string widths =
            tavelon::ui::toUtf8(code128Encode(settings, wxString::FromUTF8(c.input), caption));
        const auto reading = readCode128(widths);
        ASSERT_EQ(reading.error, "");
        if (c.check >= 0) {
            EXPECT_EQ(reading.values[reading.values.size() - 2], c.check);
        }
        const auto image = folder / ("code" + std::to_string(i) + ".pgm");
        writeBarcodeImage(image, widths);
        EXPECT_EQ(tavelon::test::zbarRead(image, folder / "read.txt"), c.input);
        images.push_back(image);
    }

    // The same images read by one run, a blank one among them: each code where its image is.
    const auto blank = folder / "blank.pgm";
    writeBarcodeImage(blank, "");
    images.insert(images.begin() + 2, blank);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.input);
    expected.insert(expected.begin() + 2, "");
    EXPECT_EQ(tavelon::test::zbarReadEach(images, folder / "read.xml"), expected);
}

} // namespace
