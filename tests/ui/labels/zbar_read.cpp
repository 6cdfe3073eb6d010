#include "tests/ui/labels/zbar_read.h"

#include "platform/process.h"
#include "tavelon/test/file_text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace tavelon::test {

std::string zbarRead(const std::filesystem::path& image, const std::filesystem::path& output) {
    const auto program = platform::findProgram("zbarimg", {});
    if (!program)
        return "<zbarimg is not installed: scripts/setup installs zbar-tools>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {
        "zbarimg", "--raw", "--quiet", "--nodbus", "-Sdisable", "-Scode128.enable", image.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return "<zbarimg did not start>";
    int status = 0;
    waitpid(pid, &status, 0);
    std::string read = readFile(output);
    if (!read.empty() && read.back() == '\n')
        read.pop_back();
    return read;
}

} // namespace tavelon::test
