-- Demonstration operations after the items came in, each written as the program writes it:
-- the item's row is changed, its document type comes from the strategy, its number is the
-- highest of that type and year in the history plus one, and the new version is copied
-- into the history.

-- Written as of the days they tell, not of this load: the server's stamp of every write of an
-- asset (db/045_change_record.sql) is off meanwhile.
ALTER TABLE "Tavelon" DISABLE TRIGGER "Tavelon_Stempel";

-- The old network printer is liquidated.
UPDATE "Tavelon" SET
    "Status" = 'zlikwidowany',
    "Typ Operacji" = 'likwidacja',
    "Data Danych" = DATE '2024-03-15',
    "Data Modyfikacji" = DATE '2024-03-15',
    "Czas Modyfikacji" = TIME '10:15:00'
WHERE "ID Przedmiotu" = 5;

-- The generator is lent to a foundation: no document.
UPDATE "Tavelon" SET
    "Uzyczenie" = 'użyczony k.',
    "Kontrahent" = 'Fundacja Zielony Ogród',
    "Typ Operacji" = 'użyczenie k.',
    "Typ Dokumentu" = NULL,
    "Nr Dokumentu" = NULL,
    "Data Danych" = DATE '2024-04-10',
    "Data Modyfikacji" = DATE '2024-04-10',
    "Czas Modyfikacji" = TIME '12:40:00'
WHERE "ID Przedmiotu" = 14;

-- The copier moves to the warehouse: a change of building gives a document.
UPDATE "Tavelon" SET
    "Budynek" = 'Magazyn centralny',
    "Pomieszczenie" = 'Hala magazynowa',
    "Typ Operacji" = 'zmiana lokalizacji',
    "Data Danych" = DATE '2024-05-06',
    "Data Modyfikacji" = DATE '2024-05-06',
    "Czas Modyfikacji" = TIME '09:05:00'
WHERE "ID Przedmiotu" = 6;

-- The file server gets more disks: its value rises.
UPDATE "Tavelon" SET
    "Wartosc Poczatkowa" = 31450.00,
    "Wartosc Pocz. Bil." = 31450.00,
    "Podstawa Degr" = 31450.00,
    "Podstawa Degr Bil." = 31450.00,
    "Typ Operacji" = 'zwiększenie wartości',
    "Data Danych" = DATE '2024-05-27',
    "Data Modyfikacji" = DATE '2024-05-27',
    "Czas Modyfikacji" = TIME '14:20:00'
WHERE "ID Przedmiotu" = 15;

UPDATE "Tavelon" t SET
    "Typ Dokumentu" = s."Typ Dokumentu",
    "Nr Dokumentu" = (
        SELECT COALESCE(MAX(h."Nr Dokumentu"), 0) + 1
        FROM "Historia" h
        WHERE h."Typ Dokumentu" = s."Typ Dokumentu"
          AND EXTRACT(YEAR FROM h."Data Danych") = EXTRACT(YEAR FROM t."Data Danych"))
FROM "StrategiaDokumentow" s
WHERE t."ID Przedmiotu" IN (5, 6, 15)
  AND s."Kategoria" = t."Kategoria" AND s."Typ Operacji" = t."Typ Operacji";

INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE "ID Przedmiotu" IN (5, 6, 14, 15);

-- Additional fields of the new documents, one section per document: year#type#number.
INSERT INTO "Dokumenty"
    SELECT EXTRACT(YEAR FROM "Data Danych") || '#' || "Typ Dokumentu" || '#' || "Nr Dokumentu",
           f."Key", f."Value"
    FROM "Tavelon"
    JOIN (VALUES
        (5, 'Na podstawie', 'Protokół likwidacji nr 1/2024 - urządzenie nienaprawialne'),
        (5, 'Z dnia', '15.03.2024'),
        (6, 'Przekazujący', 'Biurowiec')
    ) AS f ("ID Przedmiotu", "Key", "Value") USING ("ID Przedmiotu");

ALTER TABLE "Tavelon" ENABLE TRIGGER "Tavelon_Stempel";
