// The port settings dialog on a real display, driven through its controls as a user drives it.
#include "ui/ports/comm_settings_dialog.h"

#include "platform/wx/window_fit.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::ExpectedModals;
using tavelon::test::whenRunning;
using tavelon::ui::CommSettings;
using tavelon::ui::CommSettingsDialog;
using tavelon::ui::testing::ErrorLog;

namespace {

using Flags = std::set<CommSettingsDialog::Flags>;

// The flag sets of the settings dialog's two editors.
const Flags labelPrinter = {
    CommSettingsDialog::standardSpeedsOnly, CommSettingsDialog::noDataBitsBelow7,
    CommSettingsDialog::noOneAndHalfStopBits, CommSettingsDialog::noMarkSpaceParity,
    CommSettingsDialog::noDualFlowControl};
const Flags collector = {
    CommSettingsDialog::noLptPorts,        CommSettingsDialog::standardSpeedsOnly,
    CommSettingsDialog::noDataBitsBelow7,  CommSettingsDialog::noOneAndHalfStopBits,
    CommSettingsDialog::noMarkSpaceParity, CommSettingsDialog::noDualFlowControl,
    CommSettingsDialog::dtrFixed,          CommSettingsDialog::infraredAvailable};

// The dialog's controls in their order: port, speed, data bits, stop bits, parity choices;
// DTR/DSR, RTS/CTS, XON/XOFF and infrared boxes.
struct Controls {
    explicit Controls(wxWindow* dialog)
        : choices(controlsOf<wxChoice>(dialog))
        , checks(controlsOf<wxCheckBox>(dialog)) {
        EXPECT_EQ(choices.size(), 5u);
        EXPECT_EQ(checks.size(), 4u);
    }
    // The enabled controls by name.
    std::string enabled() const {
        const char* names[] = {"port", "speed",  "dataBits", "stopBits", "parity",
                               "dtr",  "rtsCts", "xonXOff",  "irTrans"};
        std::string text;
        for (std::size_t i = 0; i < 9; ++i) {
            const wxWindow* control =
                i < 5 ? static_cast<wxWindow*>(choices[i]) : static_cast<wxWindow*>(checks[i - 5]);
            if (control->IsEnabled())
                text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
        return text;
    }
    // A user's choice: the control takes it, then its event goes out.
    void choose(int choice, int index) const {
        wxChoice* control = choices.at(choice);
        control->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, control->GetId());
        event.SetEventObject(control);
        event.SetInt(index);
        control->ProcessWindowEvent(event);
    }
    void click(int check, bool on) const {
        wxCheckBox* control = checks.at(check);
        control->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, control->GetId());
        event.SetEventObject(control);
        event.SetInt(on);
        control->ProcessWindowEvent(event);
    }

    std::vector<wxChoice*> choices;
    std::vector<wxCheckBox*> checks;
};

TEST(CommSettingsDialogWindow, TheEditorsFlagSetsEnableTheirControls) {
    const struct {
        Flags flags;
        const char* enabled;
    } cases[] = {
        {labelPrinter, "port speed dataBits stopBits parity dtr rtsCts xonXOff"},
        {collector, "port speed dataBits stopBits parity rtsCts xonXOff irTrans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        CommSettingsDialog dialog(nullptr, c.flags);
        const Controls controls(&dialog);
        EXPECT_EQ(controls.enabled(), c.enabled);
        // Built on the default settings, one and a half stop bits with a decimal comma.
        EXPECT_EQ(dialog.settings(), CommSettings());
        EXPECT_EQ(controls.choices[3]->GetString(1), "1,5");
        EXPECT_EQ(controls.choices[0]->GetString(5), "LPT 2");
        EXPECT_EQ(dialog.GetTitle(), wxGetTranslation("Communication settings"));
    }
}

TEST(CommSettingsDialogWindow, ARefusedChoiceIsResetWithItsMessage) {
    CommSettingsDialog dialog(nullptr, collector);
    CommSettings loaded;
    ASSERT_TRUE(loaded.fromString("COM3,19200,N,8,1,XON/XOFF,RS", false));
    dialog.setSettings(loaded);
    const Controls controls(&dialog);
    ErrorLog errors;

    controls.choose(0, 5); // LPT 2
    EXPECT_EQ(controls.choices[0]->GetSelection(), 0);
    controls.choose(1, 7); // 14400
    EXPECT_EQ(controls.choices[1]->GetSelection(), 6);
    controls.choose(1, 11);  // 57600 is accepted
    controls.click(1, true); // RTS/CTS beside XON/XOFF
    EXPECT_FALSE(controls.checks[1]->GetValue());
    EXPECT_TRUE(controls.checks[2]->GetValue());
    EXPECT_EQ(
        errors.errors,
        (std::vector<wxString>{"This device is not able to communicate via LPT ports.",
                               "This device is not able to communicate using selected speed.",
                               "This device is not able to communicate using dual flow control."}));
    EXPECT_EQ(dialog.settings().toString(false), "COM1,57600,N,8,1,XON/XOFF,RS");
}

TEST(CommSettingsDialogWindow, InfraredFixesTheLineUntilItIsUncheckedAgain) {
    CommSettingsDialog dialog(nullptr, collector);
    CommSettings loaded;
    ASSERT_TRUE(loaded.fromString("COM2,38400,E,7,2,XON/XOFF,NODTR,RS", true));
    dialog.setSettings(loaded);
    const Controls controls(&dialog);
    controls.click(3, true);
    EXPECT_EQ(dialog.settings().toString(true), "COM2,38400,N,8,1,Brak,DTR,IR");
    EXPECT_EQ(controls.enabled(), "port speed irTrans");
    controls.click(3, false);
    EXPECT_EQ(dialog.settings().toString(true), "COM2,38400,N,8,1,Brak,DTR,RS");
    EXPECT_EQ(controls.enabled(), "port speed dataBits stopBits parity rtsCts xonXOff irTrans");
}

// The port settings dialog expected next, with the action run on it once it runs modally.
void expectSettings(ExpectedModals& modals, std::function<void(CommSettingsDialog&)> action) {
    modals.expect<CommSettingsDialog>([action = std::move(action)](CommSettingsDialog& dialog) {
        return whenRunning(&dialog, [action](wxDialog* shown) {
            action(*static_cast<CommSettingsDialog*>(shown));
        });
    });
}

TEST(CommSettingsDialogWindow, OkGivesTheEditedTextAndCancelLeavesIt) {
    std::vector<std::string> cut;
    ExpectedModals modals;
    expectSettings(modals, [&cut](CommSettingsDialog& dialog) {
        cut = tavelon::platform::cutControls(dialog);
        const Controls controls(&dialog);
        controls.choose(0, 2);    // COM 3
        controls.choose(1, 8);    // 19200
        controls.choose(4, 2);    // even
        controls.click(0, false); // DTR/DSR is not kept in the text
        clickButton(dialog.FindWindow(wxID_OK));
    });
    // The label printer's empty text opens on the defaults.
    wxString text;
    EXPECT_TRUE(tavelon::ui::editPortSettings(nullptr, labelPrinter, text, true));
    EXPECT_EQ(text, "COM3,19200,E,8,1,RTS/CTS,RS");
    EXPECT_EQ(modals.waiting(), 0u);
    EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST(CommSettingsDialogWindow, OkWithoutChangeKeepsTheCollectorsText) {
    ExpectedModals modals;
    expectSettings(modals, [](CommSettingsDialog& dialog) {
        const Controls controls(&dialog);
        // Loaded as stored: infrared on, the other controls still enabled.
        EXPECT_TRUE(controls.checks[3]->GetValue());
        EXPECT_EQ(controls.enabled(), "port speed dataBits stopBits parity rtsCts xonXOff irTrans");
        clickButton(dialog.FindWindow(wxID_OK));
    });
    wxString text = "COM2,115200,N,8,1,Brak,IR";
    EXPECT_TRUE(tavelon::ui::editPortSettings(nullptr, collector, text, false));
    EXPECT_EQ(text, "COM2,115200,N,8,1,Brak,IR");
}

TEST(CommSettingsDialogWindow, CancelOrAnUnreadableTextChangesNothing) {
    ExpectedModals modals;
    expectSettings(modals, [](CommSettingsDialog& dialog) {
        Controls(&dialog).choose(1, 12);
        clickButton(dialog.FindWindow(wxID_CANCEL));
    });
    wxString text = "COM1,9600,N,8,1,Brak,RS";
    EXPECT_FALSE(tavelon::ui::editPortSettings(nullptr, labelPrinter, text, true));
    EXPECT_EQ(text, "COM1,9600,N,8,1,Brak,RS");
    EXPECT_EQ(modals.waiting(), 0u);

    // A text with a DTR field, or the collector's empty text, does not read: no dialog.
    for (const char* stored : {"COM2,115200,N,8,1,Brak,DTR,IR", ""}) {
        text = stored;
        EXPECT_FALSE(tavelon::ui::editPortSettings(nullptr, collector, text, false));
        EXPECT_EQ(text, stored);
    }
    EXPECT_EQ(modals.waiting(), 0u);
}

} // namespace
