/*
 * Adds to a PostgreSQL database the objects the program relies on, from a fixed list that pairs a
 * probe query with the statement to run when the probe gives no row. Once installed, the triggers
 * stamp each inserted or updated row of "Tavelon" with the server's date and time and note removed
 * IDs in "_Usuniete", so that both changes and deletions can be found by time. Both trigger
 * functions first call "Tavelon_Piszacy", which marks the transaction as a writer.
 */
#include "Kestrel/KestrelBase/database_upgrade.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/modbc.h"

#include <exception>
#include <memory>
#include <string>

namespace tavelon::kestrel {

// The order matters: the table comes before its index and the rights on it, and the functions
// before the triggers that name them. Apart from the rights step, a probe looks only for the
// object's name, so an edited statement is not run on a database that already has an object of
// that name.
const std::vector<UpgradeStep>& upgradeSteps() {
    // "Tavelon_Piszacy" does its work once per transaction, because the setting it checks is local
    // to the transaction. It takes a shared advisory lock keyed by the second of the first write;
    // writers do not block each other, but a session asking for that key exclusively waits until
    // they end. It also drops deletion records older than 40 days: one of exactly 40 days stays,
    // one of 41 goes. An update that changes an ID from 7 to 8 records 7 as deleted, and deleting
    // the same ID again only renews its stamp.
    static const std::vector<UpgradeStep> steps = {
        // The refresh after an operation finds the rows changed since its last read by it.
        {"the index Tavelon_Zmiana",
         "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = "
         "'Tavelon_Zmiana'",
         "CREATE INDEX IF NOT EXISTS \"Tavelon_Zmiana\" ON \"Tavelon\" (\"Data Modyfikacji\", "
         "\"Czas Modyfikacji\")"},
        // Every write of an asset stamped by the server, deletions recorded, writers marked for
        // every login (db/045_change_record.sql).
        {"the table _Usuniete",
         R"sql(SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = '_Usuniete')sql",
         R"sql(CREATE TABLE IF NOT EXISTS "_Usuniete" ("ID Przedmiotu" INTEGER NOT NULL PRIMARY KEY, "Data Modyfikacji" DATE NOT NULL, "Czas Modyfikacji" TIME(0) NOT NULL))sql"},
        {"the index _Usuniete_Zmiana",
         R"sql(SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = '_Usuniete_Zmiana')sql",
         R"sql(CREATE INDEX IF NOT EXISTS "_Usuniete_Zmiana" ON "_Usuniete" ("Data Modyfikacji", "Czas Modyfikacji"))sql"},
        {"the function Tavelon_Piszacy",
         R"sql(SELECT 1 FROM pg_proc WHERE pronamespace = CAST(current_schema() AS regnamespace) AND proname = 'Tavelon_Piszacy')sql",
         R"sql(CREATE OR REPLACE FUNCTION "Tavelon_Piszacy"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN IF current_setting('tavelon.writer', true) IS DISTINCT FROM '1' THEN PERFORM pg_advisory_xact_lock_shared(1415936373, CAST(floor(extract(epoch FROM statement_timestamp())) - 946684800 AS INTEGER)), set_config('tavelon.writer', '1', true)
  ; DELETE FROM "_Usuniete" WHERE "Data Modyfikacji" < CAST(statement_timestamp() AS DATE) - 40
  ; END IF
; END $$)sql"},
        {"the function Tavelon_Stempel",
         R"sql(SELECT 1 FROM pg_proc WHERE pronamespace = CAST(current_schema() AS regnamespace) AND proname = 'Tavelon_Stempel')sql",
         R"sql(CREATE OR REPLACE FUNCTION "Tavelon_Stempel"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM "Tavelon_Piszacy"()
; NEW."Data Modyfikacji" := CAST(statement_timestamp() AS DATE)
; NEW."Czas Modyfikacji" := CAST(statement_timestamp() AS TIME)
; IF TG_OP = 'UPDATE' AND NEW."ID Przedmiotu" IS DISTINCT FROM OLD."ID Przedmiotu" THEN INSERT INTO "_Usuniete" VALUES (OLD."ID Przedmiotu", NEW."Data Modyfikacji", NEW."Czas Modyfikacji") ON CONFLICT ("ID Przedmiotu") DO UPDATE SET "Data Modyfikacji" = EXCLUDED."Data Modyfikacji", "Czas Modyfikacji" = EXCLUDED."Czas Modyfikacji"
  ; END IF
; RETURN NEW
; END $$)sql"},
        {"the function Tavelon_Usuniecie",
         R"sql(SELECT 1 FROM pg_proc WHERE pronamespace = CAST(current_schema() AS regnamespace) AND proname = 'Tavelon_Usuniecie')sql",
         R"sql(CREATE OR REPLACE FUNCTION "Tavelon_Usuniecie"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM "Tavelon_Piszacy"()
; INSERT INTO "_Usuniete" VALUES (OLD."ID Przedmiotu", CAST(statement_timestamp() AS DATE), CAST(statement_timestamp() AS TIME)) ON CONFLICT ("ID Przedmiotu") DO UPDATE SET "Data Modyfikacji" = EXCLUDED."Data Modyfikacji", "Czas Modyfikacji" = EXCLUDED."Czas Modyfikacji"
; RETURN NULL
; END $$)sql"},
        {"the trigger Tavelon_Stempel",
         R"sql(SELECT 1 FROM pg_trigger WHERE tgrelid = CAST('"Tavelon"' AS regclass) AND tgname = 'Tavelon_Stempel')sql",
         R"sql(CREATE OR REPLACE TRIGGER "Tavelon_Stempel" BEFORE INSERT OR UPDATE ON "Tavelon" FOR EACH ROW EXECUTE FUNCTION "Tavelon_Stempel"())sql"},
        {"the trigger Tavelon_Usuniecie",
         R"sql(SELECT 1 FROM pg_trigger WHERE tgrelid = CAST('"Tavelon"' AS regclass) AND tgname = 'Tavelon_Usuniecie')sql",
         R"sql(CREATE OR REPLACE TRIGGER "Tavelon_Usuniecie" AFTER DELETE ON "Tavelon" FOR EACH ROW EXECUTE FUNCTION "Tavelon_Usuniecie"())sql"},
        // A writer of the assets writes the record through the triggers, a reader reads it.
        {"the rights on _Usuniete of the logins that have them on Tavelon",
         R"sql(SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a WHERE c.oid = CAST('"Tavelon"' AS regclass) AND a.grantee NOT IN (0, c.relowner) AND NOT COALESCE(has_table_privilege(a.grantee, to_regclass('"_Usuniete"'), 'SELECT') AND (a.privilege_type NOT IN ('INSERT', 'UPDATE', 'DELETE') OR (has_table_privilege(a.grantee, to_regclass('"_Usuniete"'), 'INSERT') AND has_table_privilege(a.grantee, to_regclass('"_Usuniete"'), 'UPDATE') AND has_table_privilege(a.grantee, to_regclass('"_Usuniete"'), 'DELETE'))), FALSE)))sql",
         R"sql(DO $$
DECLARE g record
; BEGIN FOR g IN SELECT pg_get_userbyid(a.grantee) AS name, bool_or(a.privilege_type IN ('INSERT', 'UPDATE', 'DELETE')) AS writes FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a WHERE c.oid = CAST('"Tavelon"' AS regclass) AND a.grantee NOT IN (0, c.relowner) GROUP BY a.grantee LOOP EXECUTE format(CASE WHEN g.writes THEN 'GRANT SELECT, INSERT, UPDATE, DELETE ON "_Usuniete" TO %I' ELSE 'GRANT SELECT ON "_Usuniete" TO %I' END, g.name)
  ; END LOOP
; END $$)sql"},
        // A balance report's rows come in the order of the inventory numbers.
        {"the index Tavelon_Ozn_Inwent",
         "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = "
         "'Tavelon_Ozn_Inwent'",
         "CREATE INDEX IF NOT EXISTS \"Tavelon_Ozn_Inwent\" ON \"Tavelon\" (\"Ozn Inwent\", "
         "\"ID Przedmiotu\")"},
    };
    // The list is static, so the pointers upgradeDatabase keeps to its elements stay valid.
    return steps;
}

int upgradeDatabase(IDatabase& database) {
    const ISqlUnifier* dialect = database.sqlUnifier();
    if (!dialect || dialect->dialect() != ISqlUnifier::PostgreSql)
        return 0;
    std::vector<const UpgradeStep*> missing;
    // All probes run before anything is made. The rights probe can therefore meet a database
    // without "_Usuniete"; to_regclass gives null there instead of an error, and a login with
    // rights on "Tavelon" then counts as lacking them.
    for (const UpgradeStep& step : upgradeSteps()) {
        const std::unique_ptr<TmQuery> found = database.openRowQuery(step.present);
        // Only a probe that ran and gave no row marks its step as missing; a null query says
        // nothing about the object, and the step is left out.
        if (found && found->Eof())
            missing.push_back(&step);
    }
    if (missing.empty())
        return 0;
    // Inside a caller's transaction nothing is made, since the commit or rollback below would act
    // on the caller's work as well.
    if (database.InTransaction())
        return 0;
    try {
        database.StartTransaction();
        // The first failure ends the loop. PostgreSQL can roll back schema changes, so if the
        // third of five steps fails, the two before it are undone too.
        for (const UpgradeStep* step : missing)
            if (!database.execQuery(step->make))
                throw std::runtime_error(std::string(step->what) + ": " + database.lastFailure());
        database.Commit();
    } catch (const std::exception& e) {
        // Asked first because the exception may come from StartTransaction itself, with nothing to
        // roll back.
        if (database.InTransaction())
            database.Rollback();
        KESTREL_LOG(std::string("The database could not be brought up to this version (") +
                    e.what() + "); scripts/office-database --upgrade adds what is missing");
        return -1;
    }
    // Logged only after the commit, so the log names no step that was rolled back.
    for (const UpgradeStep* step : missing)
        KESTREL_LOG(std::string("The database got ") + step->what);
    return static_cast<int>(missing.size());
}

} // namespace tavelon::kestrel
