// A host program without the toolkit, as the dialog library's start-up branch expects one:
// loads the built library by its absolute path, binds its functions by name in the program's
// order and runs start and stop. It reports what it sees, one "key: value" line each, on
// standard output; the library's messages arrive on standard error.
//
// library_host [--boxes <answerer> <answers>] [--windows] <library> <cycles> [<backend pid to
//              leave out of the count>]
//
// --boxes loads the test library that answers the toolkit's boxes (see box_answerer.cpp) with
// the given answers; --windows calls the exports that show windows before the first start,
// after every start and after every stop.
//
// The toolkit's application object is read through the loaded library's own dependencies: the
// host itself knows nothing of the toolkit.

#include "main/register/dialog_library.h"
#include "platform/dynamic_library.h"
#include "platform/odbc/connection.h"
#include "tavelon/test/eventually.h"

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using tavelon::assets::DialogLibraryFunctions;

void report(const std::string& key, const std::string& value) {
    std::printf("%s: %s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

// The toolkit's application object, as the library's toolkit holds it.
bool toolkitRunning(const tavelon::platform::DynamicLibrary& library) {
    auto** instance =
        static_cast<void**>(library.findSymbol("_ZN16wxAppConsoleBase14ms_appInstanceE"));
    return instance && *instance;
}

// Connections to this database other than this host's own and the one left out.
long otherConnections(const std::string& leftOut) {
    tavelon::odbc::Connection connection(tavelon::odbc::Environment::create());
    connection.connect("TAVELON");
    const auto result = connection.query(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
        "backend_type = 'client backend' AND pid <> pg_backend_pid() AND pid <> " +
        leftOut);
    return static_cast<long>(result.at(0, 0).integer());
}

// A closed connection's server process ends a moment later.
long connectionsSettled(const std::string& leftOut, long expected) {
    long count = 0;
    tavelon::test::eventually([&] {
        count = otherConnections(leftOut);
        return count == expected;
    });
    return count;
}

// Every export that shows a window, as a host calls them; reports what each answered. With a
// started library the progress dialog runs (the others have no dialog yet).
void tryWindows(const DialogLibraryFunctions& f, int (*gus)(double*, char*),
                const std::string& when) {
    f.create_progress_dialog("Amortyzacja", "Naliczanie", 10);
    f.set_progress_dialog_size(400, 150);
    report("progress " + when, std::to_string(f.update_progress_dialog(5, "Pozycja 5")));
    f.delete_progress_dialog();
    f.check_updates();
    f.show_about_dialog();
    report("add item " + when, std::to_string(f.show_add_item_dialog()));
    report("edit item " + when, std::to_string(f.show_edit_item_dialog()));
    f.set_user_manager_parent();
    char user[1024] = "kto", password[1024] = "tajne";
    report("login " + when, std::to_string(f.login_dialog(user, password)) + " '" + user + "'");
    f.user_manager_dialog();
    f.access_manager_dialog();
    f.communication_dialog("", "", "", 0, "", nullptr, nullptr);
    report("settings " + when, std::to_string(f.settings_dialog(nullptr)));
    f.export_import_dialog("", "");
    f.report_dialog_html("", 0);
    f.report_dialog_html_file("", 0);
    f.print_documents("", 0);
    f.document_dialog("", "");
    f.report_dialog_sql("", "", "", nullptr, nullptr, "", "", 0);
    f.label_dialog("", 0);
    f.inventory_report_dialog("", "", "", 0);
    f.differences_report_dialog("", "", 0);
    f.delete_user_manager();
    double rate = 4.5;
    char symbol[4] = "491";
    const int chosen = gus(&rate, symbol);
    std::ostringstream gusAnswer;
    gusAnswer << chosen << " " << rate << " " << symbol;
    report("gus " + when, gusAnswer.str());
    report("windows " + when, "survived");
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    int first = 1;
    const char* answerer = nullptr;
    const char* answers = "";
    bool windows = false;
    bool usable = true;
    for (; first < argc && std::string(argv[first]).rfind("--", 0) == 0; ++first) {
        const std::string option = argv[first];
        if (option == "--boxes" && first + 2 < argc) {
            answerer = argv[++first];
            answers = argv[++first];
        } else if (option == "--windows") {
            windows = true;
        } else {
            usable = false;
        }
    }
    if (!usable || argc - first < 2) {
        std::fprintf(stderr, "usage: library_host [--boxes <answerer> <answers>] [--windows] "
                             "<library> <cycles> [<pid>]\n");
        return 2;
    }
    const std::string leftOut = argc - first > 2 ? argv[first + 2] : "";
    try {
        // Loaded first, so it is unloaded after the dialog library.
        tavelon::platform::DynamicLibrary boxes;
        if (answerer) {
            boxes.load(answerer);
            boxes.function<void (*)(const char*)>("tavelon_test_answer_boxes")(answers);
        }
        tavelon::platform::DynamicLibrary library(argv[first]);
        // Both stay mapped, with the toolkit they brought, until the process ends: the leak
        // check of the sanitizer build runs after their unloading and could not name their
        // frames otherwise.
        const char* const pinned[] = {answerer, argv[first]};
        for (const char* path : pinned)
            if (path)
                ::dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Bound in the program's own order, from the program's own table.
        DialogLibraryFunctions functions;
        int boundCount = 0;
        const bool complete = forEachDialogFunction(functions, [&](const char* name, auto& entry) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
                library.findSymbol(name));
            if (!entry) {
                report("missing", name);
                return false;
            }
            ++boundCount;
            return true;
        });
        if (!complete)
            return 3;
        report("bound", std::to_string(boundCount));
        const bool further =
            library.findSymbol("gus_dialog") && library.findSymbol("deprec_args_test");
        report("resolved", std::to_string(boundCount + (further ? 2 : 0)));

        auto gus = library.function<int (*)(double*, char*)>("gus_dialog");
        if (windows)
            tryWindows(functions, gus, "before start");
        for (int cycle = 1; cycle <= std::atoi(argv[first + 1]); ++cycle) {
            const std::string n = std::to_string(cycle);
            report("toolkit before " + n, toolkitRunning(library) ? "yes" : "no");
            const int ready = functions.init_wx();
            report("init_wx " + n, std::to_string(ready));
            report("toolkit " + n, toolkitRunning(library) ? "yes" : "no");
            report("numeric " + n, std::setlocale(LC_NUMERIC, nullptr));
            if (ready && !leftOut.empty())
                report("connections " + n, std::to_string(connectionsSettled(leftOut, 1)));
            if (ready) {
                functions.check_updates();
                report("check_updates " + n, "returned");
            }
            if (windows)
                tryWindows(functions, gus, "start " + n);
            functions.close_wx();
            report("toolkit after close " + n, toolkitRunning(library) ? "yes" : "no");
            if (windows)
                tryWindows(functions, gus, "stop " + n);
            if (!leftOut.empty())
                report("connections after close " + n,
                       std::to_string(connectionsSettled(leftOut, 0)));
        }
    } catch (const std::exception& e) {
        report("failed", e.what());
        return 4;
    }
    return 0;
}
