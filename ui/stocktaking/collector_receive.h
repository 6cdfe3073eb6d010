#pragma once

// Receiving stocktaking results from the collector into the asset table.

#include "ui/stocktaking/collector_exchange.h"

namespace tavelon::ui {

// Reads the device's records and moves every item found to its received locations, all in one
// transaction; true when the receive was committed.
bool receiveResults(Database& database, MobileDevice& device, ExchangeSink& sink,
                    const ExchangeRequest& request);

} // namespace tavelon::ui
