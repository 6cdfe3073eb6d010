#pragma once

// The journal of a receive: every stocktaking result read from the collector, written as a
// result line of the exchange file before anything of the receive is applied. Collectors let go
// of a record once it was read, so until the receive has been committed the journal is the
// only copy: it is removed after the commit and kept after any failure, to be received again
// through the exchange file device. It is written in the private temporary folder, which the
// system empties when the user logs out, so a kept journal moves to the per-user data folder.

#include "platform/dispatch.h"
#include "platform/file_descriptor.h"
#include "ui/stocktaking/exchange_file.h"

#include <wx/string.h>

#include <cstddef>

namespace tavelon::ui {

class ReceiveJournal {
public:
    ReceiveJournal() = default;
    // A journal neither removed nor kept explicitly stays on disk: it may hold records.
    ~ReceiveJournal() = default;
    ReceiveJournal(const ReceiveJournal&) = delete;
    ReceiveJournal& operator=(const ReceiveJournal&) = delete;

    // Creates a new file, for the owner only, in the private temporary folder; false with the
    // failure reported.
    bool create();
    // Appends the record's line and hands it to the system at once, so that it outlives the
    // program. A value the file cannot carry (a TAB or line end inside a field, a character
    // beyond Windows-1250) is written as a blank or "?" and logged as a warning. False, reported
    // once, when the file could not be written.
    bool append(const ResultRecord& record);
    // Starts putting what was written on the disk itself on a thread of its own, so that the
    // receive goes on meanwhile; sync() waits for it.
    void startSync();
    // Puts what was written on the disk itself, or waits until the sync started has done so;
    // false, reported, when that failed.
    bool sync();
    // Removes the file: the records it held are safe elsewhere, or there were none.
    void remove();
    // Moves the file to the folder of kept journals, $XDG_DATA_HOME/tavelon/odebrane (else
    // ~/.local/share/tavelon/odebrane), for the owner only; path() then names it there. False,
    // reported, when it could not be moved: it stays where it was, still named by path().
    bool keep();

    const wxString& path() const { return path_; }
    std::size_t records() const { return records_; }
    // Whether every record read so far reached the file.
    bool complete() const { return !failed_; }

private:
    wxString path_;
    platform::FileDescriptor fd_{-1};
    std::size_t records_ = 0;
    bool failed_ = false;
    // The sync started: 0, or the errno of its failure. Last, so that it ends before the file
    // is closed.
    platform::dispatch::Task<int> syncing_;
};

} // namespace tavelon::ui
