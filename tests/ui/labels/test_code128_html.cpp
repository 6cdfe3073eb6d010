/*
 * Checks the HTML made for a barcode by reading its picture back. The page reader turns the
 * rectangles into sizes, quiet zones, caption and element widths, and readCode128 decodes those
 * widths, so the drawn bars are tested and not just the markup. Each test looks at picture.error
 * first, because the other fields count only when the picture has the expected form.
 */
#include "ui/labels/code128.h"

#include "ui/core/wx_utf8.h"

#include "tests/ui/labels/code128_page_reader.h"
#include "tests/ui/labels/code128_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavelon::test::BarcodePicture;
using tavelon::test::barcodePictures;
using tavelon::test::readCode128;
using tavelon::ui::code128Html;
using tavelon::ui::Code128Settings;
using tavelon::ui::toUtf8;

// A function that returns a value cannot use the ASSERT macros, so this records the failure and
// returns a picture with its error set, which stops the caller at its own check.
BarcodePicture onlyPicture(const std::string& html) {
    const std::vector<BarcodePicture> pictures = barcodePictures(html);
    if (pictures.size() != 1) {
        ADD_FAILURE() << pictures.size() << " pictures in " << html;
        BarcodePicture none;
        none.error = "not one picture";
        return none;
    }
    return pictures.front();
}

TEST(Code128Html, DrawsOnePictureOfModulesSizedInMillimetres) {
    // The width is modules times module width: "12" has 20 + 44 + 13 = 77 modules, and 77 * 0.3 =
    // 23.1 mm. "Tav-0042" has nine symbols before the stop: start, four characters, the switch to
    // set C, two digit pairs and the check.
    const struct {
        const char* name;
        int renderMode;
        float module;
        float height;
        const char* input;
        // Expected: the symbol's modules, the picture's width and height as written.
        int modules;
        const char* width;
        const char* heightText;
    } cases[] = {
        // Start B, 1, 2, check, stop: four symbols of 11 modules, the stop of 13, quiet zones.
        {"defaults", Code128Settings::rmImage, 0.3f, 15.0f, "12", 20 + 4 * 11 + 13, "23.100mm",
         "15.000mm"},
        {"black cells, narrow", Code128Settings::rmBlackCell, 0.25f, 12.5f, "Tav-0042",
         20 + 9 * 11 + 13, "33.000mm", "12.500mm"},
        {"wide modules", Code128Settings::rmImage, 0.5f, 20.0f, "it94567", 20 + 9 * 11 + 13,
         "66.000mm", "20.000mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Code128Settings settings;
        settings.setRenderMode(c.renderMode);
        settings.setModuleWidth(c.module);
        settings.setHeight(c.height);
        const std::string html = toUtf8(code128Html(settings, c.input));
        const BarcodePicture picture = onlyPicture(html);
        ASSERT_EQ(picture.error, "") << html;
        EXPECT_EQ(picture.modules, c.modules);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.heightText);
        EXPECT_TRUE(picture.whiteGround);
        EXPECT_EQ(picture.leadingQuiet, 10);
        EXPECT_EQ(picture.trailingQuiet, 10);
        // The rectangles read back as the barcode of the input.
        const auto reading = readCode128(picture.widths);
        ASSERT_EQ(reading.error, "") << picture.widths;
        EXPECT_EQ(reading.text, c.input);
        EXPECT_TRUE(picture.hasCaption);
        EXPECT_EQ(picture.caption, c.input);
    }
}

// The picture keeps its full 132 modules although no bar is drawn. The empty widths are compared
// directly, since the reader would reject them.
TEST(Code128Html, OtherRenderModesDrawOnlyTheLightGround) {
    for (const int mode : {2, -1}) {
        SCOPED_TRACE(mode);
        Code128Settings settings;
        settings.setRenderMode(mode);
        settings.setHumanReadable(0);
        const BarcodePicture picture = onlyPicture(toUtf8(code128Html(settings, "Tav-0042")));
        ASSERT_EQ(picture.error, "");
        EXPECT_TRUE(picture.whiteGround);
        EXPECT_EQ(picture.widths, "");
        EXPECT_EQ(picture.modules, 20 + 9 * 11 + 13);
        EXPECT_FALSE(picture.hasCaption);
    }
}

// Quotes stay as they are while <, > and & are escaped, and a character the barcode drops is
// missing from the caption too.
TEST(Code128Html, CaptionHoldsTheEncodedCharactersEscaped) {
    const struct {
        const char* input;
        const char* caption;
    } cases[] = {
        {"<&>", "&lt;&amp;&gt;"},
        {"x-\xC4\x85"
         "1",
         "x-1"},
        {"\"a\" <b>", "\"a\" &lt;b&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const BarcodePicture picture =
            onlyPicture(toUtf8(code128Html(Code128Settings(), wxString::FromUTF8(c.input))));
        ASSERT_EQ(picture.error, "");
        EXPECT_EQ(picture.caption, c.caption);
    }
}

// Covers empty input, letters that no set holds, and letters that only the forced set C refuses.
TEST(Code128Html, NothingToEncodeGivesNoPicture) {
    Code128Settings settings;
    EXPECT_EQ(code128Html(settings, ""), "");
    EXPECT_EQ(code128Html(settings, wxString::FromUTF8("\xC4\x85\xC5\x82")), "");
    settings.setCodeSet(Code128Settings::csC);
    EXPECT_EQ(code128Html(settings, "abc"), "");
}

} // namespace
