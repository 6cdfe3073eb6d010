#pragma once

// The exchange file on disk: written line by line with every write checked, and read whole.

#include "platform/replacing_file.h"
#include "ui/stocktaking/exchange_file.h"

#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tavelon::ui {

// Writes exchange lines to one file, which goes under its name only once it is whole, with mode
// 0600 (commission passwords go into it). A refused line or a failed write reports why, and
// nothing of the output is kept, since nothing is to be kept of a send that did not complete:
// the file of that name stays as it was. The output then takes no more lines.
class ExchangeFileOutput {
public:
    enum class Creation {
        replace,   // create the file, or replace the one that exists
        exclusive, // create the file; fail when the path exists, also as a symbolic link
    };

    ExchangeFileOutput() = default;
    // An output never closed is abandoned: nothing of it is kept.
    ~ExchangeFileOutput();
    ExchangeFileOutput(const ExchangeFileOutput&) = delete;
    ExchangeFileOutput& operator=(const ExchangeFileOutput&) = delete;

    // Opens the file; on failure reports "Problem z otwarciem pliku" with the path.
    bool open(const wxString& path, Creation creation = Creation::replace);
    // Adds the line; false when the output has failed, now or earlier.
    bool write(const ExchangeLine& line);
    // Adds the item's line as itemLineUtf8 gives it, the usual one without a line of its own;
    // false as write.
    bool writeItemUtf8(std::string_view code, std::string_view mark, std::string_view name,
                       std::string_view path, std::string_view value);
    // Adds lines already made (itemLineUtf8's, one after another) as they are; false as write.
    bool writeLines(std::string_view lines);
    // Writes what is pending, flushes the file to its disk and puts it under its name; false,
    // with the failure reported and nothing kept, when anything of it failed.
    bool close();

    bool isOpen() const { return file_ && file_->fd() >= 0; }
    bool failed() const { return failed_; }
    const wxString& path() const { return path_; }

private:
    bool flush();
    // Writes the bytes to the file, starting the disk on them; false, reported, when it fails.
    bool writeOut(std::string_view bytes);
    // Reports the message and drops what was written.
    void fail(const wxString& message);
    void writeFailed();
    void discard();

    wxString path_;
    std::unique_ptr<platform::ReplacingFile> file_;
    bool failed_ = false;
    std::string pending_;
};

// The whole file into bytes; false with "Problem z otwarciem pliku" or "Problem z odczytem
// pliku" and the path reported.
bool readExchangeFile(const wxString& path, std::string& bytes);

// The results of the file when the file reads and all its lines are good; otherwise none, every
// failure and bad line reported.
std::optional<std::vector<ResultRecord>>
readResultFile(const wxString& path, ResultLayout layout = ResultLayout::exchangeFile);

} // namespace tavelon::ui
