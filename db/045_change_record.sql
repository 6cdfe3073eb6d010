-- Every write of an asset is stamped by the server, whoever makes it: the program, its import, a
-- script or psql. A grid brought up to date reads the rows stamped since its last read and the
-- keys deleted since then, and reaches back to the oldest writer not yet committed, of any login,
-- through the advisory lock each writer holds (pg_locks, unlike pg_stat_activity, shows every
-- login's sessions). The same statements are in db/upgrade/steps.sql for an existing database.
-- Inside the bodies no line ends with ";": the loaders split statements there.

-- The keys of the assets deleted (or renumbered) lately, with the moment of their deletion.
CREATE TABLE IF NOT EXISTS "_Usuniete" ("ID Przedmiotu" INTEGER NOT NULL PRIMARY KEY, "Data Modyfikacji" DATE NOT NULL, "Czas Modyfikacji" TIME(0) NOT NULL);

CREATE INDEX IF NOT EXISTS "_Usuniete_Zmiana" ON "_Usuniete" ("Data Modyfikacji", "Czas Modyfikacji");

-- Once in a transaction: the lock whose second key is its first write's second since 2000, and
-- the deletions older than the longest a grid refreshes in place forgotten.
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
