// The program tavelon: the toolkit started, the framework's message boxes installed, and the
// start-up sequence run with the command line.

#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "main/accounting/calcs_dialog_hook.h"
#include "main/register/Tavelon.h"
#include "main/register/tavelon_app.h"
#include "platform/prompter.h"
#include "platform/wx/prompter_log.h"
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
        // What the toolkit's log holds for the user is shown in the program's own box when it
        // happens, never in the toolkit's English log window at the end; the dialog library's
        // lines and refusals go into the program's debug log too.
        tavelon::platform::PrompterLog shown("Tavelon");
        wxLog* const toolkitDefault = wxLog::SetActiveTarget(&shown);
        {
            tavelon::kestrel::DebugLogTarget toolkitLog;
            tavelon::kestrel::TASMessageBoxPrompter prompter;
            tavelon::platform::ScopedPrompter installed(prompter);
            tavelon::assets::StartupOptions options;
            options.arguments.assign(argv, argv + argc);
            options.accountingDialog = tavelon::accounting::calcsDialogFactory();
            code = tavelon::assets::runTavelon(options);
            wxLog::FlushActive();
        }
        wxLog::SetActiveTarget(toolkitDefault);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
