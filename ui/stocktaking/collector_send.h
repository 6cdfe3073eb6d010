#pragma once

// Sending to the collector what the counting commission needs: the item base of the main
// program's view, the lists of locations and the commissions of the chosen stocktaking. All that
// is sent is read before the device is opened, so that a failed read opens nothing; a send
// shows its end message only when the device took all of it. The item base is held a chunk at a
// time, the chunks read before kept in a private temporary file.

#include "ui/stocktaking/collector_exchange.h"

#include <wx/string.h>

#include <cstddef>

namespace tavelon::ui {

// Items of the item base held in memory at once while it is read.
inline constexpr std::size_t sendChunkItems = 5000;

class CollectorSend {
public:
    // The references must outlive the sender.
    CollectorSend(Database& database, MobileDevice& device, ExchangeSink& sink,
                  const ExchangeRequest& request);

    // Each answers true when everything was sent and the end message shown; false when the
    // device keeps no data, the user cancelled opening it, or something failed (logged).
    bool sendItemData();
    // On PostgreSQL the item base is read with each row's fields folded by the server into one
    // text, where their types allow; off, one cell per field, as on other servers.
    void foldRows(bool on) { foldRows_ = on; }
    bool sendLocations();
    // The most items of the item base held in memory at once by the last sendItemData.
    std::size_t mostItemsHeld() const { return mostItemsHeld_; }
    bool sendCommissions();

private:
    // Refuses, with the message, a device that keeps nothing.
    bool deviceStores(const char* refusal);
    // Closes the device after the writes; the end message when it took them all.
    bool finish();

    Database& database_;
    MobileDevice& device_;
    ExchangeSink& sink_;
    const ExchangeRequest& request_;
    bool foldRows_ = true;
    std::size_t mostItemsHeld_ = 0;
};

// The code as sent: with leading zeros on, one "0" in front of a code of even length, so that
// the collector always gets an odd number of characters.
wxString sentItemCode(const wxString& code, bool leadingZeros);

} // namespace tavelon::ui
