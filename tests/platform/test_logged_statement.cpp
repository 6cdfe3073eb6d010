// Statements as the debug logs write them: whole, without the values of password columns.

#include "platform/logged_statement.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::platform::isPasswordColumn;
using tavelon::platform::statementForLog;

namespace {

TEST(LoggedStatement, PasswordColumnsAreKnownByTheirNames) {
    for (const char* name : {"Haslo", "HASLO", "haslo", "Hasło", "HASŁO", "Hasło kolektora",
                             "Password", "password_hash", "passwd", "PWD"})
        EXPECT_TRUE(isPasswordColumn(name)) << name;
    for (const char* name : {"Nazwa", "Czlonkowie", "Login", "Hasla", "Pass", "pwdx", ""})
        EXPECT_FALSE(isPasswordColumn(name)) << name;
}

TEST(LoggedStatement, ThePasswordsValuesAreLeftOutAndEverythingElseStays) {
    struct Case {
        const char* sql;
        const char* logged;
    };
    const Case cases[] = {
        // The committees window: add, edit (the old password goes again unless changed), delete.
        {"INSERT INTO \"Komisje\"(\"Nazwa Spisu\",\"Nazwa\",\"Haslo\",\"Czlonkowie\") VALUES "
         "('2024','K1','tajne 1','Jan, Ewa')",
         "INSERT INTO \"Komisje\"(\"Nazwa Spisu\",\"Nazwa\",\"Haslo\",\"Czlonkowie\") VALUES "
         "('2024','K1','***','Jan, Ewa')"},
        {"UPDATE \"Komisje\" SET \"Nazwa Spisu\"='2024',\"Nazwa\"='K1',\"Haslo\"='it''s, 2',"
         "\"Czlonkowie\"=NULL WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'",
         "UPDATE \"Komisje\" SET \"Nazwa Spisu\"='2024',\"Nazwa\"='K1',\"Haslo\"='***',"
         "\"Czlonkowie\"=NULL WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'"},
        {"DELETE FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'",
         "DELETE FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024' AND \"Nazwa\"='K1'"},
        // The users' table, a condition in either order, a list, a filter of the grid.
        {"UPDATE \"USERS\" SET \"First name\"='Jan', \"Password\"='$argon2id$v=19$x' "
         "WHERE \"Login\"='jan'",
         "UPDATE \"USERS\" SET \"First name\"='Jan', \"Password\"='***' WHERE \"Login\"='jan'"},
        {"SELECT * FROM \"USERS\" WHERE \"Login\" = 'jan' AND 'sekret' = \"Password\"",
         "SELECT * FROM \"USERS\" WHERE \"Login\" = 'jan' AND '***' = \"Password\""},
        {"SELECT 1 FROM t WHERE haslo IN ('a', 'b' ,'c') AND x = 'd'",
         "SELECT 1 FROM t WHERE haslo IN ('***', '***' ,'***') AND x = 'd'"},
        {"SELECT \"Nazwa\", \"Haslo\" FROM \"Komisje\" WHERE ((UPPER(\"Haslo\") LIKE 'AB%' "
         "ESCAPE '^')) AND UPPER(\"Nazwa\") LIKE 'K%' ESCAPE '^'",
         "SELECT \"Nazwa\", \"Haslo\" FROM \"Komisje\" WHERE ((UPPER(\"Haslo\") LIKE '***' "
         "ESCAPE '^')) AND UPPER(\"Nazwa\") LIKE 'K%' ESCAPE '^'"},
        // Several rows, a number, an escaped text and a dollar-quoted one.
        {"INSERT INTO public.\"Komisje\" (\"Haslo\", \"Nazwa\") VALUES (1234, 'a'), "
         "(E'x\\'y', 'b'), ($q$z$q$, 'c')",
         "INSERT INTO public.\"Komisje\" (\"Haslo\", \"Nazwa\") VALUES ('***', 'a'), "
         "('***', 'b'), ('***', 'c')"},
        // Polish letters in the name, in either case.
        {"UPDATE \"Kolektory\" SET \"HASŁO KOLEKTORA\"='x1', \"Nazwa\"='CPT'",
         "UPDATE \"Kolektory\" SET \"HASŁO KOLEKTORA\"='***', \"Nazwa\"='CPT'"},
        // No password set: that much support may see.
        {"INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2','')",
         "INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2','')"},
        {"INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2',NULL)",
         "INSERT INTO \"Komisje\"(\"Nazwa\",\"Haslo\") VALUES ('K2',NULL)"},
        // A quoted name or a text that only looks like a password column is nothing of the kind.
        {"SELECT 'Haslo' AS \"x\", \"Nazwa\" FROM \"Komisje\" WHERE \"Nazwa\"='Haslo'",
         "SELECT 'Haslo' AS \"x\", \"Nazwa\" FROM \"Komisje\" WHERE \"Nazwa\"='Haslo'"},
        {"SELECT \"Haslo\" FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024'",
         "SELECT \"Haslo\" FROM \"Komisje\" WHERE \"Nazwa Spisu\"='2024'"},
        {"INSERT INTO \"KomisjeH\" SELECT * FROM \"Komisje\" WHERE \"Nazwa\"='K1'",
         "INSERT INTO \"KomisjeH\" SELECT * FROM \"Komisje\" WHERE \"Nazwa\"='K1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(statementForLog(c.sql), c.logged);
    }
}

} // namespace
