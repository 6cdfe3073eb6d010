-- What a newer version of the program needs of a database an earlier version made. Every
-- statement may run again; the program runs the same ones when it meets a database without
-- them (Kestrel/KestrelBase/database_upgrade.cpp), scripts/run and scripts/office-database
-- --upgrade run this file in one transaction.

-- The refresh after an operation finds the rows changed since its last read by it.
CREATE INDEX IF NOT EXISTS "Tavelon_Zmiana" ON "Tavelon" ("Data Modyfikacji", "Czas Modyfikacji");

-- Every write of an asset stamped by the server, deletions recorded, writers marked for every
-- login (db/045_change_record.sql).
CREATE TABLE IF NOT EXISTS "_Usuniete" ("ID Przedmiotu" INTEGER NOT NULL PRIMARY KEY, "Data Modyfikacji" DATE NOT NULL, "Czas Modyfikacji" TIME(0) NOT NULL);

CREATE INDEX IF NOT EXISTS "_Usuniete_Zmiana" ON "_Usuniete" ("Data Modyfikacji", "Czas Modyfikacji");

CREATE OR REPLACE FUNCTION "Tavelon_Piszacy"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN IF current_setting('tavelon.writer', true) IS DISTINCT FROM '1' THEN PERFORM pg_advisory_xact_lock_shared(1415936373, CAST(floor(extract(epoch FROM statement_timestamp())) - 946684800 AS INTEGER)), set_config('tavelon.writer', '1', true)
  ; DELETE FROM "_Usuniete" WHERE "Data Modyfikacji" < CAST(statement_timestamp() AS DATE) - 40
  ; END IF
; END $$;

CREATE OR REPLACE FUNCTION "Tavelon_Stempel"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM "Tavelon_Piszacy"()
; NEW."Data Modyfikacji" := CAST(statement_timestamp() AS DATE)
; NEW."Czas Modyfikacji" := CAST(statement_timestamp() AS TIME)
; IF TG_OP = 'UPDATE' AND NEW."ID Przedmiotu" IS DISTINCT FROM OLD."ID Przedmiotu" THEN INSERT INTO "_Usuniete" VALUES (OLD."ID Przedmiotu", NEW."Data Modyfikacji", NEW."Czas Modyfikacji") ON CONFLICT ("ID Przedmiotu") DO UPDATE SET "Data Modyfikacji" = EXCLUDED."Data Modyfikacji", "Czas Modyfikacji" = EXCLUDED."Czas Modyfikacji"
  ; END IF
; RETURN NEW
; END $$;

CREATE OR REPLACE FUNCTION "Tavelon_Usuniecie"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM "Tavelon_Piszacy"()
; INSERT INTO "_Usuniete" VALUES (OLD."ID Przedmiotu", CAST(statement_timestamp() AS DATE), CAST(statement_timestamp() AS TIME)) ON CONFLICT ("ID Przedmiotu") DO UPDATE SET "Data Modyfikacji" = EXCLUDED."Data Modyfikacji", "Czas Modyfikacji" = EXCLUDED."Czas Modyfikacji"
; RETURN NULL
; END $$;

CREATE OR REPLACE TRIGGER "Tavelon_Stempel" BEFORE INSERT OR UPDATE ON "Tavelon" FOR EACH ROW EXECUTE FUNCTION "Tavelon_Stempel"();

CREATE OR REPLACE TRIGGER "Tavelon_Usuniecie" AFTER DELETE ON "Tavelon" FOR EACH ROW EXECUTE FUNCTION "Tavelon_Usuniecie"();

-- The logins that may read or write the assets get the same on the record of deletions.
DO $$
DECLARE g record
; BEGIN FOR g IN SELECT pg_get_userbyid(a.grantee) AS name, bool_or(a.privilege_type IN ('INSERT', 'UPDATE', 'DELETE')) AS writes FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a WHERE c.oid = CAST('"Tavelon"' AS regclass) AND a.grantee NOT IN (0, c.relowner) GROUP BY a.grantee LOOP EXECUTE format(CASE WHEN g.writes THEN 'GRANT SELECT, INSERT, UPDATE, DELETE ON "_Usuniete" TO %I' ELSE 'GRANT SELECT ON "_Usuniete" TO %I' END, g.name)
  ; END LOOP
; END $$;

-- A balance report's rows come in the order of the inventory numbers, read through a cursor.
CREATE INDEX IF NOT EXISTS "Tavelon_Ozn_Inwent" ON "Tavelon" ("Ozn Inwent", "ID Przedmiotu");
