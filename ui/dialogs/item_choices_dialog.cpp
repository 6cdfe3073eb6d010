/*
 * Builds the two radio button dialogs from their text tables and runs them. Each constructor
 * creates its Implementation first, since buildChoices stores the new radio buttons in the array
 * there. execute then shows the dialog through runChoices, which reads those buttons after it
 * closes and lets chosenIndex turn them into the result.
 */
#include "ui/dialogs/item_choices_dialog.h"
#include "ui/core/wx_utf8.h"

#include "ui/dialogs/item_choices.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/window_helpers.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <array>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tavelon::ui {

namespace {

// Builds the whole dialog: its picture on the left, the choices in their group boxes and the
// OK and Cancel row on the right. The radio buttons are the dialog's own children, not the
// boxes': the toolkit groups radio buttons among siblings, and all choices of the dialog form
// one group.
void buildChoices(platform::DialogBase* dialog, const ItemChoiceTexts& texts,
                  std::span<wxRadioButton*> radios) {
    // Checked before anything is built: the loop below writes radios by index, and radios[0] must
    // exist.
    if (radios.size() != texts.choices.size() || radios.empty())
        throw std::logic_error("a choice dialog keeps one radio button per choice");
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(new StaticBitmapCtrl(dialog, wxID_ANY, loadPicture(texts.picture), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticBitmapCtrl"),
              0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    auto* right = new wxBoxSizer(wxVERTICAL);
    main->Add(right, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* box = nullptr;
    const char* boxTitle = nullptr;
    int index = 0;
    for (const ItemChoice& choice : texts.choices) {
        // Only the previous title is compared, so a title that returned later would open a second
        // box. !box is tested first because boxTitle is still null on the first pass and must not
        // become a string_view. For the edit choices new boxes start at indexes 0, 6 and 11.
        if (!box || std::string_view(boxTitle) != choice.box) {
            boxTitle = choice.box;
            box = new wxStaticBoxSizer(wxVERTICAL, dialog, fromUtf8(choice.box));
            right->Add(box, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
        }
        auto* radio = new wxRadioButton(dialog, wxID_ANY, fromUtf8(choice.label));
        if (texts.boldLabels)
            setFontWeight(radio, wxFONTWEIGHT_BOLD);
        radios[index++] = radio;
        box->Add(radio, 0, wxEXPAND | wxALL, 2);
        if (*choice.help)
            box->Add(new wxStaticText(dialog, wxID_ANY, fromUtf8(choice.help)), 0, wxEXPAND | wxALL,
                     2);
    }
    // One choice is set from the start, so OK without a click yields index 0.
    radios[0]->SetValue(true);

    right->Add(okCancelRow(dialog), 1, wxEXPAND);
    dialog->SetSizer(main);
    dialog->fitToContent();
}

template <std::size_t N>
int runChoices(wxDialog* dialog, const std::array<wxRadioButton*, N>& radios) {
    const int result = dialog->ShowModal();
    // ShowModal hides the dialog without destroying it, so the buttons can still be read here.
    std::vector<bool> selected;
    for (wxRadioButton* radio : radios)
        selected.push_back(radio->GetValue());
    return chosenIndex(result, selected);
}

} // namespace

struct AddItemDialog::Implementation {
    // The buttons belong to the dialog, their parent window; these pointers only refer to them.
    std::array<wxRadioButton*, 4> radios{};
};

AddItemDialog::AddItemDialog(wxWindow* parent, const wxPoint& pos)
    : DialogBase(parent, wxID_ANY, fromUtf8(addItemChoices().title), pos, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE) {
    d_.create();
    buildChoices(this, addItemChoices(), d_->radios);
}

AddItemDialog::~AddItemDialog() = default;

int AddItemDialog::execute() {
    return runChoices(this, d_->radios);
}

struct EditItemDialog::Implementation {
    // The size must equal the number of edit choices, or buildChoices throws in the constructor.
    std::array<wxRadioButton*, 15> radios{};
};

EditItemDialog::EditItemDialog(wxWindow* parent, const wxPoint& pos)
    : DialogBase(parent, wxID_ANY, fromUtf8(editItemChoices().title), pos, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE) {
    d_.create();
    buildChoices(this, editItemChoices(), d_->radios);
}

EditItemDialog::~EditItemDialog() = default;

int EditItemDialog::execute() {
    return runChoices(this, d_->radios);
}

} // namespace tavelon::ui
