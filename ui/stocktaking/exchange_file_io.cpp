#include "ui/stocktaking/exchange_file_io.h"

#include "platform/file_descriptor.h"
#include "ui/core/wx_utf8.h"

#include <wx/log.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavelon::ui {

namespace {

// Lines gather up to this many bytes before they go to the file.
constexpr std::size_t flushSize = 64 * 1024;

wxString message(const char* format, const wxString& path) {
    return wxString::Format(fromUtf8(format), path);
}

const char* openProblem = "Problem z otwarciem pliku \"%s\".";

} // namespace

ExchangeFileOutput::~ExchangeFileOutput() {
    discard();
}

bool ExchangeFileOutput::open(const wxString& path, Creation creation) {
    discard();
    path_ = path;
    failed_ = false;
    pending_.clear();
    written_ = 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                      (creation == Creation::exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    fd_.reset(::open(path.fn_str(), flags, S_IRUSR | S_IWUSR));
    struct stat status {};
    if (!isOpen() || ::fstat(fd_.get(), &status) != 0) {
        fd_.reset();
        failed_ = true;
        wxLogError(message(openProblem, path));
        return false;
    }
    regular_ = S_ISREG(status.st_mode);
    // A file that existed keeps its mode through O_CREAT: passwords go in, so only its owner
    // reads it from now on.
    if (regular_ && (status.st_mode & 0077) != 0)
        ::fchmod(fd_.get(), S_IRUSR | S_IWUSR);
    return true;
}

bool ExchangeFileOutput::write(const ExchangeLine& line) {
    if (failed_ || !isOpen())
        return false;
    if (line.refused()) {
        fail(line.refusal);
        return false;
    }
    pending_ += line.bytes;
    return pending_.size() < flushSize || flush();
}

bool ExchangeFileOutput::writeItemUtf8(std::string_view code, std::string_view mark,
                                       std::string_view name, std::string_view path,
                                       std::string_view value) {
    if (failed_ || !isOpen())
        return false;
    wxString refusal;
    if (!appendItemLine(pending_, code, mark, name, path, value, refusal)) {
        fail(refusal);
        return false;
    }
    return pending_.size() < flushSize || flush();
}

bool ExchangeFileOutput::writeLines(std::string_view lines) {
    if (failed_ || !isOpen())
        return false;
    if (pending_.size() + lines.size() < flushSize) {
        pending_ += lines;
        return true;
    }
    // Many lines go out as they are, without a copy into the pending bytes.
    return flush() && writeOut(lines);
}

bool ExchangeFileOutput::close() {
    if (!isOpen())
        return !failed_;
    if (!flush())
        return false;
    if (regular_ && ::fsync(fd_.get()) != 0) {
        writeFailed();
        return false;
    }
    if (!fd_.close()) {
        failed_ = true;
        wxLogError(message("Problem z zapisem pliku \"%s\".", path_));
        if (regular_)
            ::unlink(path_.fn_str());
        return false;
    }
    return true;
}

bool ExchangeFileOutput::flush() {
    if (!writeOut(pending_))
        return false;
    pending_.clear();
    return true;
}

bool ExchangeFileOutput::writeOut(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            writeFailed();
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    if (regular_ && done > 0) {
        // The disk starts on these bytes now, so that the fsync of close() has little left
        // to wait for; only a start, which close() still makes sure of (a failure shows there).
        ::sync_file_range(fd_.get(), written_, static_cast<off_t>(done), SYNC_FILE_RANGE_WRITE);
        written_ += static_cast<off_t>(done);
    }
    return true;
}

void ExchangeFileOutput::writeFailed() {
    fail(message("Problem z zapisem pliku \"%s\".", path_));
}

void ExchangeFileOutput::fail(const wxString& text) {
    failed_ = true;
    wxLogError("%s", text);
    discard();
}

void ExchangeFileOutput::discard() {
    pending_.clear();
    if (!isOpen())
        return;
    fd_.reset();
    // Only a file this output made or emptied goes: never a device such as /dev/full.
    if (regular_)
        ::unlink(path_.fn_str());
}

bool readExchangeFile(const wxString& path, std::string& bytes) {
    const platform::FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        wxLogError(message(openProblem, path));
        return false;
    }
    std::string read;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        read.append(chunk, static_cast<std::size_t>(got));
    }
    if (got < 0) {
        wxLogError(message("Problem z odczytem pliku \"%s\".", path));
        return false;
    }
    bytes = std::move(read);
    return true;
}

std::optional<std::vector<ResultRecord>> readResultFile(const wxString& path, ResultLayout layout) {
    std::string bytes;
    if (!readExchangeFile(path, bytes))
        return std::nullopt;
    ResultLines lines = readResultLines(bytes, layout);
    wxLogGeneric(wxLOG_Debug, "Results file \"%s\": %zu bytes, %zu records, %zu lines refused",
                 path, bytes.size(), lines.records.size(), lines.bad.size());
    if (!lines.bad.empty()) {
        reportBadResultLines(lines.bad, path);
        return std::nullopt;
    }
    return std::move(lines.records);
}

} // namespace tavelon::ui
