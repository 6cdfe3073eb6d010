#pragma once

// The Code 128 barcodes of a page read back: every barcode table's cell widths turned into
// modules and read by the tests' own reader.

#include <string>
#include <vector>

namespace tavelon::test {

// The text of each barcode table in the page, in order, drawn with modules of that width in
// millimetres; a table that does not read gives "<error: …>".
std::vector<std::string> barcodesInPage(const std::string& html, double module);

} // namespace tavelon::test
