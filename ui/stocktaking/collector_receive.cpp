/*
 * Reduces the detailed result of the stocktaking receive to a yes or no: any end but committed
 * gives false.
 */
#include "ui/stocktaking/collector_receive.h"

#include "ui/stocktaking/receive_results.h"

namespace tavelon::ui {

bool receiveResults(Database& database, MobileDevice& device, ExchangeSink& sink,
                    const ExchangeRequest& request) {
    return receiveStocktakingResults(database, device, sink, request).end ==
           ReceiveResult::End::committed;
}

} // namespace tavelon::ui
