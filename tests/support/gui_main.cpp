#include "tavelon/test/failing_log.h"
#include "tavelon/test/toolkit_asserts.h"
#include "tavelon/test/toolkit_criticals.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <clocale>

// A plain application object, so the tests can make windows and run modal loops.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    tavelon::test::failTestsOnToolkitAsserts();
    tavelon::test::failTestsOnToolkitCriticals();
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new TestApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 2;
    }
    // GTK may have reset the numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    // On the heap: a test that starts the library, as a host does, replaces the target and
    // deletes it.
    wxLog* const toolkits = wxLog::SetActiveTarget(new tavelon::test::FailingLog);
    int result = RUN_ALL_TESTS();
    delete wxLog::SetActiveTarget(toolkits);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return tavelon::test::toolkitAssertedOutsideTests() ||
                   tavelon::test::toolkitCriticalOutsideTests() ||
                   tavelon::test::FailingLog::loggedOutsideTests()
               ? 1
               : result;
}
