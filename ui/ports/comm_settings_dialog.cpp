/*
 * Builds the port settings window and keeps it in step with a rules object that makes the
 * decisions. A handled user action runs from the control's handler to react(), which gathers the
 * values and enabled flags from the controls, passes them to the rules and shows the state that
 * comes back. The dialog keeps no copy of the settings: the controls themselves hold the current
 * state, including which of them infrared has locked. editPortSettings() wraps this in a round
 * from stored text to dialog and back to text.
 */
#include "ui/ports/comm_settings_dialog.h"

#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/group_box.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <memory>

namespace tavelon::ui {

namespace {

using Rules = CommSettingsRules;

// One row of the parameters grid: its label and its choice.
wxChoice* addChoiceRow(wxWindow* parent, wxSizer* grid, const wxString& label,
                       const wxArrayString& items) {
    // The grid has two columns and fills row by row, so the label has to be added before its
    // choice to land on its left.
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items);
    grid->Add(choice, 1, wxEXPAND | wxALL, 2);
    return choice;
}

// The check box is a child of the static box rather than of the dialog, as wxWidgets expects for
// controls laid out in a wxStaticBoxSizer.
wxCheckBox* addCheck(wxStaticBoxSizer* box, const wxString& label) {
    auto* check = new wxCheckBox(box->GetStaticBox(), wxID_ANY, label);
    box->Add(check, 0, wxEXPAND | wxALL, 2);
    return check;
}

// Selects the item of that index; nothing for an index the choice does not have.
void select(wxChoice* choice, int index) {
    // wxNOT_FOUND clears the selection, and settings() then reads the field back as -1, so an
    // index outside the list is not preserved. With 6 port items, port 5 selects "LPT 2", while
    // port 6 shows nothing and comes back as -1.
    choice->SetSelection(
        index >= 0 && static_cast<unsigned>(index) < choice->GetCount() ? index : wxNOT_FOUND);
}

} // namespace

// The controls belong to their wx parents and go with them; the member pointers are for access and
// must not be deleted.
CommSettingsDialog::CommSettingsDialog(wxWindow* parent, std::set<Flags> flags,
                                       const wxPoint& position)
    : DialogBase(parent, wxID_ANY, _("Communication settings"), position, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE)
    , rules_(std::move(flags)) {
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("comm_64.png"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticBitmapCtrl"),
              0, wxALL | wxALIGN_CENTER_VERTICAL, 10);

    auto* parameters = groupBox(this, wxHORIZONTAL, _("Communication parameters"));
    wxWindow* parametersBox = parameters->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 2, 2);
    // Columns count from 0: the choices take the spare width, the labels keep theirs.
    grid->AddGrowableCol(1);
    portChoice = addChoiceRow(parametersBox, grid, _("Port:"), Rules::portItems());
    speedChoice = addChoiceRow(parametersBox, grid, _("Speed:"), Rules::speedItems());
    dataBitsChoice = addChoiceRow(parametersBox, grid, _("Data bits:"), Rules::dataBitsItems());
    stopBitsChoice = addChoiceRow(parametersBox, grid, _("Stop bits:"), Rules::stopBitsItems());
    parityChoice = addChoiceRow(parametersBox, grid, _("Parity:"), Rules::parityItems());
    parameters->Add(grid, 1, wxEXPAND);
    main->Add(parameters, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* flow = groupBox(this, wxVERTICAL, _("Flow control"));
    dtrCheck = addCheck(flow, _("Hardware DTR/DSR"));
    rtsCtsCheck = addCheck(flow, _("Hardware RTS/CTS"));
    xonXOffCheck = addCheck(flow, _("Software XON/XOFF"));
    column->Add(flow, 0, wxEXPAND);
    auto* infrared = groupBox(this, wxVERTICAL, _("Infrared transmission"));
    irTransCheck = addCheck(infrared, _("Use infrared IR transmission"));
    column->Add(infrared, 0, wxEXPAND);
    column->Add(okCancelRow(this), 0, wxEXPAND);
    main->Add(column, 1, wxEXPAND | wxALL, 5);

    const auto bindChoice = [this](wxChoice* choice,
                                   void (CommSettingsDialog::*handler)(wxCommandEvent&)) {
        choice->Bind(wxEVT_CHOICE, handler, this);
    };
    bindChoice(portChoice, &CommSettingsDialog::portChoiceSelected);
    bindChoice(speedChoice, &CommSettingsDialog::speedChoiceSelected);
    bindChoice(dataBitsChoice, &CommSettingsDialog::dataBitsChoiceSelected);
    bindChoice(stopBitsChoice, &CommSettingsDialog::stopBitsChoiceSelected);
    bindChoice(parityChoice, &CommSettingsDialog::parityChoiceSelected);
    // The DTR/DSR box needs no handler, since no rule reacts to a change of it: its value stays in
    // the box until settings() reads it.
    rtsCtsCheck->Bind(wxEVT_CHECKBOX, &CommSettingsDialog::rtsCtsCheckClicked, this);
    xonXOffCheck->Bind(wxEVT_CHECKBOX, &CommSettingsDialog::xonXOffCheckClicked, this);
    irTransCheck->Bind(wxEVT_CHECKBOX, &CommSettingsDialog::irTransCheckClicked, this);

    SetSizer(main);
    fitToContent();
    // This needs the controls to exist, as it reads and rewrites their values while enabling them.
    // The defaults follow, and since setSettings() touches values alone, the enabling done here
    // stands.
    applyFlags();
    setSettings(CommSettings());
}

CommSettingsDialog::~CommSettingsDialog() = default;

// SetSelection() and SetValue() send no events, so filling the controls does not run the handlers
// and cannot set off a refusal or a loop through react().
void CommSettingsDialog::setSettings(const CommSettings& settings) {
    select(portChoice, settings.port);
    select(speedChoice, settings.speed);
    select(dataBitsChoice, settings.dataBits);
    select(stopBitsChoice, settings.stopBits);
    select(parityChoice, settings.parity);
    dtrCheck->SetValue(settings.dtr);
    rtsCtsCheck->SetValue(settings.rtsCts);
    xonXOffCheck->SetValue(settings.xonXOff);
    irTransCheck->SetValue(settings.irTrans);
}

// Choice indices go into the record unchanged, which works because the item lists follow the
// record's tables. A choice without a selection gives -1.
CommSettings CommSettingsDialog::settings() const {
    CommSettings settings;
    settings.port = portChoice->GetSelection();
    settings.speed = speedChoice->GetSelection();
    settings.dataBits = dataBitsChoice->GetSelection();
    settings.stopBits = stopBitsChoice->GetSelection();
    settings.parity = parityChoice->GetSelection();
    settings.dtr = dtrCheck->GetValue();
    settings.rtsCts = rtsCtsCheck->GetValue();
    settings.xonXOff = xonXOffCheck->GetValue();
    settings.irTrans = irTransCheck->GetValue();
    return settings;
}

// The flags alone decide here: the values stay as shown, and a checked infrared box does not keep
// the line controls disabled.
void CommSettingsDialog::applyFlags() {
    show({settings(), rules_.enabledByFlags()});
}

// The position in this array serves as the Control value and as the bit number in Enabled, so a
// change of order in the enumeration has to be made here too.
std::array<wxWindow*, CommSettingsRules::controlCount> CommSettingsDialog::controls() const {
    return {portChoice, speedChoice, dataBitsChoice, stopBitsChoice, parityChoice,
            dtrCheck,   rtsCtsCheck, xonXOffCheck,   irTransCheck};
}

// Reading the enabled flags back from the controls is what carries the infrared lock from one
// action to the next. Recomputing them from the flags would release it.
CommSettingsRules::State CommSettingsDialog::state() const {
    CommSettingsRules::State state{settings(), {}};
    const auto all = controls();
    for (std::size_t i = 0; i < all.size(); ++i)
        state.enabled[i] = all[i]->IsEnabled();
    return state;
}

void CommSettingsDialog::show(const CommSettingsRules::State& state) {
    setSettings(state.values);
    const auto all = controls();
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->Enable(state.enabled[i]);
}

// The event arrives after the control has changed, so state() already holds the new choice and the
// previous one is gone. A refusal therefore falls back to a fixed value: with noLptPorts, going
// from COM 3 to LPT 1 ends at COM 1.
void CommSettingsDialog::react(CommSettingsRules::Control control, int value) {
    const CommSettingsRules::Reaction reaction = rules_.react(state(), control, value);
    show(reaction.state);
    // The corrected state is already in the controls when the error is logged. The message goes in
    // as an argument of "%s", so a percent sign in a translation is not taken for a format.
    if (!reaction.message.empty())
        wxLogError("%s", reaction.message);
}

void CommSettingsDialog::portChoiceSelected(wxCommandEvent&) {
    react(Rules::port, portChoice->GetSelection());
}

void CommSettingsDialog::speedChoiceSelected(wxCommandEvent&) {
    react(Rules::speed, speedChoice->GetSelection());
}

void CommSettingsDialog::dataBitsChoiceSelected(wxCommandEvent&) {
    react(Rules::dataBits, dataBitsChoice->GetSelection());
}

void CommSettingsDialog::stopBitsChoiceSelected(wxCommandEvent&) {
    react(Rules::stopBits, stopBitsChoice->GetSelection());
}

void CommSettingsDialog::parityChoiceSelected(wxCommandEvent&) {
    react(Rules::parity, parityChoice->GetSelection());
}

// The box's bool becomes 0 or 1, which the rules turn back into a checked state.
void CommSettingsDialog::rtsCtsCheckClicked(wxCommandEvent&) {
    react(Rules::rtsCts, rtsCtsCheck->GetValue());
}

void CommSettingsDialog::xonXOffCheckClicked(wxCommandEvent&) {
    react(Rules::xonXOff, xonXOffCheck->GetValue());
}

void CommSettingsDialog::irTransCheckClicked(wxCommandEvent&) {
    react(Rules::irTrans, irTransCheck->GetValue());
}

bool editPortSettings(wxWindow* parent, const std::set<CommSettingsDialog::Flags>& flags,
                      wxString& text, bool emptyIsDefault) {
    CommSettings settings;
    // An empty text with emptyIsDefault skips the parsing and leaves the defaults: COM1, 9600
    // baud, 8 data bits, 1 stop bit, no parity. Other texts must parse, or the function ends
    // before a dialog is created.
    if (!(text.empty() && emptyIsDefault) && !settings.fromString(text, false))
        return false;
    const auto dialog = std::make_unique<CommSettingsDialog>(parent, flags);
    dialog->setSettings(settings);
    if (dialog->ShowModal() != wxID_OK)
        return false;
    // The text is replaced at this point alone, so the earlier returns leave it as it was. As the
    // DTR field is neither read nor written, the box starts checked and its final state does not
    // reach the text.
    text = dialog->settings().toString(false);
    return true;
}

} // namespace tavelon::ui
