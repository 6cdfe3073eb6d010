#pragma once

// Another program of a test, started with its arguments in the test's environment, and its
// exit code once it ends.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tavelon::test {

// The program's process; 0 (the test failed) when it could not be started.
inline pid_t startProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0)
        << arguments.at(0);
    return pid;
}

// The exit code of a program that ended; -1 for one that was killed.
inline int exitCode(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tavelon::test
