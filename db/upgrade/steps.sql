-- What a newer version of the program needs of a database an earlier version made. Every
-- statement may run again; the program runs the same ones when it meets a database without
-- them (Kestrel/KestrelBase/database_upgrade.cpp), scripts/run and scripts/office-database
-- --upgrade run this file in one transaction.

-- The refresh after an operation finds the rows changed since its last read by it.
CREATE INDEX IF NOT EXISTS "Tavelon_Zmiana" ON "Tavelon" ("Data Modyfikacji", "Czas Modyfikacji");
