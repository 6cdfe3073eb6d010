// Finding the framework's pictures: the file of the name, or a PNG of the same base name.

#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/iimages.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tavelon::kestrel;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty images folder of its own, so the lookup can be tried without the
// shipped pictures.
class ImagesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash matters: the tests append relative names to folder_ as plain text,
        // and imageFileIn() gets it in the same form as imagesFolder().
        folder_ = (base_ / "images").string() + "/";
        fs::create_directories(base_ / "images" / "kestrel");
    }

    // Parent folders are made first because ofstream creates none. The one-byte content is enough,
    // as these tests compare paths and not pictures.
    void write(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    // Must stay declared before base_, which is initialised from its path; members are initialised
    // in declaration order.
    tavelon::test::TemporaryFolder temporary_{"kestrel-images"};
    fs::path base_ = temporary_.path();
    std::string folder_;
};

TEST_F(ImagesFolder, TheNamedFileComesFirstThenThePngOfItsBaseName) {
    write(folder_ + "kestrel/bmp_only_16.bmp");
    write(folder_ + "kestrel/png_only_16.png");
    write(folder_ + "kestrel/both_16.bmp");
    write(folder_ + "kestrel/both_16.png");
    write(folder_ + "history_16.png");
    // A directory bearing a picture's name must not count as a file. No PNG of that base name
    // exists either, so the result is empty.
    fs::create_directories(folder_ + "kestrel/folder_16.bmp");
    // This file really exists, so the empty results for the "../" names come from refusing the
    // path and not from a missing file.
    write(base_ / "outside.bmp");

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"kestrel/bmp_only_16.bmp", folder_ + "kestrel/bmp_only_16.bmp"},
        {"kestrel/png_only_16.bmp", folder_ + "kestrel/png_only_16.png"},
        {"kestrel/both_16.bmp", folder_ + "kestrel/both_16.bmp"},
        {"history_16.ico", folder_ + "history_16.png"},
        {"kestrel/missing_16.bmp", ""},
        {"kestrel/folder_16.bmp", ""},
        {"", ""},
        // Never outside the images folder.
        {"../outside.bmp", ""},
        {"kestrel/../../outside.bmp", ""},
        {"/etc/hostname", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageFileIn(folder_, c.name), c.expected);
    }
}

// The pictures the framework's controls ask for are shipped where they are looked for.
TEST(ShippedImages, EveryPictureOfTheControlsIsFound) {
    const char* const names[] = {
        "kestrel/add_16.bmp",
        "kestrel/add_32.bmp",
        "kestrel/del_16.bmp",
        "kestrel/del_32.bmp",
        "kestrel/edit_16.bmp",
        "kestrel/edit_32.bmp",
        "kestrel/filter_16.bmp",
        "kestrel/filter_32.bmp",
        "kestrel/export_16.bmp",
        "kestrel/export_32.bmp",
        "kestrel/history_16.bmp",
        "kestrel/history_32.bmp",
        "kestrel/print_16.bmp",
        "kestrel/print_32.bmp",
        "kestrel/refresh_16.bmp",
        "kestrel/trash_16.bmp",
        "kestrel/ok_16.bmp",
        "kestrel/ok_32.bmp",
        "kestrel/cancel_16.bmp",
        "kestrel/cancel_32.bmp",
        "kestrel/up_15.bmp",
        "kestrel/down_15.bmp",
        "kestrel/left_15.bmp",
        "kestrel/right_15.bmp",
        "kestrel/led_green_off_15.bmp",
        "kestrel/led_green_on_15.bmp",
        "kestrel/led_red_off_15.bmp",
        "kestrel/led_red_on_15.bmp",
        "kestrel/led_yellow_off_15.bmp",
        "kestrel/led_yellow_on_15.bmp",
        "kestrel/grid_sort_d_12.bmp",
        "kestrel/grid_sort_u_12.bmp",
        "kestrel/grid_filter_12.bmp",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string file = imageFile(name);
        // Stops at the first missing picture, since the checks below need a file to open.
        ASSERT_FALSE(file.empty());
        // rfind() with position 0 tries the very start alone, which makes it a "begins with" test.
        EXPECT_EQ(file.rfind(imagesFolder(), 0), 0u) << file;
        // A PNG file, by its signature.
        std::ifstream in(file, std::ios::binary);
        // Zero-filled, so a file shorter than eight bytes leaves zeros behind and fails the
        // comparison.
        char signature[8] = {};
        in.read(signature, sizeof signature);
        EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
}

} // namespace
