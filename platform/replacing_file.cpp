#include "platform/replacing_file.h"

#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::platform {

namespace {

constexpr std::string_view kPartMark = ".tavelon-part-";
// The bytes written between two starts of the disk's writeback: large enough for the disk's
// own large writes, small enough that the final sync finds little dirty.
constexpr off_t kWritebackBytes = off_t{1} << 20;
constexpr std::size_t kRandomLength = 6;

// The permissions the user's umask leaves a new file: the system shows the umask only in the
// process's status (setting it to read it would race the other threads).
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

// The mode a file made with 0666 in a folder with a default access list gets: the umask does not
// apply there, and the list's owner, mask (else group) and others entries are cut to 0666. So
// the group write a shared folder gives its new files is not lost to the umask, as `touch`
// keeps it. Nothing for a folder without a default list.
std::optional<mode_t> modeUnderDefaultAcl(const std::filesystem::path& folder) {
    std::array<char, 4096> bytes{};
    const ssize_t length =
        ::getxattr(folder.c_str(), "system.posix_acl_default", bytes.data(), bytes.size());
    constexpr std::size_t kHeader = 4, kEntry = 8;
    if (length < static_cast<ssize_t>(kHeader + kEntry))
        return std::nullopt;
    std::optional<mode_t> owner, group, mask, others;
    for (std::size_t at = kHeader; at + kEntry <= static_cast<std::size_t>(length); at += kEntry) {
        std::uint16_t tag = 0, permissions = 0;
        std::memcpy(&tag, bytes.data() + at, sizeof tag);
        std::memcpy(&permissions, bytes.data() + at + 2, sizeof permissions);
        const mode_t bits = permissions & 07;
        switch (tag) {
        case 0x01:
            owner = bits;
            break;
        case 0x04:
            group = bits;
            break;
        case 0x10:
            mask = bits;
            break;
        case 0x20:
            others = bits;
            break;
        default:
            break;
        }
    }
    if (!owner || !group || !others)
        return std::nullopt;
    return ((*owner << 6) | (mask.value_or(*group) << 3) | *others) & 0666;
}

// Whether a sticky folder (/tmp, a shared drop folder) keeps the user from replacing another
// user's file there: only the file's owner, the folder's owner or the superuser may.
bool othersFileInStickyFolder(const std::filesystem::path& file, const struct stat& status) {
    const uid_t user = ::geteuid();
    if (user == 0 || status.st_uid == user)
        return false;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat folderStatus {};
    return ::stat(folder.c_str(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0 &&
           folderStatus.st_uid != user;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int errnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

// Syncs the folder, so that a rename in it outlives a power cut. Some file systems cannot sync a
// folder; the file itself is already on the disk then, under its name as far as they know.
void syncFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Where a chain of symbolic links ends, a dangling one too: the place to write. Empty, with
// the reason in error, for a loop.
std::filesystem::path linkEnd(std::filesystem::path path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = path.parent_path() / std::filesystem::path(target);
    }
    error = ELOOP;
    return {};
}

// Whether the user may write the file as a shell would let them: a file that gives them no
// write permission (mode or ACL) is refused. The superuser, whom the system never refuses, is
// held back by a file that has no write permission for anyone.
bool writableByUser(const std::filesystem::path& file, const struct stat& status) {
    if (::geteuid() == 0)
        return (status.st_mode & 0222) != 0;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// Reasons a file system gives for what it cannot keep (a USB stick's vfat keeps no owner, mode
// or attributes): no error there, the file is written without them.
bool notKeptHere(int error) {
    return error == EPERM || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

// Gives the new file the owner and group the earlier one had, as far as the user may set them
// (an owner only the superuser, a group any the user belongs to). False with errno set for a
// failure other than what cannot be kept.
bool copyOwner(int fd, const struct stat& before) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == before.st_uid && made.st_gid == before.st_gid)
        return true;
    if (::fchown(fd, before.st_uid, before.st_gid) == 0)
        return true;
    if (!notKeptHere(errno))
        return false;
    if (made.st_gid == before.st_gid || ::fchown(fd, static_cast<uid_t>(-1), before.st_gid) == 0)
        return true;
    return notKeptHere(errno);
}

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// Copies the earlier file's user attributes and, unless only the owner may read the new one,
// its access list onto the new file. What the file system cannot hold is left behind; false
// with errno set for any other failure.
bool copyAttributes(const std::filesystem::path& from, int to, bool withAcl) {
    std::vector<char> names(1024);
    ssize_t length = 0;
    while ((length = ::listxattr(from.c_str(), names.data(), names.size())) < 0 &&
           errno == ERANGE) {
        const ssize_t needed = ::listxattr(from.c_str(), nullptr, 0);
        if (needed < 0)
            break;
        names.resize(static_cast<std::size_t>(needed) + 1);
    }
    if (length < 0)
        return notKeptHere(errno) || errno == ENODATA;
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (!(name.rfind("user.", 0) == 0 || (withAcl && name == kAccessAcl)))
            continue;
        const ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(size) + 1);
        const ssize_t got = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0)
            continue;
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0 &&
            !notKeptHere(errno))
            return false;
    }
    return true;
}

// The temporary name's first part: the name shortened to fit the longest name the folder
// takes, mark and all.
std::string partNamePrefix(std::string name) {
    const std::size_t room = NAME_MAX - 1 - kPartMark.size() - kRandomLength;
    if (name.size() > room)
        name.resize(room);
    return "." + name + std::string(kPartMark);
}

// What make answers when what it made was gone before it could be opened.
constexpr int kTakenMeanwhile = -2;

// Makes a temporary file or folder named by the prefix, through make (which fills in the
// path's XXXXXX and opens what it made; -1 with errno set when nothing could be made), and locks
// it at once: a sweep of another writer may have taken it between its making and the lock, and
// then it is made anew. The path made, held open in fd; empty with the reason in error if none.
template <typename Make>
std::string makeLocked(const std::filesystem::path& folder, const std::string& prefix,
                       FileDescriptor& fd, int& error, Make make) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string path = (folder / (prefix + "XXXXXX")).string();
        const int made = make(path.data());
        if (made == kTakenMeanwhile)
            continue;
        fd.reset(made);
        if (fd.get() < 0) {
            error = errnoOr(EIO);
            return {};
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &opened) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && sameFile(opened, named))
            return path;
    }
    fd.reset();
    error = EAGAIN;
    return {};
}

// Removes the files in the folder open as fd and then the folder, the name `name` in the folder
// `at`, while that name still leads to it. A subfolder inside (nothing here makes one) keeps it.
bool removeHeldFolder(int at, const char* name, int fd) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(opened, named))
        return false;
    const int listFd = ::dup(fd);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    // The copy shares the held descriptor's place in the listing.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
    return ::unlinkat(at, name, AT_REMOVEDIR) == 0;
}

} // namespace

std::string writeFailureText(int error) {
    switch (error) {
    case kWriteProtected:
        return "the file is write-protected";
    case kHardLinked:
        return "the file has other names (hard links)";
    case kOwnersFolder:
        return "only the file's owner may replace it in this sticky folder";
    case kNoFile:
        return "the name is a named pipe or socket, not a file";
    default:
        return std::strerror(error);
    }
}

bool isPartFileName(std::string_view name) {
    const std::size_t mark = name.rfind(kPartMark);
    if (name.empty() || name.front() != '.' || mark == std::string_view::npos || mark == 0 ||
        name.size() != mark + kPartMark.size() + kRandomLength)
        return false;
    for (const char c : name.substr(mark + kPartMark.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

std::size_t removeLeftTemporaries(const std::filesystem::path& folder) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return 0;
    const int folderFd = ::dirfd(listing);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isPartFileName(entry->d_name))
            continue;
        const FileDescriptor fd(::openat(
            folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 ||
            !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) || opened.st_uid != ::geteuid())
            continue;
        // A writer holds its file locked from its making to its rename, a scratch folder's
        // holder the folder while it lives: one free of any lock was left by a writer that is gone.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (S_ISDIR(opened.st_mode)) {
            if (removeHeldFolder(folderFd, entry->d_name, fd.get()))
                ++removed;
            continue;
        }
        // Still the file that was opened, not one made under the name since.
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, opened) && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

std::FILE* openUnnamedFile(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a private one, its name removed at once.
        // Named as the writers' temporaries, so that a sweep takes one a kill left named.
        std::string name = (folder / (partNamePrefix("scratch") + "XXXXXX")).string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* openScratchFile() {
    try {
        return openUnnamedFile(runtimeFolder());
    } catch (const std::exception&) {
        errno = EACCES;
        return nullptr;
    }
}

ReplacingFile::ReplacingFile(std::filesystem::path target, Access access)
    : target_(std::move(target))
    , access_(access) {
    // The link stays; what it leads to is replaced, or made where a dangling one points.
    target_ = linkEnd(target_, error_);
    if (failed())
        return;
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode)) {
        if (!writableByUser(target_, existing)) {
            error_ = kWriteProtected;
            return;
        }
        // Its other names would keep the earlier content, and writing it in place could leave
        // it cut: the earlier file is kept whole.
        if (existing.st_nlink > 1) {
            error_ = kHardLinked;
            return;
        }
        if (othersFileInStickyFolder(target_, existing)) {
            error_ = kOwnersFolder;
            return;
        }
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            error_ = EISDIR;
            return;
        }
        if (S_ISFIFO(existing.st_mode) || S_ISSOCK(existing.st_mode)) {
            error_ = kNoFile;
            return;
        }
        direct_ = true;
        written_ = target_;
        fd_.reset(::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (fd_.get() < 0)
            error_ = errnoOr(EIO);
        return;
    }
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty())
        folder = ".";
    removeLeftTemporaries(folder);
    written_ = makeLocked(folder, partNamePrefix(target_.filename().string()), fd_, error_,
                          [](char* path) { return ::mkostemp(path, O_CLOEXEC); });
}

ReplacingFile::~ReplacingFile() {
    discard();
}

std::FILE* ReplacingFile::stream() {
    if (!stream_ && !failed() && fd_.get() >= 0) {
        // Its writes come here, so that the system's reason of a failed one is kept.
        cookie_io_functions_t calls{};
        calls.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
            auto* file = static_cast<ReplacingFile*>(cookie);
            // Never negative: a failed write is told by 0.
            return file->write(std::string_view(bytes, size)) ? static_cast<ssize_t>(size) : 0;
        };
        stream_ = ::fopencookie(this, "w", calls);
        if (!stream_)
            fail(errnoOr(ENOMEM));
    }
    return stream_;
}

bool ReplacingFile::write(std::string_view bytes) {
    if (failed() || fd_.get() < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd_.get(), bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            fail(done < 0 ? errnoOr(EIO) : ENOSPC);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
        size_ += static_cast<off_t>(done);
    }
    // A device written directly is not the disk's to write back.
    if (!direct_ && size_ - writebackFrom_ >= kWritebackBytes) {
        ::sync_file_range(fd_.get(), writebackFrom_, size_ - writebackFrom_, SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = size_;
    }
    return true;
}

void ReplacingFile::fail(int error) {
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
}

bool ReplacingFile::finishStream() {
    if (!stream_)
        return true;
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (!flushed)
        fail(errnoOr(EIO));
    std::fclose(stream_);
    stream_ = nullptr;
    return flushed;
}

bool ReplacingFile::commit() {
    return finishCommit(true);
}

bool ReplacingFile::commitUnlessTaken() {
    return finishCommit(false);
}

bool ReplacingFile::finishCommit(bool replace) {
    if (done_)
        return committed_ && !failed();
    if (!finishStream() || failed() || fd_.get() < 0) {
        discard();
        return false;
    }
    if (direct_) {
        done_ = true;
        committed_ = true;
        if (!fd_.close())
            fail(errnoOr(EIO));
        return !failed();
    }
    if (!keepEarlierAttributes()) {
        discard();
        return false;
    }
    if (::fsync(fd_.get()) != 0 ||
        ::renameat2(AT_FDCWD, written_.c_str(), AT_FDCWD, target_.c_str(),
                    replace ? 0 : RENAME_NOREPLACE) != 0) {
        fail(errnoOr(EIO));
        discard();
        return false;
    }
    done_ = true;
    committed_ = true;
    fd_.reset();
    syncFolder(target_.parent_path().empty() ? "." : target_.parent_path());
    return true;
}

bool ReplacingFile::keepEarlierAttributes() {
    struct stat before {};
    const bool replacing = ::stat(target_.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    if (replacing && before.st_nlink > 1) {
        fail(kHardLinked);
        return false;
    }
    mode_t mode = 0600;
    if (replacing) {
        // Owner first: a change of owner clears the set-id bits the mode then puts back.
        if (!copyOwner(fd_.get(), before)) {
            fail(errnoOr(EIO));
            return false;
        }
        if (access_ != Access::ownerOnly)
            mode = before.st_mode & 07777;
    } else if (access_ == Access::asBefore) {
        const std::filesystem::path folder =
            target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
        mode = modeUnderDefaultAcl(folder).value_or(newFileMode());
    }
    if (::fchmod(fd_.get(), mode) != 0 && !notKeptHere(errno)) {
        fail(errnoOr(EIO));
        return false;
    }
    // The access list after the mode, whose group bits are its mask.
    if (replacing && !copyAttributes(target_, fd_.get(), access_ != Access::ownerOnly)) {
        fail(errnoOr(EIO));
        return false;
    }
    return true;
}

void ReplacingFile::discard() {
    if (done_)
        return;
    done_ = true;
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    // Removed while still locked, so that no sweep takes a file made under the name since.
    if (!direct_ && fd_.get() >= 0)
        ::unlink(written_.c_str());
    fd_.reset();
}

ScratchFolder::ScratchFolder(const std::filesystem::path& parent, std::string_view name) {
    const std::filesystem::path folder = parent.empty() ? "." : parent;
    removeLeftTemporaries(folder);
    path_ = makeLocked(folder, partNamePrefix(std::string(name)), fd_, error_, [](char* path) {
        if (!::mkdtemp(path))
            return -1;
        const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return fd >= 0 ? fd : kTakenMeanwhile;
    });
}

ScratchFolder::~ScratchFolder() {
    discard();
}

void ScratchFolder::discard() {
    // Removed while still locked, so that no sweep takes a folder made under the name since.
    if (fd_.get() >= 0)
        removeHeldFolder(AT_FDCWD, path_.c_str(), fd_.get());
    fd_.reset();
}

} // namespace tavelon::platform
