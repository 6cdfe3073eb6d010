#pragma once

// A file the program writes for the user, made whole or not at all. The bytes go to a private
// temporary file in the target's own folder (".<name>.tavelon-part-XXXXXX", mode 0600, held
// under a lock while it is written); commit() flushes it to the disk and renames it over the
// chosen name only then. The disk starts on the bytes written a megabyte at a time as they come,
// so that the sync of commit() has little left to wait for. A failure, a discard or an owner gone
// without a commit removes the temporary file, and the file that was there before stays as it was;
// a killed writer leaves at most its temporary file, which removeLeftTemporaries takes away later.

#include "platform/file_descriptor.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tavelon::platform {

// The writer's own reasons, beside the system's (errno values, all positive).
inline constexpr int kWriteProtected = -1; // the file gives the user no right to write it
inline constexpr int kHardLinked = -2;     // the file has other names, which would split off
inline constexpr int kOwnersFolder = -3;   // a sticky folder lets only the file's owner replace it
inline constexpr int kNoFile = -4;         // the name is a named pipe or socket, not a file

class ReplacingFile {
public:
    // The permissions the finished file gets. A file replaced keeps its owner and group (as far
    // as the user may set them) and its user attributes in either case.
    enum class Access {
        asBefore,        // those of the file it replaces, its access list too, else what the
                         // user's umask gives a new one
        asBeforeElseOwn, // as asBefore, but a new file 0600
        ownerOnly,       // 0600, whatever was there: passwords go into it
    };

    // Makes the temporary file, first removing what killed writers left in the folder. A target
    // that is a symbolic link is written where the link leads (made there when it dangles), the
    // link kept; a device that exists is written directly, as it cannot be replaced, and a named
    // pipe or socket is refused (kNoFile: opening a pipe waits for a reader). A file the user
    // may not write (kWriteProtected), one with other names (kHardLinked), another user's file
    // in a sticky folder (kOwnersFolder) or a temporary file that cannot be made (the folder
    // refuses a new name) leaves the file failed, error() saying why: it is never written in
    // place instead.
    explicit ReplacingFile(std::filesystem::path target, Access access = Access::asBefore);
    // Discards what was not committed.
    ~ReplacingFile();

    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The reason of the first failure (errno, or one of the writer's own above); 0 while none.
    int error() const { return error_; }
    bool failed() const { return error_ != 0; }

    // The name chosen, and the path being written (the temporary file's, or the target's when it
    // is written directly), for a library that opens its file by name.
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& writtenPath() const { return written_; }

    // The descriptor being written, -1 once failed, committed or discarded.
    int fd() const { return fd_.get(); }
    // A stream writing through write(), made on the first call and owned by this file; null when
    // the file had failed before. Its failures count as write()'s.
    std::FILE* stream();

    // Writes all the bytes; false, with the reason kept, when the system refused some. Every
    // megabyte written starts the disk's writeback of it (only a start: commit() makes sure).
    bool write(std::string_view bytes);
    // Records the failure of a write the caller made itself (through fd() or its own stream).
    void fail(int error);

    // Flushes the stream, gives the file the earlier one's owner, group, permissions and
    // attributes (what the file system cannot keep is left), syncs it to the disk and puts it under
    // the chosen name, then syncs the folder. False, with the reason kept and the temporary file
    // removed, when any step failed or the file had failed or was discarded before.
    bool commit();
    // As commit(), but the file takes the name only while nothing has it: error() is EEXIST when
    // something had (made meanwhile by another writer, which keeps it).
    bool commitUnlessTaken();
    // Removes the temporary file; the chosen name keeps what it had. A no-op after commit().
    void discard();

private:
    bool finishStream();
    bool finishCommit(bool replace);
    bool keepEarlierAttributes();

    std::filesystem::path target_;
    std::filesystem::path written_;
    Access access_;
    FileDescriptor fd_{-1};
    std::FILE* stream_ = nullptr;
    bool direct_ = false;
    // Bytes write() has written, and those of them the disk was told to start on.
    off_t size_ = 0;
    off_t writebackFrom_ = 0;
    bool done_ = false;
    bool committed_ = false;
    int error_ = 0;
};

// A private folder (mode 0700) for files a library writes by name, such as the web engine's
// printed pages, named as ReplacingFile's temporary files are and held under a lock while it
// lives; it goes with the files in it. A library may replace its file (write another and rename
// it over the name), which a lock on the file itself would not outlive, so another writer's
// sweep would take the file midway; the folder's lock stays. A killed holder leaves the folder,
// which removeLeftTemporaries takes away later.
class ScratchFolder {
public:
    // Makes the folder in parent, first removing what killed writers left there; name says what
    // it holds. One that cannot be made leaves this failed: error() says why.
    ScratchFolder(const std::filesystem::path& parent, std::string_view name);
    // Removes the folder.
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The system's reason (errno) of the failure; 0 while none.
    int error() const { return error_; }
    bool failed() const { return error_ != 0; }

    const std::filesystem::path& path() const { return path_; }

    // Removes the files in the folder and the folder. A no-op the second time.
    void discard();

private:
    std::filesystem::path path_;
    FileDescriptor fd_{-1};
    int error_ = 0;
};

// The reason of a failure as the debug log gives it (English, the system's words).
std::string writeFailureText(int error);

// Whether the name is one of ReplacingFile's temporary files or of the scratch folders.
bool isPartFileName(std::string_view name);

// Removes the temporary files and scratch folders killed writers left in the folder: only
// regular files and folders of their names, the user's own, that no writer holds. How many went.
std::size_t removeLeftTemporaries(const std::filesystem::path& folder);

// A scratch file in the folder that no name reaches and the system removes when it is closed,
// opened for reading and writing; null with errno set when it cannot be made.
std::FILE* openUnnamedFile(const std::filesystem::path& folder);

// An unnamed scratch file in the per-user runtime folder, where the program's temporary files
// belong (not /tmp, often a small memory disk shared by all); null when it cannot be made.
std::FILE* openScratchFile();

} // namespace tavelon::platform
