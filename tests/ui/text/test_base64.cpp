// Base64 as the library's attachments and stored pictures carry it.
#include "ui/text/base64.h"

#include "every_byte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tavelon::ui;

namespace {

TEST(Base64, StandardAlphabetPaddingAndLineBreaks) {
    const std::string text = "Zażółć";
    auto encoded = base64Encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(encoded, "WmHFvMOzxYLEhw==");
    auto decoded = base64Decode(encoded);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);

    std::string bytes = tavelon::test::everyByte();
    encoded = base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(encoded.substr(72, 2), "\r\n");
    decoded = base64Decode(encoded);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);

    // 54 bytes make exactly 72 characters: the line break follows them too.
    std::string line(54, 'x');
    encoded = base64Encode(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    EXPECT_EQ(encoded.size(), 74u);
    EXPECT_EQ(encoded.substr(72), "\r\n");
}

} // namespace
