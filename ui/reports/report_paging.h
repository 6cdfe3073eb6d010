#pragma once

// A report document of any size split into pages the report window shows one at a time. The
// document stays in its UTF-8 bytes, read as a stream (from a file, which may still grow, or
// from memory); the pager reads it once, remembering where each page starts, and a page's text
// is put together from the document when it is wanted: the document's head (its style rules),
// the elements open where the page starts reopened, the header rows of a table the page goes on
// with, the page's own bytes, and the elements still open where it ends closed. A page ends
// before a table row once it holds the rows of a page (in a table itself longer than a page: a
// short one, as a sheet of labels, stays whole), or before a block outside tables once it holds
// the bytes of a page, at a page break of the document's own where it has them; a document
// smaller than that is one page, as it was written.

#include "platform/dispatch.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// How much of a document one page holds at most (a row or element larger than that is a page
// of its own).
struct ReportPageLimits {
    std::size_t rows = 400;
    std::size_t bytes = 512 * 1024;
};

struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const { return end - begin; }
};

// The bytes of a document, read by position, from any thread.
class ReportBytes {
public:
    virtual ~ReportBytes() = default;
    // The bytes from offset on, at most length of them; fewer at the end of what there is now.
    // Called from two threads at once (the pages shown and the count behind them).
    virtual std::string read(std::uint64_t offset, std::size_t length) const = 0;
};

class ReportMemoryBytes : public ReportBytes {
public:
    explicit ReportMemoryBytes(std::string bytes)
        : bytes_(std::move(bytes)) {}
    std::string read(std::uint64_t offset, std::size_t length) const override;

private:
    std::string bytes_;
};

// A file read where it stands; bytes written to it later are read as they come.
class ReportFileBytes : public ReportBytes {
public:
    // failed() when the file cannot be opened.
    explicit ReportFileBytes(const std::string& path);
    bool failed() const { return !in_.is_open(); }
    std::string read(std::uint64_t offset, std::size_t length) const override;

private:
    // The stream's position is one for both threads.
    mutable std::mutex lock_;
    mutable std::ifstream in_;
};

class ReportPager {
public:
    explicit ReportPager(ReportPageLimits limits = {});

    // The document's next bytes.
    void feed(std::string_view bytes);
    // The document has ended: what follows the last cut is the last page.
    void finish();
    bool finished() const { return finished_; }
    // The bytes read so far.
    std::uint64_t length() const { return length_; }

    // The pages whose every byte has been read: all of them once finished.
    std::size_t pageCount() const;
    // The page's text, put together from the document's bytes (page counted from 0, below
    // pageCount()).
    std::string pageText(std::size_t page, const ReportBytes& bytes) const;
    // The document's head, shared by every page: everything before its first content.
    ByteRange head() const;
    // The page's own bytes of the document (the pages' own parts follow each other and make
    // up the document after its head).
    ByteRange ownPart(std::size_t page) const;

    struct Element {
        // Lower-case.
        std::string name;
        // What the pager knows of the element by its name.
        unsigned kinds = 0;
        ByteRange tag;
        // A table's header rows, repeated on each page it goes on to, put after the element at
        // headerAfter in the stack of open elements (the table, or the row group holding them).
        ByteRange header;
        std::size_t headerAfter = 0;
        bool headerRowsDone = false;
        // The row being read has only header cells so far.
        bool onlyHeaderCells = true;
        bool anyCell = false;
        // A table's rows so far.
        std::size_t rows = 0;
    };
    struct Cut {
        std::uint64_t at = 0;
        std::vector<Element> open;
    };

private:
    void scan();
    void openTag(std::string_view name, unsigned kinds, std::uint64_t begin, std::uint64_t end,
                 bool selfClosed, std::string_view text);
    void closeTag(std::string_view name, std::uint64_t begin, std::uint64_t end);
    void contentAt(std::uint64_t at);
    void popTo(std::size_t depth, std::uint64_t at);
    bool budgetReached(std::uint64_t at) const;
    bool mayCutBefore(std::string_view name, unsigned kinds, std::uint64_t at) const;
    std::size_t findOpen(std::string_view name,
                         std::initializer_list<std::string_view> bounds) const;
    Element* innermostTable();

    ReportPageLimits limits_;
    std::string pending_;
    std::uint64_t pendingAt_ = 0;
    std::uint64_t length_ = 0;
    bool finished_ = false;
    // Inside a raw text element (style, script): its name, whose closing tag ends it.
    std::string rawText_;
    // The name of the tag being read, lower-cased.
    std::string name_;

    std::vector<Element> open_;
    bool headDone_ = false;
    std::uint64_t headEnd_ = 0;
    std::vector<Cut> cuts_;
    std::size_t rowsOnPage_ = 0;
    // The document has page breaks of its own: a page ends at one too, so that what the document
    // prints on sheets of its own (a document, a sheet of labels) stays together.
    bool breaksSeen_ = false;
    // The tag read last breaks the printed page after it.
    bool afterBreak_ = false;
};

// The document in its bytes and the pager over them, read a block at a time. Safe to read from
// one thread (a PageCounting's) while another shows its pages.
class PagedReport {
public:
    PagedReport(std::unique_ptr<ReportBytes> bytes, ReportPageLimits limits = {});

    // Reads at most maxBytes more of the document; at its end (when nothing more is read and
    // complete says the document will not grow) the pager is finished. True while more is to
    // be read.
    bool readMore(std::size_t maxBytes, bool complete = true);
    // Reads the whole document.
    void readAll();

    // The pager itself, for a caller that alone reads the document (no PageCounting over it).
    const ReportPager& pager() const { return pager_; }
    bool finished() const;
    ByteRange head() const;
    std::size_t pageCount() const;
    std::string pageText(std::size_t page) const;

    // Hands the whole document to write in blocks: the head and the pages' own parts one after
    // another, each page's part with the head before it passed through fit first (the head
    // with the first page's part, true, then each further part alone, false). Stops at the first
    // block write refuses and returns false. The document must have been read whole.
    bool stream(const std::function<std::string(std::string text, bool withHead)>& fit,
                const std::function<bool(std::string_view)>& write) const;

private:
    // The pager is used by one thread at a time, and the document read on by one.
    mutable std::mutex lock_;
    std::mutex readLock_;
    std::unique_ptr<ReportBytes> bytes_;
    ReportPager pager_;
};

// Reads the rest of a report on a thread of its own, a block at a time, to its end: the page
// count grows while its first pages are shown. Stopped, the thread ends after the block it is
// reading; destroyed, it is stopped and waited for. The report must outlive it.
class PageCounting {
public:
    explicit PageCounting(PagedReport& report, std::size_t blockBytes = 256 * 1024);
    ~PageCounting();
    PageCounting(const PageCounting&) = delete;
    PageCounting& operator=(const PageCounting&) = delete;

    // Asks the thread to end after its block, without waiting for it.
    void requestStop();
    // The thread has ended: the report read whole, or stopped.
    bool ended() const;
    // Waits for the thread's end.
    void wait();

private:
    std::shared_ptr<std::atomic<bool>> stop_;
    platform::dispatch::Task<void> task_;
};

} // namespace tavelon::ui
