#pragma once

// The Code 128 barcodes of a page read back: every barcode picture's rectangles turned into bar
// and space widths and read by the tests' own reader.

#include <string>
#include <vector>

namespace tavelon::test {

// One barcode picture as written in the page.
struct BarcodePicture {
    // Empty when the picture has the expected form; else what is wrong.
    std::string error;
    // The size attributes as written, "39.600mm" and the like.
    std::string width;
    std::string height;
    // The width of the view box, in modules.
    int modules = 0;
    // Whether the picture starts with a white rectangle under the whole symbol.
    bool whiteGround = false;
    // Light modules before the first bar and after the last.
    int leadingQuiet = 0;
    int trailingQuiet = 0;
    // Bar and space widths from the first bar to the last, one digit each.
    std::string widths;
    // The escaped caption text; hasCaption when there is a caption at all.
    bool hasCaption = false;
    std::string caption;
};

// Every barcode in the page, in order.
std::vector<BarcodePicture> barcodePictures(const std::string& html);

// The text of each barcode in the page, in order; one that does not read gives "<error: …>".
// When module is not zero, a picture whose width is not its modules times module (to 0.001 mm)
// gives an error too.
std::vector<std::string> barcodesInPage(const std::string& html, double module);

} // namespace tavelon::test
