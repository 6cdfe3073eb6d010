#pragma once

// The dialog "Komunikacja z urządzeniem przenośnym": the user chooses one exchange with the
// collector (receive the stocktaking results, send the item base, the location lists or the
// commissions of the chosen stocktaking); OK hides the dialog and runs it at once, with the
// hidden dialog as the parent of the exchange's windows. Cancel runs nothing.

#include "platform/wx/dialog_base.h"
#include "ui/stocktaking/collector_exchange.h"

#include <memory>

namespace tavelon::ui {

class Database;
class MobileDevice;

// The main program's functions the dialog is given.
using RefreshCallback = void (*)();
using DifferencesCallback = void (*)(const char* stocktakingName);

class CommunicationDialog : public platform::DialogBase {
public:
    // The device is the one the collector type names (collectorKind); the exchanges run on the
    // library's database as the user logged in now.
    CommunicationDialog(wxWindow* parent, const wxString& collectorType,
                        const wxString& transmissionParams, const wxString& viewSql,
                        bool leadingZeros, const wxString& stocktakingName, RefreshCallback refresh,
                        DifferencesCallback differences,
                        const wxPoint& position = wxDefaultPosition);
    // The same with a device and a database of the caller's.
    CommunicationDialog(wxWindow* parent, std::unique_ptr<MobileDevice> device, Database* database,
                        ExchangeRequest request, const wxPoint& position = wxDefaultPosition);
    ~CommunicationDialog() override;

    CommunicationDialog(const CommunicationDialog&) = delete;
    CommunicationDialog& operator=(const CommunicationDialog&) = delete;

    MobileDevice& device() const;
    const ExchangeRequest& request() const;
    // The exchange the set radio button names.
    ExchangeKind chosenExchange() const;

    struct Implementation;

private:
    std::unique_ptr<Implementation> d_;
};

// The device for a stored collector type, its windows owned by the parent.
std::unique_ptr<MobileDevice> makeCollectorDevice(const wxString& collectorType, wxWindow* parent);

// What the exchanges show through windows: the library's progress window (the installed
// progress sink) and notices through the prompter in use, which logs them and owns its box.
class WindowExchangeSink : public ExchangeSink {
public:
    platform::ProgressSink& progress() override;
    void notice(const wxString& text) override;
};

} // namespace tavelon::ui
