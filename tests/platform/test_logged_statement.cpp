// Statements as the debug logs write them: whole, without the values of password columns.

#include "platform/logged_statement.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::platform::isPasswordColumn;
using tavelon::platform::statementForLog;

namespace {

// Letter case is ignored, for the Polish "Ł" too, and the word counts with "l" or "ł". More words
// may follow it, as in "Hasło kolektora" or "password_hash".
TEST(LoggedStatement, PasswordColumnsAreKnownByTheirNames) {
    for (const char* name : {"Haslo", "HASLO", "haslo", "Hasło", "HASŁO", "Hasło kolektora",
                             "Password", "password_hash", "passwd", "PWD"})
        EXPECT_TRUE(isPasswordColumn(name)) << name;
    // Near misses: "Hasla" ends in another letter, "Pass" is too short, and "pwdx" runs straight
    // on after "pwd". They matter because one name taken for a password column masks the constants
    // of the whole statement, and the log loses what support needs.
    for (const char* name : {"Nazwa", "Czlonkowie", "Login", "Hasla", "Pass", "pwdx", ""})
        EXPECT_FALSE(isPasswordColumn(name)) << name;
}

// Masking goes by statement, not by column. Once the text names a password column, or a table
// known to have one, its other constants are masked with the password, numbers included: even the
// 1 of "SELECT 1" becomes '***'. Names, keywords, spacing and NULL stay, so the statement's shape
// can still be read.
TEST(LoggedStatement, ThePasswordsValuesAreLeftOutAndEverythingElseStays) {
    struct Case {
        const char* sql;
        const char* logged;
    };
    // Each constant must be read to its true end. 'it''s, 2' is one text with a doubled quote and
    // a comma inside, and gives one '***'. E'x\'y' ends at the quote after y; stopping at the
    // escaped one would leave y in the log and turn every later quote the wrong way round. The
    // prefix E and the $q$ tags go with their constant. Names are looked for outside the
    // constants, and whole: 'Haslo' as a value, or the table "KomisjeH", masks nothing by itself.
    const Case cases[] = {
        // The committees window: add, edit (the old password goes again unless changed), delete.
        {"INSERT INTO \"Komisje\"(\"Nazwa Spisu\",\"Nazwa\",\"Haslo\",\"Czlonkowie\") VALUES "
         "('2024','K1','tajne 1','Jan, Ewa')",
         "INSERT INTO \"Komisje\"(\"Nazwa Spisu\",\"Nazwa\",\"Haslo\",\"Czlonkowie\") VALUES "
         "('***','***','***','***')"},
        {"UPDATE \"Komisje\" SET \"Nazwa Spisu\"='2024',\"Nazwa\"='K1',\"Haslo\"='it''s, 2',"
         "\"Czlonkowie\"=NULL WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'",
         "UPDATE \"Komisje\" SET \"Nazwa Spisu\"='***',\"Nazwa\"='***',\"Haslo\"='***',"
         "\"Czlonkowie\"=NULL WHERE \"Nazwa Spisu\"='***' AND \"Nazwa\"='***'"},
        {"DELETE FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'",
         "DELETE FROM \"Komisje\" WHERE \"Nazwa Spisu\"='***' AND \"Nazwa\"='***'"},
        // The users' table, a condition in either order, a list, a filter of the grid.
        {"UPDATE \"USERS\" SET \"First name\"='Jan', \"Password\"='$argon2id$v=19$x' "
         "WHERE \"Login\"='jan'",
         "UPDATE \"USERS\" SET \"First name\"='***', \"Password\"='***' WHERE \"Login\"='***'"},
        {"SELECT * FROM \"USERS\" WHERE \"Login\" = 'jan' AND 'sekret' = \"Password\"",
         "SELECT * FROM \"USERS\" WHERE \"Login\" = '***' AND '***' = \"Password\""},
        {"SELECT 1 FROM t WHERE haslo IN ('a', 'b' ,'c') AND x = 'd'",
         "SELECT '***' FROM t WHERE haslo IN ('***', '***' ,'***') AND x = '***'"},
        {"SELECT \"Nazwa\", \"Haslo\" FROM \"Komisje\" WHERE ((UPPER(\"Haslo\") LIKE 'AB%' "
         "ESCAPE '^')) AND UPPER(\"Nazwa\") LIKE 'K%' ESCAPE '^'",
         "SELECT \"Nazwa\", \"Haslo\" FROM \"Komisje\" WHERE ((UPPER(\"Haslo\") LIKE '***' "
         "ESCAPE '***')) AND UPPER(\"Nazwa\") LIKE '***' ESCAPE '***'"},
        // Several rows, a number, an escaped text and a dollar-quoted one.
        {"INSERT INTO public.\"Komisje\" (\"Haslo\", \"Nazwa\") VALUES (1234, 'a'), "
         "(E'x\\'y', 'b'), ($q$z$q$, 'c')",
         "INSERT INTO public.\"Komisje\" (\"Haslo\", \"Nazwa\") VALUES ('***', '***'), "
         "('***', '***'), ('***', '***')"},
        // Polish letters in the name, in either case.
        {"UPDATE \"Kolektory\" SET \"HASŁO KOLEKTORA\"='x1', \"Nazwa\"='CPT'",
         "UPDATE \"Kolektory\" SET \"HASŁO KOLEKTORA\"='***', \"Nazwa\"='***'"},
        // No password set: that much support may see.
        {"INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2','')",
         "INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('***','')"},
        {"INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2',NULL)",
         "INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('***',NULL)"},
        // A statement that names a table with a password column, in whatever part.
        {"SELECT 'Haslo' AS \"x\", \"Nazwa\" FROM \"Komisje\" WHERE \"Nazwa\"='Haslo'",
         "SELECT '***' AS \"x\", \"Nazwa\" FROM \"Komisje\" WHERE \"Nazwa\"='***'"},
        {"SELECT \"Haslo\" FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024'",
         "SELECT \"Haslo\" FROM \"Komisje\" WHERE \"Nazwa Spisu\"='***'"},
        {"INSERT INTO \"KomisjeH\" SELECT * FROM \"Komisje\" WHERE \"Nazwa\"='K1'",
         "INSERT INTO \"KomisjeH\" SELECT * FROM \"Komisje\" WHERE \"Nazwa\"='***'"},
        // Other tables keep their values, a text that only looks like a password column too.
        {"SELECT 'Haslo' AS \"x\" FROM \"KomisjeH\" WHERE \"Nazwa\"='K1' AND \"Stawka\" > 1.5",
         "SELECT 'Haslo' AS \"x\" FROM \"KomisjeH\" WHERE \"Nazwa\"='K1' AND \"Stawka\" > 1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(statementForLog(c.sql), c.logged);
    }
}

// Every form a password can take in a statement on a table with a password column: no part of
// the planted password is left.
TEST(LoggedStatement, EveryFormOfAPasswordOnSuchATableIsMasked) {
    // Many of these give no hint which constant is the password: the first has no column list,
    // others pass it through a function, a VALUES list or two joined pieces. Matching columns to
    // values would miss them, which is why the table's name alone has to be enough. Lower-case and
    // schema-qualified table names count as well.
    const char* const statements[] = {
        "INSERT INTO \"Komisje\" VALUES ('s','k','S3cret','m')",
        "UPDATE \"Komisje\" SET (\"Haslo\",\"Czlonkowie\") = ('S3cret','m') WHERE \"Nazwa\"='k'",
        "INSERT INTO \"Komisje\" SELECT 's','k','S3cret','m'",
        "UPDATE \"Komisje\" SET \"Haslo\" = U&'S3cret' WHERE \"Nazwa\"='k'",
        "UPDATE \"Komisje\" SET \"Haslo\" = U&'S3cr!0065t' UESCAPE '!'",
        "UPDATE \"Komisje\" SET \"Haslo\" = N'S3cret'",
        "UPDATE \"Komisje\" SET \"Haslo\" = COALESCE('S3cret','')",
        "UPDATE \"Komisje\" SET \"Haslo\"=v.h FROM (VALUES ('k','S3cret')) AS v(n, h) "
        "WHERE \"Nazwa\"=v.n",
        "UPDATE \"Komisje\" SET \"Haslo\" = 'S3' || 'cret'",
        "update komisje set haslo = 'S3' 'cret'",
        "INSERT INTO \"USERS\" VALUES ('jan', 'Jan', 'Nowak', E'S3\\x63ret')",
        "INSERT INTO public.users VALUES ('jan', 'Jan', 'Nowak', $$S3cret$$)",
        "INSERT INTO \"Komisje\" VALUES ('s', 'k', 7342, 'm')",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        const std::string logged = statementForLog(sql);
        // The password is sought in pieces, since some statements split it ('S3' || 'cret') or
        // write one letter as an escape (!0065, \x63), where a search for the whole word would
        // find nothing. "Jan" and 'k' are neighbouring values that must go too; 'k' keeps its
        // quotes because a bare k also occurs in names such as "Czlonkowie".
        for (const char* part : {"S3", "cret", "!0065", "x63", "7342", "Jan", "'k'"})
            EXPECT_EQ(logged.find(part), std::string::npos) << logged;
        // Without this, a result that lost its constants altogether, or an empty one, would pass
        // the search above.
        EXPECT_NE(logged.find("'***'"), std::string::npos) << logged;
    }
}

// The server repeats a row's values in the detail of its message, so an error shown to the user
// could carry a password that the log leaves out. The detail is dropped when the message points to
// a table or column with a password; the error itself and what follows the detail stay.
TEST(ServerMessageForShow, ARowEchoedFromATableWithAPasswordIsLeftOutTheRestKept) {
    using tavelon::platform::serverMessageForShow;
    struct Case {
        const char* name;
        std::string message;
        std::string shown;
    };
    // The second message names no table: "haslo" in its key is what gives it away. In the third a
    // value holds a line break, so the detail does not end with its first line; "Nowak,
    // TajneHaslo77" on the next one must go too, up to the hint. Its label is Polish, so looking
    // for "DETAIL" alone would not do. "Spisy" has no password and keeps its row.
    const Case cases[] = {
        {"the committees' failing row",
         "ERROR: null value in column \"Nazwa\" of relation \"Komisje\" violates not-null "
         "constraint\nDETAIL: Failing row contains (Inwentaryzacja roczna 2024, null, "
         "TajneHaslo77, Jan Nowak).;\nError while executing the query",
         "ERROR: null value in column \"Nazwa\" of relation \"Komisje\" violates not-null "
         "constraint\nError while executing the query"},
        {"a key that holds the password",
         "ERROR: duplicate key value violates unique constraint \"k_haslo\"\nDETAIL: Key "
         "(haslo)=(TajneHaslo77) already exists.",
         "ERROR: duplicate key value violates unique constraint \"k_haslo\""},
        {"a detail that runs over lines, a hint after it",
         "BŁĄD: nowy rekord dla relacji \"USERS\" narusza ograniczenie sprawdzające\n"
         "SZCZEGÓŁY: Niepowodzenie wiersza zawiera (jan, Jan\nNowak, TajneHaslo77).\n"
         "HINT: check it",
         "BŁĄD: nowy rekord dla relacji \"USERS\" narusza ograniczenie sprawdzające\n"
         "HINT: check it"},
        {"another table keeps its detail",
         "ERROR: null value in column \"Nazwa\" of relation \"Spisy\" violates not-null "
         "constraint\nDETAIL: Failing row contains (null, 2024).",
         "ERROR: null value in column \"Nazwa\" of relation \"Spisy\" violates not-null "
         "constraint\nDETAIL: Failing row contains (null, 2024)."},
        {"no detail at all", "ERROR: relation \"Komisje\" does not exist",
         "ERROR: relation \"Komisje\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Judged by its own text here; the call after the loop adds the full message as a second
        // argument, for a record that does not name the table itself.
        EXPECT_EQ(serverMessageForShow(c.message), c.shown);
    }
    // A record that only holds the detail goes when another record names the table.
    EXPECT_EQ(serverMessageForShow("DETAIL: Failing row contains (TajneHaslo77).",
                                   "ERROR: relation \"Komisje\"\nDETAIL: Failing row contains "
                                   "(TajneHaslo77)."),
              "");
}

} // namespace
