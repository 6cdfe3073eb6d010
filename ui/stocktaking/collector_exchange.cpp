/*
 * Turns a stored collector type into a device kind and carries out one exchange with a device,
 * from the choice made to a yes or no result. runExchange logs the start, hands over to exchange
 * and logs the outcome. exchange picks the work by kind: a receive goes to
 * receiveStocktakingResults, the three sends to methods of one CollectorSend built over the same
 * database, device, sink and request. The device is passed in ready made, so collectorKind plays
 * no part in the run itself.
 */
#include "ui/stocktaking/collector_exchange.h"

#include "ui/stocktaking/collector_receive.h"
#include "ui/stocktaking/collector_send.h"
#include "ui/stocktaking/receive_results.h"

#include <wx/log.h>

namespace tavelon::ui {

CollectorKind collectorKind(const wxString& collectorType) {
    // The false argument turns off case sensitivity, so "cpt-8000" matches too. The rest of the
    // text must match whole: "CPT-8000 " with a trailing space falls through to the exchange file.
    if (collectorType.IsSameAs("CPT-8000", false))
        return CollectorKind::cpt8000;
    if (collectorType.IsSameAs("CPT-720", false))
        return CollectorKind::cpt720;
    return CollectorKind::exchangeFile;
}

namespace {

const char* kindName(ExchangeKind kind) {
    // No default branch, so a compiler that checks switches over enums can point out a kind added
    // later without a name.
    switch (kind) {
    case ExchangeKind::receiveResults:
        return "Receiving stocktaking results";
    case ExchangeKind::sendItemBase:
        return "Sending the item base";
    case ExchangeKind::sendLocations:
        return "Sending the location lists";
    case ExchangeKind::sendCommissions:
        return "Sending the commissions";
    }
    return "Exchange";
}

bool exchange(ExchangeKind kind, Database& database, MobileDevice& device, ExchangeSink& sink,
              const ExchangeRequest& request) {
    CollectorSend send(database, device, sink, request);
    switch (kind) {
    case ExchangeKind::receiveResults: {
        const ReceiveResult result = receiveStocktakingResults(database, device, sink, request);
        wxLogGeneric(wxLOG_Debug, "Receive: %zu records read, %zu items moved, %zu unchanged%s%s",
                     result.records, result.moved, result.unchanged,
                     result.journal.empty() ? "" : ", journal kept in ", result.journal);
        // The counts are logged whatever the end was, but only a committed receive counts as
        // success; every other end gives false.
        return result.end == ReceiveResult::End::committed;
    }
    case ExchangeKind::sendItemBase:
        return send.sendItemData();
    case ExchangeKind::sendLocations:
        return send.sendLocations();
    case ExchangeKind::sendCommissions:
        return send.sendCommissions();
    }
    return false;
}

} // namespace

bool runExchange(ExchangeKind kind, Database& database, MobileDevice& device, ExchangeSink& sink,
                 const ExchangeRequest& request) {
    // What support needs to follow an exchange: what ran, over which link, and how it ended.
    wxLogGeneric(wxLOG_Debug, "%s: link \"%s\", stocktaking \"%s\"", kindName(kind),
                 request.transmissionParams, request.stocktakingName);
    const bool done = exchange(kind, database, device, sink, request);
    wxLogGeneric(wxLOG_Debug, "%s: %s", kindName(kind), done ? "finished" : "failed or cancelled");
    return done;
}

} // namespace tavelon::ui
