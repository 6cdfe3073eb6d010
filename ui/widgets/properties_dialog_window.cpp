/*
 * Shows the units as rows in a modal dialog and writes the entries back to the units on OK.
 * execute() builds a panel per unit that has a row, sizes the form, emits dialogCreated, runs the
 * modal loop and destroys the rows again. In between, the operations by name find their panel
 * through the unit's alias, and created_ tells whether there are rows to work on. OK runs
 * takeValues() and closes the form only if it succeeds; Cancel compares the shown texts with those
 * in opened_ and asks before dropping changes. The choices of kind, size, colour and text come
 * from properties_dialog_rules.
 */
#include "ui/widgets/properties_dialog_window.h"

#include "platform/prompter.h"
#include "ui/core/wx_utf8.h"
#include "ui/widgets/button.h"
#include "ui/widgets/properties_colours.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_rules.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/display.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/validate.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

// The parent window owns the new panel. Null means the unit gets no row, and buildRows() skips it.
PropertiesDialogPanel* makeRow(RowKind kind, wxWindow* parent, PropertiesDialogUnit& unit) {
    switch (kind) {
    case RowKind::String:
        return new PropertiesDialogStringPanel(parent, unit);
    case RowKind::FileName:
        return new PropertiesDialogFileNamePanel(parent, unit);
    case RowKind::Number:
        return new PropertiesDialogNumberPanel(parent, unit);
    case RowKind::Date:
        return new PropertiesDialogDatePanel(parent, unit);
    case RowKind::Time:
        return new PropertiesDialogTimePanel(parent, unit);
    case RowKind::List:
        return new PropertiesDialogListPanel(parent, unit);
    case RowKind::None:
        break;
    }
    return nullptr;
}

// What OK sees in a row: its entry's validator is asked as a dialog asks its controls.
RowCheck checkOf(const PropertiesDialogPanel& panel) {
    RowCheck check;
    wxWindow* control = panel.control();
    check.required = panel.unit().required();
    check.enabled = control->IsEnabled();
    check.empty = panel.isEmpty();
    const wxValidator* validator = control->GetValidator();
    // The text must read as a value first; only then is the validator asked. An entry without a
    // validator passes on readability alone. The cast is needed because wxValidator::Validate() is
    // not const.
    check.valid =
        panel.readable() && !(validator && !const_cast<wxValidator*>(validator)->Validate(control));
    return check;
}

} // namespace

PropertiesDialogWindow::PropertiesDialogWindow(wxWindow* parent)
    : DialogBase(parent, wxID_ANY, wxGetTranslation("Properties"), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxDialogNameStr) {
    scrolled_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxVSCROLL | wxHSCROLL, wxPanelNameStr);
    rows_ = new wxBoxSizer(wxVERTICAL);
    scrolled_->SetSizer(rows_);
    // A horizontal step of 0 turns sideways scrolling off despite wxHSCROLL; vertically the rows
    // move in steps of 10 pixels.
    scrolled_->SetScrollRate(0, 10);

    auto* main = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // Kept as a member because execute() measures this column to find the least height of the
    // form.
    buttons_ = buttons;
    main->Add(scrolled_, 1, wxEXPAND);
    main->Add(buttons, 0, wxEXPAND);
    ok_ = new Button(this, wxID_OK, wxGetTranslation("&OK"), loadPicture("ok_32.png"),
                     Button::Alignment::PictureAbove, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_NONE);
    cancel_ = new Button(this, wxID_CANCEL, wxGetTranslation("&Cancel"),
                         loadPicture("cancel_32.png"), Button::Alignment::PictureAbove,
                         wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // The three equal spacers share the spare height, which spreads the two buttons evenly over
    // the column.
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0, wxEXPAND | wxLEFT | wxRIGHT, 30);
    buttons->AddStretchSpacer(1);
    buttons->Add(cancel_, 0, wxEXPAND | wxLEFT | wxRIGHT, 30);
    buttons->AddStretchSpacer(1);
    auto* form = new wxBoxSizer(wxVERTICAL);
    form->Add(main, 1, wxEXPAND);
    // Two lines, so that the longest note shows whole in the form's width.
    status_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE, "fieldNote");
    // execute() reads this minimum height back and reserves it below the rows.
    status_->SetMinSize(wxSize(-1, 2 * status_->GetCharHeight() + 6));
    form->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    SetSizer(form);
    SetWindowStyle(GetWindowStyle() | wxSUNKEN_BORDER);
    // The check runs while the form is open, so a refusal keeps every entry as it is.
    ok_->Bind(wxEVT_BUTTON, &PropertiesDialogWindow::onOk, this);
    // The note stays while its row has the focus.
    scrolled_->Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        // Skipping lets the scrolled window handle the event as well, which is what scrolls the
        // focused entry into view.
        event.Skip();
        // The focused window may lie deep inside a row, so the walk climbs to the direct child of
        // scrolled_, which is the row's panel and can be compared with notedRow_.
        const wxWindow* row = event.GetWindow();
        while (row && row->GetParent() != scrolled_)
            row = row->GetParent();
        if (row != notedRow_ && !status_->GetLabel().empty()) {
            notedRow_ = nullptr;
            status_->SetLabel(wxString());
        }
    });
    Bind(wxEVT_BUTTON, &PropertiesDialogWindow::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &PropertiesDialogWindow::onCharHook, this);
}

// The hook sees the key before the focused control does, so an Enter that is not skipped never
// reaches the entry. With three rows and the second disabled, Enter in the first moves to the
// third, and Enter in the third presses OK.
void PropertiesDialogWindow::onCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // The row holding the focus in its entry; elsewhere (a button) Enter does what it does.
    std::size_t current = panels_.size();
    // Climbs from the focused window, since the focus may sit in a child of a row's control. If
    // nothing matches, current stays at panels_.size(), which stands for "no row".
    for (wxWindow* focus = FindFocus(); focus && focus != this; focus = focus->GetParent())
        for (std::size_t i = 0; i < panels_.size(); ++i)
            if (panels_[i]->control() == focus)
                current = i;
    if (current == panels_.size()) {
        event.Skip();
        return;
    }
    for (std::size_t next = current + 1; next < panels_.size(); ++next)
        if (panels_[next]->control()->IsEnabled()) {
            // The scrolled rows bring a focused row into view themselves.
            panels_[next]->control()->SetFocus();
            return;
        }
    // Sent through the button itself, so Enter takes the same path through onOk() as a click.
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(ok_);
    ok_->ProcessWindowEvent(press);
}

// The panels are child windows and go with the dialog, so the units drop their pointers to them
// first.
PropertiesDialogWindow::~PropertiesDialogWindow() {
    for (PropertiesDialogUnit& unit : units())
        unit.setPanel(nullptr);
}

void PropertiesDialogWindow::setUnits(const std::vector<PropertiesDialogUnit>& units) {
    this->units() = units;
}

void PropertiesDialogWindow::setTitle(const wxString& title) {
    SetTitle(title);
}

bool PropertiesDialogWindow::created() const {
    return created_;
}

// Each panel gets its unit by reference, so the elements of units() must stay in place until
// removeRows() has run.
void PropertiesDialogWindow::buildRows() {
    panels_.clear();
    std::vector<PropertiesDialogUnit>& all = units();
    for (PropertiesDialogUnit& unit : all) {
        const RowKind kind = rowKindOf(unit);
        PropertiesDialogPanel* panel = makeRow(kind, scrolled_, unit);
        // From here on positions differ between the two lists: for a string, a blob and a number
        // unit, panels_ holds two rows and the number is at index 1.
        if (!panel)
            continue;
        panels_.push_back(panel);
        rows_->Add(panel, 0, wxEXPAND);
        unit.setPanel(panel);
        if (unit.required())
            panel->setColour(colourOf(colourWhenBuilt(true)));
        // The kind also chose the class in makeRow(), which makes these static casts valid.
        // Restrictions and choices are set before the starting text, so the entry already has them
        // when its value arrives.
        if (kind == RowKind::String)
            static_cast<PropertiesDialogStringPanel*>(panel)->typedControl()->setRestrictions(
                unit.stringRestrictions());
        else if (kind == RowKind::Number)
            static_cast<PropertiesDialogNumberPanel*>(panel)->typedControl()->setRestrictions(
                unit.numberRestrictions());
        else if (kind == RowKind::List)
            static_cast<PropertiesDialogListPanel*>(panel)->setChoices(unit.values(),
                                                                       unit.labels());
        // Putting a text is no change of the user's: no colour, no mark, no signal.
        if (!unit.value().IsNull())
            panel->setValue(initialText(kind, unit.type(), unit.value()));
    }
}

// The units let go of their panels before Clear(true) destroys the windows; panels_ then drops its
// dangling pointers. With created_ false, value() answers from the units again.
void PropertiesDialogWindow::removeRows() {
    for (PropertiesDialogUnit& unit : units())
        unit.setPanel(nullptr);
    rows_->Clear(true);
    panels_.clear();
    created_ = false;
}

bool PropertiesDialogWindow::execute() {
    // Counts units, not rows, so a unit without a row still adds to the height.
    const int rows = visibleRows(units().size());
    buildRows();

    std::vector<int> widths;
    for (PropertiesDialogPanel* panel : panels_)
        widths.push_back(panel->valueArea()->CalcMin().GetWidth());
    const int width = commonValueWidth(widths);
    // One shared minimum width makes the value areas line up, while each keeps its own height.
    for (PropertiesDialogPanel* panel : panels_)
        panel->valueArea()->SetMinSize(wxSize(width, panel->valueArea()->CalcMin().GetHeight()));

    scrolled_->FitInside();
    Fit();
    // Rows differ in height (a list is taller than a text): each counts with its own.
    std::vector<int> heights;
    // Measured only after the value areas got their common width, since a panel's best size
    // depends on them.
    for (PropertiesDialogPanel* panel : panels_)
        heights.push_back(panel->GetBestSize().GetHeight());
    // The buttons are never cut by a short form, and a long one scrolls within the screen.
    const int frame = GetSize().GetHeight() - GetClientSize().GetHeight();
    const int available = wxDisplay(this).GetClientArea().GetHeight() - frame;
    const int status = status_->GetMinSize().GetHeight();
    // The status line is taken off before the limit is applied and added back afterwards. With 700
    // available, a status line of 40 and rows of 900, the rows get 660 and the client area is 700.
    SetClientSize(GetClientSize().GetWidth(),
                  formClientHeight(rowsHeight(rows, heights), buttons_->CalcMin().GetHeight(),
                                   available - status) +
                      status);

    // Set before the signal, so that whoever receives it can already use the operations by name.
    created_ = true;
    dialogCreated.emit();
    // Taken after the signal: what its receivers put into the rows belongs to the starting state
    // and does not make Cancel ask.
    opened_ = shownTexts();
    const bool accepted = ShowModal() != wxID_CANCEL;
    // On OK the values are already in the units by now, so the rows can go before the caller reads
    // them.
    removeRows();
    return accepted;
}

// Judges all the rows before storing anything, then stores up to the first refused one. If the
// second of three rows is refused, the first is stored, the message is logged, the second gets the
// focus and the form stays open.
bool PropertiesDialogWindow::takeValues() {
    std::vector<RowCheck> checks;
    for (PropertiesDialogPanel* panel : panels_)
        checks.push_back(checkOf(*panel));
    // When accepted, outcome.row equals the number of rows, so the loop below stores them all,
    // disabled ones included.
    const OkOutcome outcome = checkOk(checks);
    // The rows before a refused one keep their values in their units, even after Cancel.
    for (std::size_t i = 0; i < outcome.row && i < panels_.size(); ++i)
        panels_[i]->unit().setValue(panels_[i]->value());
    if (outcome.kind == OkOutcome::Accepted)
        return true;
    // Past the accepted case the index always names an existing row.
    PropertiesDialogPanel* refused = panels_[outcome.row];
    if (outcome.kind == OkOutcome::MustFill)
        wxLogError(wxGetTranslation("You must fill %s field"),
                   translatedLabel(refused->unit().displayName()));
    else if (const wxString reason = refused->refusal(); !reason.empty())
        wxLogError("%s", reason);
    else
        wxLogError("%s", wxGetTranslation("Entered value is incorrect."));
    focusRow(*refused);
    return false;
}

// A date row may have a separate text part, which then takes the focus; without one its control
// does, as in other rows.
void PropertiesDialogWindow::focusRow(PropertiesDialogPanel& panel) {
    if (auto* date = dynamic_cast<PropertiesDialogDatePanel*>(&panel); date && date->textPart()) {
        date->textPart()->SetFocus();
        return;
    }
    panel.control()->SetFocus();
}

std::vector<wxString> PropertiesDialogWindow::shownTexts() const {
    std::vector<wxString> texts;
    for (const PropertiesDialogPanel* panel : panels_)
        texts.push_back(panel->shownText());
    return texts;
}

// Skipping the event hands the press on to the dialog's own handling, which closes the form;
// returning without it keeps the form open. A change that was typed back to the starting text
// counts as none, since only the shown texts are compared. While the question is up, another
// Cancel passes without a second question.
void PropertiesDialogWindow::onCancel(wxCommandEvent& event) {
    // Cancel, Escape and the title bar's close all press Cancel. On a changed form it asks
    // first; Yes, the default answer, keeps the form.
    if (!IsModal() || asking_ || shownTexts() == opened_) {
        event.Skip();
        return;
    }
    asking_ = true;
    const platform::Answer answer = platform::Prompter::current().question(
        platform::MessageKind::Question, toUtf8(GetTitle()),
        toUtf8(wxString::Format(wxGetTranslation("The form %s has unsaved changes.\nGo back to "
                                                 "the form?\n(\"No\" closes it without saving "
                                                 "the changes.)"),
                                GetTitle())),
        platform::ButtonYes | platform::ButtonNo, platform::Answer::Yes);
    asking_ = false;
    if (answer == platform::Answer::No)
        event.Skip();
}

// The event is not skipped, so the dialog's own OK handling cannot close the form after a refusal.
// checking_ is true just for the length of the check, which is what checkingValues() reports to
// the entries.
void PropertiesDialogWindow::onOk(wxCommandEvent&) {
    if (!IsModal())
        return;
    checking_ = true;
    const bool taken = takeValues();
    checking_ = false;
    if (taken)
        EndModal(wxID_OK);
}

void PropertiesDialogWindow::noteField(wxWindow& field, const std::string& note) {
    // The field may be a child of the row's panel, so its parents are searched as well. A field
    // outside the rows leaves row null and gets the wording without a name.
    const PropertiesDialogPanel* row = nullptr;
    for (const wxWindow* at = &field; at && !row; at = at->GetParent())
        for (const PropertiesDialogPanel* panel : panels_)
            if (panel == at)
                row = panel;
    notedRow_ = row;
    const wxString text = row ? wxString::Format(wxString::FromUTF8("Pole „%s” "),
                                                 translatedLabel(row->unit().displayName()))
                              : wxString::FromUTF8("To pole ");
    status_->SetLabel(text + wxString::FromUTF8(note));
    // Wrapping needs the label set and works on the width laid out now, less a margin of 4. max()
    // keeps the width positive while the line has no size yet; note() undoes the line breaks.
    status_->Wrap(std::max(1, status_->GetSize().GetWidth() - 4));
}

wxString PropertiesDialogWindow::note() const {
    wxString shown = status_->GetLabel();
    // The wrapping's line ends stand where spaces were.
    shown.Replace("\n", " ");
    return shown;
}

// Null also for a unit that exists but got no row, because buildRows() never gave it a panel.
PropertiesDialogPanel* PropertiesDialogWindow::panelOf(const wxString& name) const {
    if (!created_)
        return nullptr;
    const PropertiesDialogUnit* unit = findByAlias(units(), name);
    return unit ? unit->panel() : nullptr;
}

// The operation's name serves only the log, which tells a closed form from an unknown row.
PropertiesDialogPanel* PropertiesDialogWindow::rowFor(const wxString& name,
                                                      const char* operation) const {
    if (!created_) {
        wxLogDebug("properties: %s(%s) while the form is not open", operation, name);
        return nullptr;
    }
    PropertiesDialogPanel* panel = panelOf(name);
    if (!panel)
        wxLogDebug("properties: %s(%s): no such row", operation, name);
    return panel;
}

// A unit without a row falls through to its stored value even while the form is open; an unknown
// name gives a null variant.
wxVariant PropertiesDialogWindow::value(const wxString& name) const {
    if (created_)
        if (PropertiesDialogPanel* panel = panelOf(name))
            return panel->value();
    const PropertiesDialogUnit* unit = findByAlias(units(), name);
    return unit ? unit->value() : wxVariant();
}

wxString PropertiesDialogWindow::getValue(const wxString& name) const {
    PropertiesDialogPanel* panel = rowFor(name, "getValue");
    return panel ? panel->valueAsString() : wxString();
}

void PropertiesDialogWindow::setValue(const wxString& name, const wxString& text) {
    if (PropertiesDialogPanel* panel = rowFor(name, "setValue"))
        panel->setValue(text);
}

// The label stands for the whole row, as setEnabled() switches it together with the control. A
// name without a row counts as disabled.
bool PropertiesDialogWindow::isEnabled(const wxString& name) const {
    PropertiesDialogPanel* panel = rowFor(name, "isEnabled");
    return panel && panel->label()->IsEnabled();
}

void PropertiesDialogWindow::setEnabled(const wxString& name, bool enabled) {
    PropertiesDialogPanel* panel = rowFor(name, "setEnabled");
    if (!panel)
        return;
    panel->label()->Enable(enabled);
    panel->control()->Enable(enabled);
    // Not every row has a choose button, hence the null test.
    if (panel->chooseButton())
        panel->chooseButton()->Enable(enabled);
    // The colour is set afresh from the two flags, whatever the row showed before.
    panel->setColour(colourOf(colourAfterSetEnabled(enabled, panel->unit().required())));
}

void PropertiesDialogWindow::setRequired(const wxString& name, bool required) {
    PropertiesDialogPanel* panel = rowFor(name, "setRequired");
    if (!panel)
        return;
    // Stored in the unit, where checkOf() reads it at the next OK and setEnabled() when it colours
    // the row.
    panel->unit().setRequired(required);
    panel->setColour(colourOf(colourAfterSetRequired(required)));
}

void PropertiesDialogWindow::SetValues(const wxString& name, const wxArrayString& values,
                                       const wxArrayString& labels) {
    PropertiesDialogPanel* panel = rowFor(name, "SetValues");
    if (!panel)
        return;
    // The caller may name a row of any kind, so the cast is checked here, unlike in buildRows()
    // where the kind is known.
    auto* list = dynamic_cast<PropertiesDialogListPanel*>(panel);
    if (!list) {
        wxLogDebug("properties: SetValues(%s): not a list row", name);
        return;
    }
    list->setChoices(values, labels);
}

// wxWidgets deletes a top-level window later, once pending events are handled, so the caller must
// not delete it as well.
void PropertiesDialogWindow::destroy() {
    Destroy();
}

// The caller gets a bare pointer and ends the form's life with destroy().
PropertiesDialog* PropertiesDialogWindowFactory::create(wxWindow* parent) {
    return new PropertiesDialogWindow(parent);
}

namespace {

// The library's form, for the library's life: from its start to its stop.
PropertiesDialogWindowFactory libraryFactory;

} // namespace

// Only the address is handed over; the factory is a static object, so it stays valid until the
// removal below.
void installLibraryPropertiesForm() {
    PropertiesDialog::setStandardFactory(&libraryFactory);
}

void removeLibraryPropertiesForm() {
    PropertiesDialog::setStandardFactory(nullptr);
}

} // namespace tavelon::ui
