#pragma once

// A report page put together in order from pieces of text. The bulk of a large page, its item
// rows, goes into a private temporary file as it is made, so that a page of a million rows
// holds one chunk of text in memory; the whole page is then written into a file of its own
// for the report window to load.

#include "platform/file_descriptor.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {
class ScratchFolder;
}

namespace tavelon::accounting {

// A temporary file could not be made, written or read (no room, no private folder).
class ReportPageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReportPage {
public:
    ReportPage() = default;
    explicit ReportPage(std::string text);
    ~ReportPage();
    ReportPage(ReportPage&&) noexcept;
    ReportPage& operator=(ReportPage&&) noexcept;
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    // A page whose text goes into a temporary file whenever more than chunkBytes of it is
    // held; the file has no name, so nothing of it stays behind whatever happens.
    static ReportPage spooled(std::size_t chunkBytes = std::size_t{1} << 20);

    void append(std::string_view text);
    // The other page's pieces after this page's, moved.
    void append(ReportPage&& other);
    void prepend(std::string text);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The whole page as one text.
    std::string str() const;
    // Writes the whole page to the descriptor in chunks; a ReportPageError once stop, when
    // given, is set.
    void writeTo(int fd, const std::atomic<bool>* stop = nullptr) const;

private:
    struct Spool;
    struct Piece {
        std::string text;
        std::unique_ptr<Spool> spool;
    };
    void spill();

    std::vector<Piece> pieces_;
    std::size_t chunkBytes_ = 0;
};

// A page written whole into a new file (mode 0600) in a scratch folder of the user's private
// runtime folder, both removed when the object goes: the report window loads it while the
// object lives. The folder is held while it lives and a start after a kill removes it.
class ReportPageFile {
public:
    // Set, stop ends the writing: a ReportPageError, and nothing of the file stays.
    explicit ReportPageFile(const ReportPage& page, const std::atomic<bool>* stop = nullptr);
    ~ReportPageFile();
    ReportPageFile(const ReportPageFile&) = delete;
    ReportPageFile& operator=(const ReportPageFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::unique_ptr<platform::ScratchFolder> folder_;
    std::filesystem::path path_;
};

} // namespace tavelon::accounting
