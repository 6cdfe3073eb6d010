/*
 * The dialog in which the user picks one exchange with a collector and starts it. Both
 * constructors fill the Implementation with a device, a database pointer and a request, then call
 * build, which makes the radio buttons and binds OK to startClicked. That handler reads the
 * choice, ends the modal loop and passes everything to runExchange, with a WindowExchangeSink that
 * forwards to the current progress sink and prompter. makeCollectorDevice picks the device for a
 * stored collector type.
 */
#include "ui/stocktaking/collector_exchange_dialog.h"

#include "platform/prompter.h"
#include "platform/wx/reentry_guard.h"
#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/cpt720_device.h"
#include "ui/stocktaking/cpt8000_device.h"
#include "ui/stocktaking/file_device_dialog.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/users/user_manager.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/window_helpers.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <utility>

namespace tavelon::ui {

namespace {} // namespace

// Holds the dialog's state and handles its OK button. As a wxEvtHandler it can be the target of
// Bind, and wxWidgets drops the binding when it is destroyed, which happens before the dialog's
// base class goes.
struct CommunicationDialog::Implementation : public wxEvtHandler {
    CommunicationDialog* dialog = nullptr;
    std::unique_ptr<MobileDevice> device;
    // Not owned. It may be null: the dialog still opens, and startClicked reports the missing
    // connection.
    Database* database = nullptr;
    ExchangeRequest request;
    wxRadioButton* receiveRadio = nullptr;
    wxRadioButton* itemBaseRadio = nullptr;
    wxRadioButton* locationsRadio = nullptr;
    // Stays null when the request names no stocktaking, so test it before use.
    wxRadioButton* commissionsRadio = nullptr;
    platform::ReentryGuard starting;

    void build();
    wxRadioButton* addChoice(wxStaticBoxSizer* box, const char* label, const char* explanation,
                             bool first);
    ExchangeKind chosen() const;
    void startClicked(wxCommandEvent& event);
};

// Adds one choice, a bold radio button with its explanation below, and returns the button. Only
// the first call passes first as true: wxRB_GROUP opens the group and the buttons created after it
// join it, so the order of the calls matters.
wxRadioButton* CommunicationDialog::Implementation::addChoice(wxStaticBoxSizer* box,
                                                              const char* label,
                                                              const char* explanation, bool first) {
    // Children of the dialog, not of the box, so that all of them form one group.
    auto* radio = new wxRadioButton(dialog, wxID_ANY, fromUtf8(label), wxDefaultPosition,
                                    wxDefaultSize, first ? wxRB_GROUP : 0);
    setFontWeight(radio, wxFONTWEIGHT_BOLD);
    box->Add(radio, 0, wxEXPAND | wxALL, 2);
    box->Add(new wxStaticText(dialog, wxID_ANY, fromUtf8(explanation)), 0, wxEXPAND | wxALL, 2);
    return radio;
}

// Needs dialog and request to be set already: the dialog is the parent of the controls, and the
// stocktaking name decides which choices exist.
void CommunicationDialog::Implementation::build() {
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(new StaticBitmapCtrl(dialog, wxID_ANY, loadPicture("comm_64.png"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticBitmapCtrl"),
              0, wxALL | wxALIGN_CENTER_VERTICAL, 10);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, dialog, fromUtf8("Rodzaj transmisji"));
    receiveRadio = addChoice(box, "Odbierz &rezultaty spisu",
                             "Odbierz rezultaty spisu, zgromadzone w przenośnym urządzeniu\ni na "
                             "ich podstawie uaktualnij bazę danych przedmiotów.",
                             true);
    itemBaseRadio =
        addChoice(box, "Wyślij bazę wstępną &przedmiotów",
                  "Wyślij informacje o przedmiotach dostępnych w aktualnym widoku\ndo urządzenia "
                  "przenośnego, jako wstępną bazę, w celu wykonania\nspisu.",
                  false);
    locationsRadio = addChoice(box, "Wyślij listę dostępnych &lokalizacji",
                               "Wyślij listę wszystkich dostępnych lokalizacji do urządzenia\n"
                               "przenośnego, w celu wykonania spisu.",
                               false);
    // Commissions belong to one stocktaking, so without a name the choice is not offered. When it
    // is offered it is also the one preselected; otherwise receiving is.
    if (!request.stocktakingName.empty())
        commissionsRadio = addChoice(box, "Wyślij listę &komisji",
                                     "Wyślij listę wszystkich komisji dla wybranego spisu do "
                                     "urządzenia\nprzenośnego, w celu wykonania spisu.",
                                     false);
    (commissionsRadio ? commissionsRadio : receiveRadio)->SetValue(true);
    column->Add(box, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    column->Add(okCancelRow(dialog), 0, wxEXPAND);
    main->Add(column, 1, wxEXPAND | wxALL, 5);

    // startClicked does not skip the event, so the dialog's own handling of OK does not follow and
    // closing is left to startClicked.
    dialog->Bind(wxEVT_BUTTON, &Implementation::startClicked, this, wxID_OK);
    dialog->SetSizer(main);
    dialog->fitToContent();
}

// Tests the three buttons that are always there and takes commissions as what remains. This way
// the pointer that may be null is never touched; without that button, one of the other three is
// selected, as build preselects receiving.
ExchangeKind CommunicationDialog::Implementation::chosen() const {
    if (receiveRadio->GetValue())
        return ExchangeKind::receiveResults;
    if (itemBaseRadio->GetValue())
        return ExchangeKind::sendItemBase;
    if (locationsRadio->GetValue())
        return ExchangeKind::sendLocations;
    return ExchangeKind::sendCommissions;
}

void CommunicationDialog::Implementation::startClicked(wxCommandEvent&) {
    // The turn is held until the handler returns, so it covers the whole exchange. A click that
    // comes in while an earlier one is still being handled gets no turn and is ignored.
    const auto turn = starting.enter(dialog->FindWindow(wxID_OK));
    if (!turn)
        return;
    // Hidden at once; the exchange runs before the modal loop ends, its windows owned by the
    // hidden dialog.
    const ExchangeKind kind = chosen();
    // EndModal only asks the loop to finish, and the code below still runs first. The dialog's
    // result is therefore wxID_OK whether the exchange completes, fails or finds no database; it
    // tells the caller only that a start was asked for.
    dialog->EndModal(wxID_OK);
    if (!database) {
        wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
        return;
    }
    WindowExchangeSink sink;
    runExchange(kind, *database, *device, sink, request);
}

// Builds the request from the main program's plain values and takes the database and the user from
// their global accessors. The device is made with this dialog as the parent for its windows.
CommunicationDialog::CommunicationDialog(wxWindow* parent, const wxString& collectorType,
                                         const wxString& transmissionParams,
                                         const wxString& viewSql, bool leadingZeros,
                                         const wxString& stocktakingName, RefreshCallback refresh,
                                         DifferencesCallback differences, const wxPoint& position)
    : DialogBase(parent, wxID_ANY, fromUtf8("Komunikacja z urządzeniem przenośnym"), position,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
    , d_(std::make_unique<Implementation>()) {
    d_->dialog = this;
    d_->device = makeCollectorDevice(collectorType, this);
    d_->database = Database::get();
    ExchangeRequest& request = d_->request;
    request.transmissionParams = transmissionParams;
    request.viewSql = viewSql;
    request.leadingZeros = leadingZeros;
    request.stocktakingName = stocktakingName;
    // Without a user manager the name stays empty.
    if (const UserManager* users = UserManager::get())
        request.userName = users->userName();
    // Wrapped only when set: a std::function holding a lambda is never empty, so wrapping a null
    // callback would hide from the receiver that there is nothing to call. The lambda keeps its
    // own copy, as the parameter is gone once the constructor returns.
    if (refresh)
        request.refresh = [refresh] { refresh(); };
    if (differences)
        request.showDifferences = [differences](const wxString& name) {
            // The UTF-8 text is a temporary that lives until this call returns, so a callback that
            // needs the name later must copy it.
            differences(name.utf8_string().c_str());
        };
    d_->build();
}

// Takes ready-made parts instead of looking them up. The dialog becomes the owner of the device,
// which must not be null because startClicked and device() dereference it; the database stays the
// caller's and has to outlive the exchange.
CommunicationDialog::CommunicationDialog(wxWindow* parent, std::unique_ptr<MobileDevice> device,
                                         Database* database, ExchangeRequest request,
                                         const wxPoint& position)
    : DialogBase(parent, wxID_ANY, fromUtf8("Komunikacja z urządzeniem przenośnym"), position,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
    , d_(std::make_unique<Implementation>()) {
    d_->dialog = this;
    d_->device = std::move(device);
    d_->database = database;
    d_->request = std::move(request);
    d_->build();
}

CommunicationDialog::~CommunicationDialog() {
    // The device first: its windows' parent is this dialog.
    d_->device.reset();
}

// The reference is valid only as long as the dialog, which owns the device.
MobileDevice& CommunicationDialog::device() const {
    return *d_->device;
}

const ExchangeRequest& CommunicationDialog::request() const {
    return d_->request;
}

ExchangeKind CommunicationDialog::chosenExchange() const {
    return d_->chosen();
}

// Only the file device is given the parent. For example "cpt-720" gives a Cpt720Device, while ""
// or an unknown type leaves the switch and gives the file device, so the result does not depend on
// the stored text being valid.
std::unique_ptr<MobileDevice> makeCollectorDevice(const wxString& collectorType, wxWindow* parent) {
    switch (collectorKind(collectorType)) {
    case CollectorKind::cpt720:
        return std::make_unique<Cpt720Device>();
    case CollectorKind::cpt8000:
        return std::make_unique<Cpt8000Device>();
    case CollectorKind::exchangeFile:
        break;
    }
    return makeFileDevice(parent);
}

// Looked up at each call and not kept, so the sink holds no state of its own.
platform::ProgressSink& WindowExchangeSink::progress() {
    return platform::ProgressSink::current();
}

// The caption is wxWidgets' own default message box title in the current language. Both texts are
// converted because the prompter takes UTF-8 strings.
void WindowExchangeSink::notice(const wxString& text) {
    platform::Prompter::current().message(platform::MessageKind::Information,
                                          wxGetTranslation(wxMessageBoxCaptionStr).utf8_string(),
                                          text.utf8_string());
}

} // namespace tavelon::ui
