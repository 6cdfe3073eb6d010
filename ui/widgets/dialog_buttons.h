#pragma once

// The OK and Cancel row that the library's dialogs share.

class wxSizer;
class wxWindow;

namespace tavelon::ui {

// A row of OK ("ok_16.png") and Cancel ("cancel_16.png", its label translated) as borderless
// picture buttons of the window, sharing the row's width.
wxSizer* okCancelRow(wxWindow* parent);

} // namespace tavelon::ui
