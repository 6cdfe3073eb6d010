#pragma once

// Receiving stocktaking results, without windows: every record the device gives is read and
// written to the receive's journal first, then all of them move their items to the received
// locations in one transaction, each applied item leaving one new version in the history. A
// record whose item already holds what it says changes nothing, so receiving the same results
// twice changes nothing the second time. Any unknown key or bad record, and any failure, rolls
// everything back and keeps the journal.

#include "ui/stocktaking/mobile_device.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>

namespace tavelon::ui {

class Database;

// How a receive shows that it is working.
class ReceiveProgress {
public:
    virtual ~ReceiveProgress() = default;
    // Before the record of this number (from 1) is read.
    virtual void reading(int number) = 0;
    // The work is over; messages follow.
    virtual void finished() = 0;
};

class NoReceiveProgress : public ReceiveProgress {
public:
    void reading(int) override {}
    void finished() override {}
};

struct ReceiveRequest {
    // Handed to the device's open unchanged.
    wxString transmissionParams;
    // A received key that begins with "0" loses that one character.
    bool leadingZeros = false;
    // The stocktaking the communication was opened for; empty from the main window.
    wxString stocktakingName;
    // Recorded as the person who modified the items.
    wxString userName;
    // Called after the commit; either may be empty.
    std::function<void()> refresh;
    std::function<void(const wxString& stocktaking)> showDifferences;
};

struct ReceiveResult {
    enum class End {
        notStarted, // no key columns, no journal, or the device opened nothing
        committed,
        failed, // rolled back; reported
    };
    End end = End::notStarted;
    // Records read from the device.
    std::size_t records = 0;
    // Items changed, and items whose row already held what their record said.
    std::size_t moved = 0;
    std::size_t unchanged = 0;
    // The journal kept after a failure; empty when none was.
    wxString journal;
    // The stocktaking handed to showDifferences; empty when none was.
    wxString reportedStocktaking;
};

// Runs one receive on the device against the asset table "Tavelon" of the database. The end
// message goes through the prompter, errors to the log.
ReceiveResult receiveResults(Database& database, MobileDevice& device,
                             const ReceiveRequest& request, ReceiveProgress& progress);

// The stocktaking whose differences report follows a receive: the given one when it is open,
// else the open one that started first. Empty, with the reason logged, when there is none or
// when two open ones started on that same first date.
wxString stocktakingToReport(Database& database, const wxString& given);

} // namespace tavelon::ui
