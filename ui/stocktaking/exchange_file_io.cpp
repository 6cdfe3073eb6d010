/*
 * Writes an exchange file through a buffer and reads a result file whole. Lines gather in
 * pending_, move to the ReplacingFile when there are enough of them, and take the file's name only
 * when close commits. The first failure is logged, drops the file and sets failed_, after which
 * further writes answer false without another message until the next open.
 */
#include "ui/stocktaking/exchange_file_io.h"

#include "platform/file_descriptor.h"
#include "ui/core/file_helpers.h"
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

// The system's reason, as a sentence after the message.
wxString reasonOf(int error) {
    wxString reason = writeFailureReason(error);
    if (!reason.empty())
        reason[0] = wxToupper(reason[0]);
    return reason + ".";
}

} // namespace

ExchangeFileOutput::~ExchangeFileOutput() {
    // An output that was never closed is dropped here, not committed.
    discard();
}

bool ExchangeFileOutput::open(const wxString& path, Creation creation) {
    // An earlier file still open is given up before the state is reset for the new one.
    discard();
    path_ = path;
    failed_ = false;
    pending_.clear();
    struct stat existing {};
    // A file made for a vendor's library in the private folder: what stands there already was
    // not made by this output.
    const bool taken = creation == Creation::exclusive && ::lstat(path.fn_str(), &existing) == 0;
    if (!taken)
        file_ = std::make_unique<platform::ReplacingFile>(
            std::string(path.fn_str()), platform::ReplacingFile::Access::ownerOnly);
    // The order matters: when the name is taken no file was made, so file_ may not be asked. The
    // error is also read before file_ is reset.
    if (taken || file_->failed()) {
        const int error = taken ? EEXIST : file_->error();
        file_.reset();
        failed_ = true;
        wxLogError("%s", message(openProblem, path) + " " + reasonOf(error));
        return false;
    }
    return true;
}

bool ExchangeFileOutput::write(const ExchangeLine& line) {
    if (failed_ || !isOpen())
        return false;
    // One refused line ends the whole file, so a list lacking an item is never committed.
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
    // After a failure the file is already gone, so this is where the caller of close learns of it.
    if (!isOpen())
        return !failed_;
    if (!flush())
        return false;
    if (!file_->commit()) {
        writeFailed();
        return false;
    }
    file_.reset();
    return true;
}

bool ExchangeFileOutput::flush() {
    if (!writeOut(pending_))
        return false;
    pending_.clear();
    return true;
}

bool ExchangeFileOutput::writeOut(std::string_view bytes) {
    if (!file_->write(bytes)) {
        writeFailed();
        return false;
    }
    return true;
}

void ExchangeFileOutput::writeFailed() {
    // The error is read while building the message, before fail drops file_; EIO stands in when
    // there is no file to ask.
    fail(message("Problem z zapisem pliku \"%s\".", path_) + " " +
         reasonOf(file_ ? file_->error() : EIO));
}

void ExchangeFileOutput::fail(const wxString& text) {
    failed_ = true;
    wxLogError("%s", text);
    discard();
}

void ExchangeFileOutput::discard() {
    pending_.clear();
    // Nothing of it goes under the name; a device such as /dev/full is written directly and
    // stays.
    file_.reset();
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
        // A read interrupted by a signal is repeated. Another error leaves the loop with got
        // negative, which tells it from the end of the file, where got is 0.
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
    // Set only after a complete read, so a failure leaves the caller's bytes as they were.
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
    // A single bad line withholds every record, so a file is never taken in part. An empty file is
    // no failure: it gives an empty list.
    if (!lines.bad.empty()) {
        reportBadResultLines(lines.bad, path);
        return std::nullopt;
    }
    return std::move(lines.records);
}

} // namespace tavelon::ui
