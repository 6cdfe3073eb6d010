// The table editor's list printout where the scripting engine is not beside the program: the
// generator fails, says why, and no report window is shown.
#include "tavelon/test/log_capture.h"
#include "tests/ui/grids/editor_window_fixture.h"
#include "ui/grids/db_editor.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/widgets/tool_bar.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;
using tavelon::test::clickTool;
using tavelon::test::EditorWindowTest;
using tavelon::test::LogCapture;
using tavelon::test::WhenShown;

namespace {

using EditorPrintWithoutEngine = EditorWindowTest;

TEST_F(EditorPrintWithoutEngine, AFailingGeneratorLeavesNoWindow) {
    make("Slownik");
    open();
    LogCapture log;
    WhenShown<ReportDialog> watcher({});
    clickTool(editor_->toolBar(), idPrintTool);
    EXPECT_FALSE(watcher.leftOpen) << "a report window was shown";
    EXPECT_EQ(watcher.stepsRun(), 0u);
    bool error = false;
    for (const auto& [level, message] : log.records())
        error = error || level == wxLOG_Error;
    EXPECT_TRUE(error) << "the generator says why it made no page";
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<ReportDialog*>(window), nullptr) << "the report window is deleted";
}

} // namespace
