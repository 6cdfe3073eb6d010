#pragma once

// The test host over the built library (library_host.cpp) run once to its end, in an
// environment given whole: what it reported on standard output ("key: value" lines) and what
// the library showed, which the host writes to standard error.

#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

struct HostRun {
    int status = -1;
    std::map<std::string, std::string> values; // "key: value" lines of its output
    std::string errors;                        // what the library showed (its prompter)
    std::chrono::steady_clock::duration took{};
};

// arguments: the host's own, after its path; the output goes to files in folder.
inline HostRun runLibraryHost(std::vector<std::string> arguments,
                              std::vector<std::string> environment,
                              const std::filesystem::path& folder) {
    arguments.insert(arguments.begin(), builtFile("tavelon_ui_test_host").string());
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::filesystem::path output = folder / "out.txt";
    const std::filesystem::path errors = folder / "err.txt";

    HostRun run;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    run.took = std::chrono::steady_clock::now() - started;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(readFile(output));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            run.values[line.substr(0, colon)] = line.substr(colon + 2);
    }
    run.errors = readFile(errors);
    return run;
}

} // namespace tavelon::test
