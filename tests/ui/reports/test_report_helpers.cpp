// The report helpers: the installation's report header and the signature under printed
// reports.
#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/reports/report_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tavelon::ui;
using tavelon::test::LogCapture;
using tavelon::test::TemporaryFolder;

TEST(ReportHeader, ReadsTheShippedFileByteForByte) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The empty file must count as a successful read, not a missing header. The second case mixes
    // \r\n with a bare \n and has multi-byte UTF-8 letters, so newline translation or decoding in
    // another charset would fail the comparison.
    const Case cases[] = {
        {"empty", ""},
        {"lines and Polish letters", "<b>Zakład Gospodarki Mieszkaniowej</b>\r\nul. Łąkowa 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder program("tavelon-header");
        std::filesystem::create_directories(program / "resources");
        // Binary mode keeps the line endings as given on Windows too. The temporary stream closes
        // at the end of this statement, so the file is complete before it is read.
        std::ofstream(program / "resources" / "ReportHeader.txt", std::ios::binary) << c.content;
        // Starts non-empty so that the empty case proves the old text is replaced.
        wxString text = "stare";
        EXPECT_TRUE(readReportHeaderIn(wxString::FromUTF8(program.path().string()), text));
        EXPECT_EQ(text.utf8_string(), c.content);
    }
}

TEST(ReportHeader, AMissingFileIsAnError) {
    TemporaryFolder program("tavelon-header");
    wxString text;
    LogCapture log;
    EXPECT_FALSE(readReportHeaderIn(wxString::FromUTF8(program.path().string()), text));
    EXPECT_TRUE(log.contains(wxLOG_Error, "ReportHeader.txt"));
    EXPECT_TRUE(text.empty());
}

TEST(ReportHeader, TheProgramFolderHoldsTheShippedHeader) {
    // The build copies resources/ beside the programs, the test programs included.
    wxString text;
    // Only success is checked, so the header's wording can change without breaking this test.
    EXPECT_TRUE(readReportHeader(text));
}

TEST(ReportSignature, NamesTheProgramAndItsVersion) {
    // The version is spelled out, so this line must change with each version bump.
    EXPECT_EQ(reportSignature(), "Tavelon v1.9.30");
}
