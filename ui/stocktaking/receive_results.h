#pragma once

// Receiving stocktaking results, without windows: every record the device gives is read and
// written to the receive's journal first, then all of them move their items to the received
// locations in one transaction, each applied item leaving one new version in the history. A
// record whose item already holds what it says changes nothing, so receiving the same results
// twice changes nothing the second time. Any unknown key or bad record, and any failure, rolls
// everything back and keeps the journal. The records wait on the server in a temporary table of
// the session, and the rows are compared and written a chunk at a time, so memory holds a chunk
// whatever the register's size.

#include "ui/stocktaking/collector_exchange.h"

#include <wx/string.h>

#include <cstddef>

namespace tavelon::ui {

// Received keys held before they are written to the server together, and asset rows read and
// written together.
inline constexpr std::size_t receiveChunkRecords = 5000;

struct ReceiveResult {
    enum class End {
        notStarted, // no key columns, no journal, or the device opened nothing
        committed,
        failed, // rolled back; reported
    };
    End end = End::notStarted;
    // Records read from the device.
    std::size_t records = 0;
    // Items whose location changed, and the others (a record may change only the date, source
    // or value, which leaves a version in the history all the same).
    std::size_t moved = 0;
    std::size_t unchanged = 0;
    // The most records held in memory at once while the receive ran: the last one of each
    // received key of a chunk (and the refused ones named in the report); the rest are only in
    // the journal and on the server.
    std::size_t held = 0;
    // The journal kept after a failure; empty when none was.
    wxString journal;
    // The stocktaking handed to showDifferences; empty when none was.
    wxString reportedStocktaking;
};

// Runs one receive on the device against the asset table "Tavelon" of the database, with the
// request's settings and functions. The progress and the end message go to the sink, errors to
// the log.
ReceiveResult receiveStocktakingResults(Database& database, MobileDevice& device,
                                        ExchangeSink& sink, const ExchangeRequest& request);

// The stocktaking whose differences report follows a receive: the given one when it is open,
// else the open one that started first. Empty, with the reason logged, when there is none or
// when two open ones started on that same first date.
wxString stocktakingToReport(Database& database, const wxString& given);

} // namespace tavelon::ui
