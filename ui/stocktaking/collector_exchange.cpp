#include "ui/stocktaking/collector_exchange.h"

#include "ui/stocktaking/collector_receive.h"
#include "ui/stocktaking/collector_send.h"

namespace tavelon::ui {

CollectorKind collectorKind(const wxString& collectorType) {
    if (collectorType.IsSameAs("CPT-8000", false))
        return CollectorKind::cpt8000;
    if (collectorType.IsSameAs("CPT-720", false))
        return CollectorKind::cpt720;
    return CollectorKind::exchangeFile;
}

bool runExchange(ExchangeKind kind, Database& database, MobileDevice& device, ExchangeSink& sink,
                 const ExchangeRequest& request) {
    CollectorSend send(database, device, sink, request);
    switch (kind) {
    case ExchangeKind::receiveResults:
        return receiveResults(database, device, sink, request);
    case ExchangeKind::sendItemBase:
        return send.sendItemData();
    case ExchangeKind::sendLocations:
        return send.sendLocations();
    case ExchangeKind::sendCommissions:
        return send.sendCommissions();
    }
    return false;
}

} // namespace tavelon::ui
