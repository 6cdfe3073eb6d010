#pragma once

// The versions the library is built for and tested with, and the advice texts shown when the
// connection's driver or server differs from the tested one.

#include <wx/string.h>

namespace tavelon::ui {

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

} // namespace tavelon::ui
