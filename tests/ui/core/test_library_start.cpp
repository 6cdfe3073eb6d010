// The version advice of the library's start.
#include "ui/core/connection_advice.h"
#include "ui/core/sql_unifier.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelon::ui;

namespace {

// Pins down when a version is advised against and the exact text given then, from tables of
// literal cases. A driver is measured as plain text: any difference from the recommended string
// brings advice, provided the connected dialect is the one the advice is for. A server is measured
// by its release series, so 15.18 passes for 15 while 14.9 does not. In both tests an empty string
// means no advice.
TEST(VersionAdvice, TheDriverIsAdvisedForItsOwnDialectOnAnyDifference) {
    struct Case {
        int dialect;
        // The dialect the recommended version belongs to. Where it differs from dialect no advice
        // is due, however far apart the versions are.
        int adviceDialect;
        const char* recommended;
        const char* version;
        bool advised;
    };
    const Case cases[] = {
        {SqlUnifier::Firebird, SqlUnifier::Firebird, "02.00.0144", "02.00.0144", false},
        // Only leading zeros differ: still another text.
        {SqlUnifier::Firebird, SqlUnifier::Firebird, "02.00.0144", "2.00.0144", true},
        {SqlUnifier::Firebird, SqlUnifier::Firebird, "02.00.0144", "", true},
        {SqlUnifier::PostgreSql, SqlUnifier::PostgreSql, "13.02.0000", "13.02.0000", false},
        {SqlUnifier::PostgreSql, SqlUnifier::PostgreSql, "13.02.0000", "13.02.0001", true},
        {SqlUnifier::PostgreSql, SqlUnifier::PostgreSql, "13.02.0000", "08.04.0200", true},
        // Each check is for one dialect only.
        {SqlUnifier::PostgreSql, SqlUnifier::Firebird, "02.00.0144", "13.02.0000", false},
        {SqlUnifier::Firebird, SqlUnifier::PostgreSql, "13.02.0000", "02.00.0144", false},
        {SqlUnifier::MsSqlServer, SqlUnifier::Firebird, "02.00.0144", "17.10.0006", false},
        {SqlUnifier::Oracle, SqlUnifier::PostgreSql, "13.02.0000", "19.00.0000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialect) + " " + c.version);
        const wxString advice =
            driverAdvice(c.dialect, c.adviceDialect, c.recommended, "Sterownik", c.version);
        // The gtest macros guard their own inner if, so the else belongs to this one and the
        // branches need no braces.
        if (c.advised)
            EXPECT_EQ(advice, wxString::Format("ODBC driver: Sterownik\nCurrent version: "
                                               "%s\nRecommended version: %s",
                                               c.version, c.recommended));
        else
            EXPECT_EQ(advice, "");
    }
}

TEST(VersionAdvice, TheServerIsAdvisedForAnotherReleaseSeriesOnly) {
    struct Case {
        int dialect;
        const char* version;
        const char* recommended;
        const char* shownRecommended; // "" for no advice
    };
    // An empty version counts as another series for PostgreSQL and is advised, but brings nothing
    // for Firebird.
    const Case cases[] = {
        {SqlUnifier::PostgreSql, "15.18", "15", ""},
        {SqlUnifier::PostgreSql, "15.0", "15", ""},
        {SqlUnifier::PostgreSql, "15", "15", ""},
        {SqlUnifier::PostgreSql, "14.9", "15", "15.x"},
        {SqlUnifier::PostgreSql, "16.1", "15", "15.x"},
        {SqlUnifier::PostgreSql, "8.4.2", "15", "15.x"},
        {SqlUnifier::PostgreSql, "", "15", "15.x"},
        // Two-number series before PostgreSQL 10: releases are not compared, minors are.
        {SqlUnifier::PostgreSql, "8.4.22", "8.4", ""},
        {SqlUnifier::PostgreSql, "8.3.1", "8.4", "8.4.x"},
        {SqlUnifier::PostgreSql, "9.0", "8.4", "8.4.x"},
        {SqlUnifier::MsSqlServer, "8.3", "8.4", ""},
        {SqlUnifier::Firebird, "", "15", ""},
        {SqlUnifier::Oracle, "19.3", "15", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialect) + " " + c.version + " against " + c.recommended);
        // The name stays PostgreSQL in the rows of other dialects too, so their silence hangs on
        // the dialect alone: 8.3 against 8.4 gives nothing for MsSqlServer, while 8.3.1 is advised
        // for PostgreSQL.
        const wxString advice = serverAdvice(c.dialect, "PostgreSQL", c.version, c.recommended);
        // Looks at the first character, so a row without advice must hold "" and not a null
        // pointer.
        if (*c.shownRecommended)
            EXPECT_EQ(advice, wxString::Format("SQL server: PostgreSQL\nCurrent version: "
                                               "%s\nRecommended version: %s",
                                               c.version, c.shownRecommended));
        else
            EXPECT_EQ(advice, "");
    }
}

} // namespace
