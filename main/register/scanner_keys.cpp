// The barcode scanner, which types into the main window like a keyboard.

#include "main/register/MainModuleUnit.h"

#include <wx/event.h>

namespace tavelon::assets {

void TMainModule::FormKeyPress(wxKeyEvent& event) {
    // Until the scanner is read, every key goes on to the focused control.
    event.Skip();
}

void TMainModule::FormKeyDown(wxKeyEvent& event) {
    event.Skip();
}

} // namespace tavelon::assets
