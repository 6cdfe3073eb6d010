// A report page put together from pieces: whatever goes into its temporary file comes back in
// order, and nothing of that file is left in the private folder.

#include "main/accounting/report_page.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "tavelon/test/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using tavelon::accounting::ReportPage;
using tavelon::accounting::ReportPageFile;

namespace {

std::size_t filesIn(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

std::string readBack(const std::filesystem::path& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// A section as the report builds it: caption, the rows spooled, the total before or after
// them; then a head put in front and a summary after.
TEST(ReportPage, PiecesComeBackInOrderAcrossChunksAndLeaveNoFileBehind) {
    const std::filesystem::path folder = tavelon::platform::runtimeFolder();
    const std::size_t before = filesIn(folder);
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 20}) {
        for (const bool totalAfter : {false, true}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + (totalAfter ? ", total after" : ""));
            std::string expected = "<caption>";
            std::string rowsText;
            ReportPage rows = ReportPage::spooled(chunk);
            for (int i = 0; i < 3000; ++i) {
                const std::string row = "<tr><td>" + std::to_string(i) + "</td></tr>";
                rows.append(row);
                rowsText += row;
            }
            ReportPage page("<caption>");
            if (totalAfter) {
                page.append(std::move(rows));
                page.append("<total>");
                expected += rowsText + "<total>";
            } else {
                page.append("<total>");
                page.append(std::move(rows));
                expected += "<total>" + rowsText;
            }
            page.prepend("<head>");
            page.append("<summary>");
            expected = "<head>" + expected + "<summary>";

            EXPECT_EQ(page.size(), expected.size());
            EXPECT_EQ(page.str(), expected);
            {
                const ReportPageFile file(page);
                // In a scratch folder of its own there, which a start after a kill takes away.
                EXPECT_EQ(file.path().parent_path().parent_path(), folder);
                EXPECT_TRUE(tavelon::platform::isPartFileName(
                    file.path().parent_path().filename().string()));
                EXPECT_EQ(std::filesystem::status(file.path()).permissions(),
                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
                EXPECT_EQ(readBack(file.path()), expected);
            }
            // The spool has no name and the page's file went with its owner.
            EXPECT_EQ(filesIn(folder), before);
        }
    }
}

// A page left by a program killed while its report was shown goes with the sweep of the next
// start; the page of a copy still running stays.
TEST(ReportPage, APageLeftByAKilledProgramGoesWithTheNextStartsSweep) {
    const std::filesystem::path folder = tavelon::platform::runtimeFolder();
    const std::size_t before = filesIn(folder);
    ASSERT_TRUE(tavelon::test::killedMidway([](const std::function<void()>& midway) {
        const ReportPageFile shown(ReportPage("<p>cały raport</p>"));
        midway();
    }));
    EXPECT_EQ(filesIn(folder), before + 1);
    EXPECT_EQ(tavelon::platform::removeLeftTemporaries(folder), 1u);
    EXPECT_EQ(filesIn(folder), before);
    const ReportPageFile running(ReportPage("<p>drugi raport</p>"));
    EXPECT_EQ(tavelon::platform::removeLeftTemporaries(folder), 0u);
    EXPECT_EQ(filesIn(folder), before + 1);
    EXPECT_EQ(readBack(running.path()), "<p>drugi raport</p>");
}

} // namespace
