// The program tavelon: the toolkit started, the framework's message boxes installed, and the
// start-up sequence run with the command line.

#include "main/accounting/calcs_dialog_hook.h"
#include "main/register/Tavelon.h"
#include "main/register/tavelon_app.h"
#include "platform/wx/toolkit_assertions.h"

#include <wx/init.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    // Before any text is converted: wxWidgets reads UTF-8 through the C library's locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    // A toolkit assertion goes to the debug log, never into the toolkit's English box.
    tavelon::platform::logToolkitAssertions();
    wxApp::SetInstance(new tavelon::assets::TavelonApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "tavelon: cannot start the windowing toolkit (is there a display?)\n");
        return 1;
    }
    int code = 1;
    {
        tavelon::assets::StartupOptions options;
        options.arguments.assign(argv, argv + argc);
        options.accountingDialog = tavelon::accounting::calcsDialogFactory();
        code = tavelon::assets::runProgram(options);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
