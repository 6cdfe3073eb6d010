/*
 * Creates both buttons as children of the parent window, which destroys them with itself, and
 * returns a sizer that the caller still has to attach. The ids are the standard ones that
 * wxDialog's own OK and Cancel handling goes by.
 */
#include "ui/widgets/dialog_buttons.h"

#include "ui/widgets/button.h"
#include "ui/windows/picture_file.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tavelon::ui {

wxSizer* okCancelRow(wxWindow* parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new Button(parent, wxID_OK, "&OK", loadPicture("ok_16.png"),
                        Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize,
                        wxNO_BORDER),
             1, wxEXPAND | wxALL, 3);
    row->Add(new Button(parent, wxID_CANCEL, wxGetTranslation("&Cancel"),
                        loadPicture("cancel_16.png"), Button::Alignment::PictureLeft,
                        wxDefaultPosition, wxDefaultSize, wxNO_BORDER),
             1, wxEXPAND | wxALL, 3);
    return row;
}

} // namespace tavelon::ui
