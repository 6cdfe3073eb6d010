#pragma once

// The program's start and end: one instance per command line, the dialog library bound, the
// database opened, the main module built, the login, the event loop until the main window
// closes, and everything torn down again in a fixed order. main calls it once the toolkit runs;
// a test calls it in its own process.

#include "main/register/accounting_dialog_hook.h"
#include "platform/paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::assets {

struct StartupOptions {
    // The complete argument vector, the program's own name included.
    std::vector<std::string> arguments;
    // Where libtavelon_ui.so is loaded from.
    std::filesystem::path libraryFolder = platform::programFolder();
    // Makes the accounting dialog once the main window is open; without it there is none.
    AccountingDialogFactory accountingDialog;
    // Where the main window's place and size are kept between starts; empty: the file in the
    // user's configuration folder.
    std::filesystem::path windowStateFile;
};

// Runs the program; answers its exit code: 0 after a normal end or a refused login, 1 when a
// second instance or a missing dialog library stops the start. Messages go through the
// prompter in use. The debug log is opened only once the instance lock is held; a refused start
// writes none.
int runTavelon(const StartupOptions& options);

// Runs the program as its main does: the library's message boxes as the prompter, the toolkit's
// log shown in them when something goes wrong and written to the debug log, and the keyboard
// given back to the window under each modal window that closes.
int runProgram(const StartupOptions& options);

} // namespace tavelon::assets
