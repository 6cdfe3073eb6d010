/*
 * Checks a saved workbook by reading one worksheet straight out of its zip container.
 * checkWorkbookSheet opens the file, findMember goes from the end record through the directory to
 * the offset of the member's data, and that data is then inflated block by block while row tags
 * are counted. The sheet's text is not held whole: just the current block and a short tail of the
 * text before it are kept.
 */
#include "ui/transfer/workbook_check.h"

#include "platform/file_descriptor.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

namespace {

// Builds the number from its last byte down, so the host's byte order does not matter: 50 4b 05 06
// gives 0x06054b50. At most four bytes fit the result.
std::uint32_t little(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// Reads the bytes at the offset; false when the file has fewer.
bool readAt(int fd, off_t offset, unsigned char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Where the member's data begins and how it is stored; false when the container does not
// name it (the container's directory at its end, as the zip format has it).
bool findMember(int fd, off_t fileSize, std::string_view name, off_t& dataStart,
                std::uint32_t& method) {
    // The end record is 22 bytes plus a comment of at most 65535, whose length is a 16-bit field,
    // so the record begins within this tail.
    constexpr off_t tailMax = 65535 + 22;
    const off_t tailSize = std::min(fileSize, tailMax);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (tailSize < 22 || !readAt(fd, fileSize - tailSize, tail.data(), tail.size()))
        return false;
    // Starts one past the last place where a full record fits, since the loop steps down before it
    // looks; a 22-byte tail is tested at 0 alone.
    std::size_t end = tail.size() - 22 + 1;
    do {
        --end;
    } while (end > 0 && little(&tail[end], 4) != 0x06054b50);
    if (little(&tail[end], 4) != 0x06054b50)
        return false;
    const std::uint32_t entries = little(&tail[end + 10], 2);
    const std::uint32_t directorySize = little(&tail[end + 12], 4);
    const std::uint32_t directoryAt = little(&tail[end + 16], 4);
    if (directoryAt + static_cast<off_t>(directorySize) > fileSize)
        return false;
    std::vector<unsigned char> directory(directorySize);
    if (!readAt(fd, directoryAt, directory.data(), directory.size()))
        return false;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < entries && at + 46 <= directory.size(); ++i) {
        if (little(&directory[at], 4) != 0x02014b50)
            return false;
        const std::uint32_t nameLength = little(&directory[at + 28], 2);
        const std::uint32_t extraLength = little(&directory[at + 30], 2);
        const std::uint32_t commentLength = little(&directory[at + 32], 2);
        if (at + 46 + nameLength > directory.size())
            return false;
        const std::string_view entryName(reinterpret_cast<const char*>(&directory[at + 46]),
                                         nameLength);
        if (entryName == name) {
            method = little(&directory[at + 10], 2);
            const std::uint32_t local = little(&directory[at + 42], 4);
            unsigned char header[30];
            if (!readAt(fd, local, header, sizeof header) || little(header, 4) != 0x04034b50)
                return false;
            // The local header has its own name and extra lengths, and the data follows both: a
            // header at 1000 with a 24-byte name and no extra field gives 1000 + 30 + 24 = 1054.
            dataStart = local + 30 + static_cast<off_t>(little(&header[26], 2)) +
                        static_cast<off_t>(little(&header[28], 2));
            return true;
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return false;
}

} // namespace

WorkbookSheetCheck checkWorkbookSheet(const std::filesystem::path& path, int number) {
    WorkbookSheetCheck check;
    const platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
        check.error = errno;
        return check;
    }
    off_t at = 0;
    std::uint32_t method = 0;
    // Set ahead so that the early returns below report a failure; only a finished stream clears
    // it.
    check.error = EIO;
    const std::string member = "xl/worksheets/sheet" + std::to_string(number) + ".xml";
    // The spreadsheet library deflates every member.
    if (!findMember(fd.get(), status.st_size, member, at, method) || method != 8)
        return check;

    z_stream stream{};
    // Negative window bits make zlib expect raw deflate data, as zip stores it, without a zlib
    // header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return check;
    constexpr std::string_view rowStart = "<row ";
    constexpr std::string_view sheetEnd = "</worksheet>";
    std::vector<unsigned char> in(256 * 1024);
    std::vector<unsigned char> out(1024 * 1024);
    // The end of the text seen so far, so that a row's tag cut between two blocks counts once.
    std::string carry;
    bool ended = false;
    int result = Z_OK;
    std::string text;
    while (!ended) {
        const ssize_t got = ::pread(fd.get(), in.data(), in.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        at += got;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(got);
        // One input block may inflate to more than the output buffer holds. A full buffer means
        // more may be pending, so inflate runs again before the next read.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                inflateEnd(&stream);
                return check;
            }
            text.assign(carry);
            text.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
            // A match lying wholly in the carry was counted last time. With 16 carried characters,
            // a tag starting at 11 ends at 16 and is skipped; one starting at 13 ends at 18 and
            // counts now.
            for (std::size_t found = text.find(rowStart); found != std::string::npos;
                 found = text.find(rowStart, found + 1))
                if (found + rowStart.size() > carry.size())
                    ++check.rows;
            // Sixteen characters cover a split row tag, and also the 12-character closing tag with
            // up to four white space characters after it.
            const std::size_t keep = std::min<std::size_t>(text.size(), 16);
            carry = text.substr(text.size() - keep);
            ended = result == Z_STREAM_END;
        } while (!ended && stream.avail_out == 0);
    }
    inflateEnd(&stream);
    check.readable = ended;
    check.error = ended ? 0 : EIO;
    // Trailing white space aside, the sheet's text ends with its closing tag.
    while (!carry.empty() && (carry.back() == '\n' || carry.back() == '\r' || carry.back() == ' '))
        carry.pop_back();
    check.whole = ended && carry.ends_with(sheetEnd);
    return check;
}

} // namespace tavelon::ui
