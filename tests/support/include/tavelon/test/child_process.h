#pragma once

// Another program of a test, started with its arguments in the test's environment, and its
// exit code once it ends.

#include "tavelon/test/eventually.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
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

// Starts a program found on the PATH, with the variables given added to the test's environment
// (NAME=value, in place of one of that name); its process, or 0 when it could not start.
inline pid_t startOnPath(std::vector<std::string> arguments,
                         const std::vector<std::string>& added = {}) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        bool replaced = false;
        for (const std::string& add : added)
            replaced = replaced || std::strncmp(*variable, add.c_str(), add.find('=') + 1) == 0;
        if (!replaced)
            variables.emplace_back(*variable);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return 0;
    return pid;
}

// Waits for a child to end and answers its exit code; -1 when it was killed, is no child, or
// had not ended after the time given (it is killed then: a stuck screen grabber or reader
// fails its window, it does not stop the walk). It waits for that child alone, not for the
// toolkit's signal of a child's end, which another thread may take.
inline int endOf(pid_t pid, int seconds = 60) {
    if (pid <= 0)
        return -1;
    int status = 0;
    bool lost = false;
    const bool ended = eventually(
        [&] {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            lost = done < 0 && errno != EINTR;
            return done == pid || lost;
        },
        std::chrono::seconds(seconds));
    if (lost)
        return -1;
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program found on the PATH to its end (see startOnPath); its exit code, -1 when it
// could not run or was killed.
inline int runToEnd(std::vector<std::string> arguments,
                    const std::vector<std::string>& added = {}) {
    return endOf(startOnPath(std::move(arguments), added));
}

// What a program found on the PATH wrote on its standard output and error, and its exit code
// (-1 when it could not run or was killed). For tools whose answer is their text.
struct ProgramOutput {
    int status = -1;
    std::string text;
};
inline ProgramOutput outputOf(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    ProgramOutput result;
    if (::pipe(ends) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    ::posix_spawn_file_actions_addclose(&actions, ends[0]);
    pid_t pid = 0;
    const bool started =
        ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    char buffer[8192];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (started)
        result.status = endOf(pid, 600);
    return result;
}

} // namespace tavelon::test
