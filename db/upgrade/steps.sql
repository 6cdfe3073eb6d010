-- What a newer version of the program needs of a database an earlier version made. Every
-- statement may run again; the program runs the same ones when it meets a database without
-- them (Kestrel/KestrelBase/database_upgrade.cpp), scripts/run and scripts/office-database
-- --upgrade run this file in one transaction.

-- The refresh after an operation finds the rows changed since its last read by it.
CREATE INDEX IF NOT EXISTS "Tavelon_Zmiana" ON "Tavelon" ("Data Modyfikacji", "Czas Modyfikacji");

-- A balance report's rows come in the order of the inventory numbers, read through a cursor.
CREATE INDEX IF NOT EXISTS "Tavelon_Ozn_Inwent" ON "Tavelon" ("Ozn Inwent", "ID Przedmiotu");
