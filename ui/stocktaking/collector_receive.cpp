#include "ui/stocktaking/collector_receive.h"

#include <wx/log.h>

namespace tavelon::ui {

bool receiveResults(Database&, MobileDevice&, ExchangeSink&, const ExchangeRequest&) {
    // Nothing is opened until receiving is built.
    wxLogError("%s", wxString::FromUTF8("Odbieranie rezultatów spisu nie jest jeszcze dostępne."));
    return false;
}

} // namespace tavelon::ui
