#pragma once

// The dialog "Communication settings": a port and its line settings edited within the limits of
// the device that will use them. It neither reads nor writes the settings table; the rules it
// follows are CommSettingsRules'.

#include "platform/wx/dialog_base.h"
#include "ui/ports/comm_settings.h"

#include <array>
#include <set>

class wxCheckBox;
class wxChoice;

namespace tavelon::ui {

class CommSettingsDialog : public platform::DialogBase {
public:
    using Flags = CommSettingsRules::Flags;
    using enum CommSettingsRules::Flags;

    // Builds the dialog with the controls enabled by the flags, showing the default settings.
    CommSettingsDialog(wxWindow* parent, std::set<Flags> flags,
                       const wxPoint& position = wxDefaultPosition);
    ~CommSettingsDialog() override;

    // Shows the settings as they are: neither the flags nor the infrared rule are applied.
    void setSettings(const CommSettings& settings);
    // The settings the controls show.
    CommSettings settings() const;
    // Enables every control as the flags allow.
    void applyFlags();

    // The user's choices; a refused one is logged as an error and its control set back.
    void portChoiceSelected(wxCommandEvent& event);
    void speedChoiceSelected(wxCommandEvent& event);
    void dataBitsChoiceSelected(wxCommandEvent& event);
    void stopBitsChoiceSelected(wxCommandEvent& event);
    void parityChoiceSelected(wxCommandEvent& event);
    void rtsCtsCheckClicked(wxCommandEvent& event);
    void xonXOffCheckClicked(wxCommandEvent& event);
    void irTransCheckClicked(wxCommandEvent& event);

private:
    // The controls in the order of CommSettingsRules::Control.
    std::array<wxWindow*, CommSettingsRules::controlCount> controls() const;
    CommSettingsRules::State state() const;
    void show(const CommSettingsRules::State& state);
    void react(CommSettingsRules::Control control, int value);

    const CommSettingsRules rules_;
    wxChoice* portChoice = nullptr;
    wxChoice* speedChoice = nullptr;
    wxChoice* dataBitsChoice = nullptr;
    wxChoice* stopBitsChoice = nullptr;
    wxChoice* parityChoice = nullptr;
    wxCheckBox* dtrCheck = nullptr;
    wxCheckBox* rtsCtsCheck = nullptr;
    wxCheckBox* xonXOffCheck = nullptr;
    wxCheckBox* irTransCheck = nullptr;
};

// The editors' round: reads the stored text (without the DTR field) into default settings,
// shows the dialog with the flags and, on OK, replaces the text with the edited settings. False
// with the text unchanged on Cancel, and without showing anything when the text does not read
// (an empty text reads as the defaults only when emptyIsDefault is set).
bool editPortSettings(wxWindow* parent, const std::set<CommSettingsDialog::Flags>& flags,
                      wxString& text, bool emptyIsDefault);

} // namespace tavelon::ui
