#include "tests/ui/labels/zbar_read.h"

#include "platform/process.h"
#include "tavelon/test/file_text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>

extern char** environ;

namespace tavelon::test {

namespace {

// Runs zbarimg, Code 128 only, with the options given and the images, its output into the
// file; "" when it ran, else why not.
std::string runZbarimg(std::vector<std::string> arguments,
                       const std::vector<std::filesystem::path>& images,
                       const std::filesystem::path& output) {
    const auto program = platform::findProgram("zbarimg", {});
    if (!program)
        return "<zbarimg is not installed: scripts/setup installs zbar-tools>";
    arguments.insert(arguments.begin(),
                     {"zbarimg", "--quiet", "--nodbus", "-Sdisable", "-Scode128.enable"});
    for (const std::filesystem::path& image : images)
        arguments.push_back(image.string());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
    return {};
}

} // namespace

std::string zbarRead(const std::filesystem::path& image, const std::filesystem::path& output) {
    const std::string failed = runZbarimg({"--raw"}, {image}, output);
    if (!failed.empty())
        return failed;
    std::string read = readFile(output);
    if (!read.empty() && read.back() == '\n')
        read.pop_back();
    return read;
}

std::vector<std::string> zbarReadEach(const std::vector<std::filesystem::path>& images,
                                      const std::filesystem::path& output) {
    if (images.empty())
        return {};
    const std::string failed = runZbarimg({"--xml"}, images, output);
    if (!failed.empty())
        return std::vector<std::string>(images.size(), failed);
    // Each image is a source named as it was given, holding its symbols' data; an image that
    // could not be opened has none and stays unread.
    const std::string xml = readFile(output);
    static const std::regex item("<source href='([^']*)'>|<data><!\\[CDATA\\[([\\s\\S]*?)\\]\\]>"
                                 "</data>|<data[^>]*>");
    std::map<std::string, std::string> read;
    std::string* current = nullptr;
    for (std::sregex_iterator i(xml.begin(), xml.end(), item), end; i != end; ++i) {
        if ((*i)[1].matched) {
            current = &read[(*i)[1].str()];
            continue;
        }
        if (!current)
            continue;
        if (!current->empty())
            current->push_back('\n');
        // Data that is not plain text (zbarimg writes it otherwise) is no code a label holds.
        current->append((*i)[2].matched ? (*i)[2].str() : "<data zbarimg did not write as text>");
    }
    std::vector<std::string> codes;
    for (const std::filesystem::path& image : images) {
        const auto found = read.find(image.string());
        codes.push_back(found == read.end() ? "" : found->second);
    }
    return codes;
}

} // namespace tavelon::test
