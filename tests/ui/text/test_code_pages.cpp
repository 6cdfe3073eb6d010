// The 8-bit code pages of files and devices.
#include "ui/text/code_pages.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;

namespace {

TEST(CodePages, LocalIsUtf8AndInvalidBytesBecomeQuestionMarks) {
    EXPECT_EQ(local_to_utf8("Łódź"), "Łódź");
    EXPECT_EQ(utf8_to_local("a\xff"
                            "b"),
              "a?b");
    EXPECT_EQ(utf8_to_local("\xc5"), "?");
    EXPECT_EQ(utf8_to_local("\xe2\x82"), "??");
}

TEST(CodePages, EightBitCodePageOfFilesAndDevices) {
    // Windows-1250: ą is 0xB9, Ś is 0x8C, ł is 0xB3.
    EXPECT_EQ(utf8ToCodePage("ąŚł", "CP1250"), "\xb9\x8c\xb3");
    EXPECT_EQ(codePageToUtf8("\xb9\x8c\xb3", "CP1250"), "ąŚł");
    // One "?" per character the code page cannot hold, whatever its length in UTF-8.
    EXPECT_EQ(utf8ToCodePage("a中b€", "CP1250"), "a?b\x80");
    EXPECT_EQ(utf8ToCodePage("x\xff"
                             "y",
                             "CP1250"),
              "x?y");
}

} // namespace
