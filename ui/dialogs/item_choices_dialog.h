#pragma once

// The dialogs in which the user chooses how a new item is acquired and which operation applies
// to the current item. Each returns the index of the chosen radio button, or -1.

#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"

namespace tavelon::ui {

class AddItemDialog : public platform::DialogBase {
public:
    AddItemDialog(wxWindow* parent, const wxPoint& pos = wxDefaultPosition);
    ~AddItemDialog() override;

    // Runs the dialog modally: 0 to 3 after OK, -1 otherwise.
    int execute();

    struct Implementation;

private:
    HiddenImplementation<AddItemDialog> d_;
};

class EditItemDialog : public platform::DialogBase {
public:
    EditItemDialog(wxWindow* parent, const wxPoint& pos = wxDefaultPosition);
    ~EditItemDialog() override;

    // Runs the dialog modally: 0 to 14 after OK, -1 otherwise.
    int execute();

    struct Implementation;

private:
    HiddenImplementation<EditItemDialog> d_;
};

} // namespace tavelon::ui
