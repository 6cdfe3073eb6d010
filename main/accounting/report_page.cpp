/*
 * Keeps a page as an ordered list of pieces, each either text in memory or a nameless spool file.
 * Appended text gathers in the last piece; in a spooled page a full piece is spilled into the file
 * before it, and its emptied buffer goes back to the end of the list. Size, reading and writing
 * walk the pieces in order. Failed system calls become ReportPageError with the text of errno, so
 * errno must survive until fail reads it.
 */
#include "main/accounting/report_page.h"

#include "platform/paths.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavelon::accounting {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;
// What one call copies between the files.
constexpr std::size_t kCopyStep = std::size_t{8} << 20;

[[noreturn]] void fail(const std::string& what) {
    throw ReportPageError(what + ": " + std::strerror(errno));
}

// A write may take only part of the data, so the rest is offered again until none is left; an
// interrupted call is simply repeated.
void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("the report page could not be written");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A new file without a name in the private runtime folder: its text lives as long as the
// descriptor, and nothing of it stays behind whatever happens.
int newSpoolFile() {
    std::FILE* file = platform::openScratchFile();
    if (!file)
        fail("the report page's temporary file could not be made");
    // The duplicate keeps the file alive once fclose has closed the stream's own descriptor.
    // fclose may change errno, so the result of dup is saved across it.
    const int fd = ::dup(::fileno(file));
    const int error = errno;
    std::fclose(file);
    errno = error;
    if (fd < 0)
        fail("the report page's temporary file could not be made");
    return fd;
}

} // namespace

// Text written in order to a file without a name, read back from the start.
struct ReportPage::Spool {
    void append(std::string_view text) {
        writeAll(fd.get(), text.data(), text.size());
        // Counted only after the whole text is written. Appends rely on the file's own offset,
        // which reading back leaves alone because it passes explicit positions.
        size += text.size();
    }
    template <typename Use>
    void read(Use&& use) const {
        std::string buffer(std::min(size, kCopyChunk), '\0');
        std::size_t at = 0;
        while (at < size) {
            const ssize_t got = ::pread(fd.get(), buffer.data(), std::min(buffer.size(), size - at),
                                        static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            // An end of file before size bytes is a failure too; going on would repeat the same
            // read for ever.
            if (got <= 0)
                fail("the report page could not be read back");
            use(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            at += static_cast<std::size_t>(got);
        }
    }

    platform::FileDescriptor fd{newSpoolFile()};
    std::size_t size = 0;
};

ReportPage::ReportPage(std::string text) {
    if (!text.empty())
        pieces_.push_back({std::move(text), nullptr});
}

// Defined here because destroying or moving the pieces needs the complete Spool, which the header
// only declares.
ReportPage::~ReportPage() = default;
ReportPage::ReportPage(ReportPage&&) noexcept = default;
ReportPage& ReportPage::operator=(ReportPage&&) noexcept = default;

ReportPage ReportPage::spooled(std::size_t chunkBytes) {
    ReportPage page;
    page.chunkBytes_ = chunkBytes;
    return page;
}

void ReportPage::append(std::string_view text) {
    if (text.empty())
        return;
    // Text must not be added to a piece that has a spool: the readers look only at the spool there
    // and would lose it.
    if (pieces_.empty() || pieces_.back().spool)
        pieces_.push_back({std::string(), nullptr});
    std::string& last = pieces_.back().text;
    // An eighth is kept spare for the append that crosses the limit: with a 1048576-byte chunk,
    // 1179648 bytes are reserved, so a last append of up to 131072 bytes needs no reallocation.
    if (chunkBytes_ > 0 && last.capacity() < chunkBytes_ + chunkBytes_ / 8)
        last.reserve(chunkBytes_ + chunkBytes_ / 8);
    last += text;
    if (chunkBytes_ > 0 && last.size() >= chunkBytes_)
        spill();
}

void ReportPage::spill() {
    // Taken off the list first, so that back() is then the piece before it. A list of file and
    // text becomes the same file, longer, and an empty text; repeated spills thus reuse one file.
    Piece held = std::move(pieces_.back());
    pieces_.pop_back();
    // Into the file just before it, else into a new one in its place.
    if (pieces_.empty() || !pieces_.back().spool)
        pieces_.push_back({std::string(), std::make_unique<Spool>()});
    pieces_.back().spool->append(held.text);
    // The chunk's buffer serves the next one.
    held.text.clear();
    pieces_.push_back(std::move(held));
}

void ReportPage::append(ReportPage&& other) {
    // Nothing is spilled here, and this page keeps its own chunk size. The other page must not be
    // this one, since the loop adds to the list while walking the other's.
    for (Piece& piece : other.pieces_)
        pieces_.push_back(std::move(piece));
    other.pieces_.clear();
}

void ReportPage::prepend(std::string text) {
    if (!text.empty())
        pieces_.insert(pieces_.begin(), Piece{std::move(text), nullptr});
}

std::size_t ReportPage::size() const {
    std::size_t total = 0;
    for (const Piece& piece : pieces_)
        total += piece.spool ? piece.spool->size : piece.text.size();
    return total;
}

std::string ReportPage::str() const {
    std::string out;
    out.reserve(size());
    for (const Piece& piece : pieces_) {
        if (piece.spool)
            piece.spool->read([&](std::string_view chunk) { out += chunk; });
        else
            out += piece.text;
    }
    return out;
}

// stop is checked before each piece and each copy step; errno is set by hand as fail builds its
// message from it.
void ReportPage::writeTo(int fd, const std::atomic<bool>* stop) const {
    const auto stopped = [stop] {
        if (stop && *stop) {
            errno = ECANCELED;
            fail("the report page was not written");
        }
    };
    for (const Piece& piece : pieces_) {
        stopped();
        if (!piece.spool) {
            writeAll(fd, piece.text.data(), piece.text.size());
            continue;
        }
        // The system copies between the files itself where it can; else through a buffer. A
        // few megabytes a call, so that a cancel is heard between them.
        off_t at = 0;
        const auto size = static_cast<off_t>(piece.spool->size);
        while (at < size) {
            stopped();
            // The call advances at itself, and with no output position given it writes at fd's own
            // offset, so the pieces follow one another.
            const ssize_t copied =
                ::copy_file_range(piece.spool->fd.get(), &at, fd, nullptr,
                                  std::min(kCopyStep, static_cast<std::size_t>(size - at)), 0);
            if (copied > 0)
                continue;
            if (copied < 0 && errno == EINTR)
                continue;
            // The buffered way starts from the spool's beginning, so it is taken only while
            // nothing has been copied (at is 0); later it would write the first part twice.
            if (copied == 0 || at > 0 ||
                (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
                fail("the report page could not be copied");
            piece.spool->read([&](std::string_view chunk) {
                stopped();
                writeAll(fd, chunk.data(), chunk.size());
            });
            break;
        }
    }
}

ReportPageFile::ReportPageFile(const ReportPage& page, const std::atomic<bool>* stop) {
    try {
        // Exceptions from making the folder are turned into ReportPageError, so that callers have
        // one type to catch.
        folder_ = std::make_unique<platform::ScratchFolder>(platform::runtimeFolder(), "report");
    } catch (const std::exception& e) {
        throw ReportPageError(e.what());
    }
    if (folder_->failed()) {
        errno = folder_->error();
        fail("the report page's folder could not be made");
    }
    path_ = folder_->path() / "report.html";
    platform::FileDescriptor fd(::open(
        path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.get() < 0)
        fail("the report page file could not be made");
    // If this throws, the members already built are still destroyed, and the folder goes with the
    // partly written file.
    page.writeTo(fd.get(), stop);
    // Closed explicitly because a system may report a delayed write error only at close.
    if (!fd.close())
        fail("the report page file could not be closed");
}

// The folder goes with the page in it.
ReportPageFile::~ReportPageFile() = default;

} // namespace tavelon::accounting
