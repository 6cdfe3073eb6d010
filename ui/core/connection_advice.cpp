/*
 * Builds the advice texts for a driver or server other than the tested one, an empty string
 * meaning no advice. Drivers are compared as plain text, servers by parsed release series.
 */
#include "ui/core/connection_advice.h"

#include "ui/core/sql_unifier.h"
#include "ui/core/version.h"

#include <wx/translation.h>

#include <utility>

namespace tavelon::ui {

namespace {

// The release series of a PostgreSQL version: 8.4 before 10, 15 from 10 on.
std::pair<long, long> postgresSeries(const Version& version) {
    // The zero drops the minor number, so 15.4 and the recommended "15" both give {15, 0}, while
    // 9.6 and 9.5 stay apart.
    if (version.majorNumber() >= 10)
        return {version.majorNumber(), 0};
    return {version.majorNumber(), version.minorNumber()};
}

} // namespace

wxString driverAdvice(int dialect, int adviceDialect, const wxString& recommended,
                      const wxString& driverName, const wxString& driverVersion) {
    if (dialect != adviceDialect || driverVersion == recommended)
        return wxString();
    return wxString::Format(
        wxGetTranslation("ODBC driver: %s\nCurrent version: %s\nRecommended version: %s"),
        driverName, driverVersion, recommended);
}

wxString serverAdvice(int dialect, const wxString& serverName, const wxString& serverVersion,
                      const wxString& recommended) {
    // The series rule holds for PostgreSQL numbering alone, so other dialects leave before any
    // version is parsed.
    if (dialect != SqlUnifier::PostgreSql)
        return wxString();
    if (postgresSeries(Version(serverVersion)) == postgresSeries(Version(recommended)))
        return wxString();
    // The added ".x" shows that any release of the series will do: "15" reads as "15.x".
    return wxString::Format(
        wxGetTranslation("SQL server: %s\nCurrent version: %s\nRecommended version: %s"),
        serverName, serverVersion, recommended + ".x");
}

} // namespace tavelon::ui
