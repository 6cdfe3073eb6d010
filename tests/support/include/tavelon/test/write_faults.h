#pragma once

// Faults a file writer meets: a folder short of room, and a writer killed midway.

#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace tavelon::test {

// A fresh folder with room for about `bytes`: a file system of that size mounted there where
// the test may mount one (the system then says "no room", ENOSPC); else, while this lives, no
// file this process writes may grow past `bytes` (the system says EFBIG, its signal ignored).
class FolderShortOfRoom {
public:
    explicit FolderShortOfRoom(std::size_t bytes)
        : folder_("tavelon-short") {
        const std::string size = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tavelon-short", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    size.c_str()) == 0) {
            mounted_ = true;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &savedLimit_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = savedLimit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FolderShortOfRoom() {
        if (mounted_) {
            ::umount2(folder_.path().c_str(), MNT_DETACH);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
            std::signal(SIGXFSZ, savedSignal_);
        }
    }
    FolderShortOfRoom(const FolderShortOfRoom&) = delete;
    FolderShortOfRoom& operator=(const FolderShortOfRoom&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
    // The reason the system gives a write past the room.
    int error() const { return mounted_ ? ENOSPC : EFBIG; }
    // Whether the room is that of the whole folder (not of each file).
    bool mounted() const { return mounted_; }

private:
    TemporaryFolder folder_;
    bool mounted_ = false;
    rlimit savedLimit_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

// Runs the writing in a child process, which calls the given `midway` once it has written part
// of its file; the child is killed there with SIGKILL. False when the child did not get there.
inline bool killedMidway(const std::function<void(const std::function<void()>& midway)>& writing) {
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        writing([&] {
            const char byte = 1;
            if (::write(ready[1], &byte, 1) == 1)
                for (;;)
                    ::pause();
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool reached = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return reached;
}

// The names in the folder.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// The file's bytes; empty for a file that cannot be read.
inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tavelon::test
