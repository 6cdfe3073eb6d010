// The fatal error box, seen from outside: a child process shows it, OK is pressed, and the
// program ends with exit code 1.

#include "Kestrel/KestrelBase/idebug.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

using tavelon::test::readFile;

namespace {

// The exit code, or -1 when the child did not exit normally within the time (it is killed then).
int runChild(const std::vector<std::string>& args, std::chrono::seconds timeout) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int rc = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
        return -1;
    }
    return tavelon::test::endOf(pid, static_cast<int>(timeout.count()));
}

TEST(FatalErrorBox, ShowsTheWholeTextWithOkAndEndsTheProgramWithCodeOne) {
    const tavelon::test::TemporaryFolder folder("kestrel-fatal");
    const fs::path record = folder / "record";

    const std::string text = "Naruszony warunek: [FForm!=NULL], DbEditorFormUnit.cpp(212)";
    EXPECT_EQ(runChild({tavelon::test::builtFile("kestrel_sqlgui_fatal_child").string(),
                        record.string(), text},
                       std::chrono::seconds(60)),
              1);
    EXPECT_EQ(readFile(record),
              "WYSTĄPIŁ NIESPODZIEWANY BŁAD KRYTYCZNY\n\n" + text +
                  "\n\nZ tym problemem aplikacja nie potrafi sobie poradzić\ni zostanie zamknięta "
                  "w celu uniknięcia utraty danych.\nJesli sytuacja sie powtórzy koniecznie "
                  "powiadom dystrybutora.\n\nPRZEPRASZAMY ZA UTRUDNIENIA W PRACY\x1e&OK\x1e");
}

} // namespace
