#pragma once

// Start and stop of the library inside its host: the toolkit (started only when the host has
// no application object of its own), translations, image handlers, the library's connection
// to the data source "TAVELON" with its version advice, and the application version check.

#include <wx/app.h>
#include <wx/string.h>

namespace tavelon::ui {

// The library's application object, made only when the library starts the toolkit itself.
class App : public wxApp {
public:
    // The toolkit's application factory: checks that the toolkit matches the build first.
    static wxAppConsole* create();
};

inline constexpr const char* dataSourceName = "TAVELON";
inline constexpr const char* runningAppVersion = "1.9.30";
inline constexpr const char* oldestUpgradableVersion = "1.9.25";
// The platform the library is tested with: what the psqlODBC driver reports, PostgreSQL 15.
inline constexpr const char* recommendedFirebirdDriver = "02.00.0144";
inline constexpr const char* recommendedPostgresDriver = "13.02.0000";
inline constexpr const char* recommendedPostgresServer = "15";

// The driver advice text for a connection of this dialect, or "" when none is due: only a
// connection of adviceDialect whose driver version text differs from the recommended one (by
// any character) gets it.
wxString driverAdvice(int dialect, int adviceDialect, const wxString& recommended,
                      const wxString& driverName, const wxString& driverVersion);
// The server advice text, or "" when none is due: only a PostgreSQL connection whose server is
// of another release series than the recommended one gets it. The series is the first two
// numbers up to PostgreSQL 9 (8.4) and the first number from PostgreSQL 10 on (15); releases
// within a series are not compared.
wxString serverAdvice(int dialect, const wxString& serverName, const wxString& serverVersion,
                      const wxString& recommended);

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
