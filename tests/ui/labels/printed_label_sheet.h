#pragma once

// A printed label sheet read back as a scanner and a ruler see it: each PDF page rendered by
// pdftoppm, the label frames found in the picture and measured, and each label's picture read
// by zbarimg on its own.

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::test {

// One label frame on a rendered page, in millimetres from the paper's top left corner (outer
// edges of the frame), with what zbarimg read inside it ("" when nothing).
struct PrintedLabel {
    int page = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    std::string code;
};

struct PrintedSheet {
    std::string error;
    int pages = 0;
    // Page by page, row by row, left to right.
    std::vector<PrintedLabel> labels;
};

// Renders the PDF at the resolution given and finds the frames of labels about the size given
// (frames narrower or lower than nine tenths of it are not taken for labels), reading each.
// Work files go into the folder.
PrintedSheet readPrintedSheet(const std::filesystem::path& pdf, int dpi, double labelWidthMm,
                              double labelHeightMm, const std::filesystem::path& folder);

} // namespace tavelon::test
