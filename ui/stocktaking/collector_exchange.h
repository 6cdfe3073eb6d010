#pragma once

// One exchange of stocktaking data with a collector, without windows: what the communication
// dialog was given, the exchange the user chose, and what the exchange shows the user. The
// dialog runs the exchange through runExchange; sending is CollectorSend's, receiving
// receiveResults'.

#include "platform/progress.h"

#include <wx/string.h>

#include <functional>

namespace tavelon::ui {

class Database;
class MobileDevice;

// What an exchange shows the user besides the errors it logs.
class ExchangeSink {
public:
    virtual ~ExchangeSink() = default;

    // Where the exchange shows its progress: a run that counts without a known end and cannot
    // be stopped.
    virtual platform::ProgressSink& progress() = 0;
    // A message box the user acknowledges ("Zakonczono wysyłanie danych.").
    virtual void notice(const wxString& text) = 0;
};

// What the main program gave the communication dialog.
struct ExchangeRequest {
    // Handed unchanged to the device's open.
    wxString transmissionParams;
    // The main program's current view of the asset table: the item base.
    wxString viewSql;
    // Item codes are sent with an odd number of characters, and a received one loses one
    // leading "0".
    bool leadingZeros = false;
    // The chosen stocktaking, empty when none.
    wxString stocktakingName;
    // Who is logged in: what a receive writes as the person modifying.
    wxString userName;
    // The main program's functions, called after a committed receive; either may be empty.
    std::function<void()> refresh;
    std::function<void(const wxString& stocktaking)> showDifferences;
};

// The four exchanges, in the order of the dialog's choices.
enum class ExchangeKind {
    receiveResults,
    sendItemBase,
    sendLocations,
    sendCommissions,
};

// The device kind a stored collector type names, compared without regard to letter case as the
// settings dialog matches it; anything else, the empty text included, is the exchange file.
enum class CollectorKind {
    exchangeFile,
    cpt720,
    cpt8000,
};
CollectorKind collectorKind(const wxString& collectorType);

// Runs the chosen exchange on the device: true when it completed (a send reached its end
// message, a receive was committed).
bool runExchange(ExchangeKind kind, Database& database, MobileDevice& device, ExchangeSink& sink,
                 const ExchangeRequest& request);

} // namespace tavelon::ui
