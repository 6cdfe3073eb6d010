#include "ui/stocktaking/receive_journal.h"

#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/code_pages.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavelon::ui {

namespace {

// The record's line with what the file cannot carry replaced, as a last resort.
std::string carriedLine(const ResultRecord& record) {
    std::string utf8;
    bool first = true;
    for (const wxString* field :
         {&record.date, &record.source, &record.key, &record.path, &record.value}) {
        std::string text = toUtf8(*field);
        for (char& c : text)
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        if (!first)
            utf8 += '\t';
        first = false;
        utf8 += text;
    }
    return utf8ToCodePage(utf8, exchangeCodePage) + "\r\n";
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name in the folder nothing has yet: the name, or the name with a number added; empty when
// a hundred are taken.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::string& name,
                               int& attempt) {
    const std::string stem = name.substr(0, name.rfind('.'));
    for (; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            folder / (attempt == 0 ? name : stem + "_" + std::to_string(attempt) + ".txt");
        struct stat existing {};
        if (::lstat(path.c_str(), &existing) != 0 && errno == ENOENT)
            return path;
    }
    return {};
}

// Copies every byte of the descriptor, from its start, into the file.
bool copyAll(int from, platform::ReplacingFile& to) {
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!to.write(std::string_view(buffer, static_cast<std::size_t>(got))))
            return false;
        at += got;
    }
}

} // namespace

bool ReceiveJournal::create() {
    const wxString stamp = wxDateTime::Now().Format("%Y%m%d_%H%M%S");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const wxString name = attempt == 0
                                  ? wxString::Format("odebrane_dane_%s.txt", stamp)
                                  : wxString::Format("odebrane_dane_%s_%d.txt", stamp, attempt);
        const wxString path = tempFileName(name);
        if (path.empty())
            return false; // the folder's problem has been reported
        const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            fd_.reset(fd);
            path_ = path;
            records_ = 0;
            failed_ = false;
            return true;
        }
        if (errno != EEXIST) {
            wxLogError(fromUtf8("Problem z otwarciem pliku \"%s\"."), path);
            return false;
        }
    }
    wxLogError(fromUtf8("Nie można utworzyć pliku na odebrane dane w folderze "
                        "plików tymczasowych."));
    return false;
}

bool ReceiveJournal::append(const ResultRecord& record) {
    if (failed_ || fd_.get() < 0)
        return false;
    const ExchangeLine line = resultLine(record);
    std::string bytes = line.bytes;
    if (line.refused()) {
        wxLogWarning("%s", line.refusal);
        bytes = carriedLine(record);
    }
    if (!writeAll(fd_.get(), bytes)) {
        failed_ = true;
        wxLogError(fromUtf8("Problem z zapisem odebranych danych do pliku \"%s\"."), path_);
        return false;
    }
    ++records_;
    return true;
}

void ReceiveJournal::startSync() {
    if (fd_.get() < 0 || syncing_.valid())
        return;
    try {
        syncing_ = platform::dispatch::async(
            [fd = fd_.get()] { return ::fdatasync(fd) == 0 ? 0 : errno; });
    } catch (const std::system_error&) {
        // No thread to be had: sync() puts it on the disk itself.
    }
}

bool ReceiveJournal::sync() {
    if (fd_.get() < 0)
        return false;
    const int error = syncing_.valid() ? syncing_.get() : ::fdatasync(fd_.get()) == 0 ? 0 : errno;
    if (error != 0) {
        failed_ = true;
        wxLogError(fromUtf8("Problem z zapisem odebranych danych do pliku \"%s\"."), path_);
        return false;
    }
    return true;
}

bool ReceiveJournal::keep() {
    if (path_.empty())
        return false;
    if (syncing_.valid())
        syncing_.wait();
    const auto failed = [this](const wxString& where) {
        wxLogError(fromUtf8("Nie można przenieść odebranych danych do folderu \"%s\"."), where);
        return false;
    };
    std::filesystem::path folder;
    try {
        folder = platform::userDataFolder("odebrane");
    } catch (const std::exception& e) {
        wxLogError("%s", fromUtf8(e.what()));
        return failed(fromUtf8("odebrane"));
    }
    const wxString where = fromUtf8(folder.string());
    // Copied, not renamed: the data folder lies on another file system than the session's.
    const platform::FileDescriptor source(
        ::open(path_.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.get() < 0)
        return failed(where);
    // Under its name whole or not at all: a kill during the copy leaves the journal here and
    // only a temporary file there, which the next copy into the folder removes.
    const std::string name = std::filesystem::path(path_.utf8_string()).filename().string();
    std::filesystem::path kept;
    for (int attempt = 0;; ++attempt) {
        kept = freeName(folder, name, attempt);
        if (kept.empty())
            return failed(where);
        platform::ReplacingFile target(kept, platform::ReplacingFile::Access::ownerOnly);
        if (!copyAll(source.get(), target))
            return failed(where);
        if (target.commitUnlessTaken())
            break;
        // Taken meanwhile: the next name.
        if (target.error() != EEXIST)
            return failed(where);
    }
    // The new name on the disk too, before the only other copy goes.
    const platform::FileDescriptor folderFd(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0 || ::fsync(folderFd.get()) != 0) {
        ::unlink(kept.c_str());
        return failed(where);
    }
    fd_.reset();
    ::unlink(path_.fn_str());
    path_ = fromUtf8(kept.string());
    return true;
}

void ReceiveJournal::remove() {
    if (syncing_.valid())
        syncing_.wait();
    fd_.reset();
    if (!path_.empty())
        ::unlink(path_.fn_str());
    path_.clear();
    records_ = 0;
}

} // namespace tavelon::ui
