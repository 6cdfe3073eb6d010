#pragma once

// A saved .xlsx workbook read back: whether one of its worksheets holds all that was written.

#include <cstdint>
#include <filesystem>

namespace tavelon::ui {

struct WorkbookSheetCheck {
    // The workbook's container and the sheet in it could be read; error (errno) says why not.
    bool readable = false;
    int error = 0;
    // The sheet's text ends as a worksheet ends.
    bool whole = false;
    // The rows the sheet holds.
    std::uint64_t rows = 0;
};

// Reads xl/worksheets/sheet<number>.xml of the workbook at path, counting its row elements.
WorkbookSheetCheck checkWorkbookSheet(const std::filesystem::path& path, int number);

} // namespace tavelon::ui
