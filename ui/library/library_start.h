#pragma once

// Start and stop of the library inside its host: the toolkit (started only when the host has
// no application object of its own), translations, image handlers, the library's connection
// to the data source "TAVELON" with its version advice, and the application version check.

#include "ui/core/connection_advice.h"

#include <wx/app.h>
#include <wx/string.h>

namespace tavelon::ui {

// The library's application object, made only when the library starts the toolkit itself.
class App : public wxApp {
public:
    // The toolkit's application factory: checks that the toolkit matches the build first.
    static wxAppConsole* create();
};

// Shows the driver advice for the global database when it is due.
void checkDriverVersion(int dialect, const wxString& recommended);

// Adds the library's catalogues ("fixed_assets", then "wxextensions"), looked up under the
// folder, to the current locale; nothing without one.
void addCatalogues(const wxString& folder);

// init_wx: 1 when the library is ready, 0 when not. Once the toolkit runs (the host's or its
// own), the library's messages and questions are the toolkit's boxes.
int startLibrary();
// close_wx: deletes the global database and stops what startLibrary started.
void stopLibrary();
// Whether the last startLibrary succeeded and stopLibrary has not run since: only then may the
// library show windows.
bool libraryStarted();

} // namespace tavelon::ui
