// The chooser helper against a chooser that opens a window of its own: the question whether to
// replace a file that exists. The helper must fail the test at once with the question's text and
// close both, never leave the test waiting on a window no step answers.

#include "tavelon/test/file_chooser.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/timer.h>

#include <fstream>
#include <string>

namespace {

TEST(FileChooserHelper, AWindowTheChooserOpensFailsTheTestWithItsText) {
    tavelon::test::TemporaryFolder folder("tavelon-chooser");
    const std::filesystem::path existing = folder / "raport.html";
    std::ofstream(existing) << "kept";
    wxFileDialog dialog(nullptr, "Zapisz", folder.path().string(), "", "*.html",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    testing::TestPartResultArray results;
    bool answered = false;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        tavelon::test::saveWithChooser(dialog, existing);
        answered = true;
    });
    answer.StartOnce(1);
    const int ended = dialog.ShowModal();
    EXPECT_TRUE(answered);
    EXPECT_EQ(ended, wxID_CANCEL);
    ASSERT_EQ(results.size(), 1);
    const std::string said = results.GetTestPartResult(0).message();
    EXPECT_NE(said.find("showed its own window"), std::string::npos) << said;
    EXPECT_NE(said.find("raport.html"), std::string::npos) << said;
    // The file is as it was: nothing answered the question for the user.
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

} // namespace
