#pragma once

// The dialog "Wydruk etykiet": which labels to print (the current item's, those of the current
// view, or the current item's location label) and, for a page printer, where on the sheet the
// first one goes. OK runs the label run (ui/labels/label.h) on the library's database.

#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"

namespace tavelon::ui {

class LabelDialog : public platform::DialogBase {
public:
    LabelDialog(wxWindow* parent, const wxString& viewSql, int itemId,
                const wxPoint& position = wxDefaultPosition);

    class ImplementationWIP;

private:
    HiddenImplementationWithInterfacePointer<LabelDialog> d_;
};

} // namespace tavelon::ui
