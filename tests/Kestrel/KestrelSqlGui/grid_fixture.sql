-- A small register of assets with its description and the lookup list of its categories, for
-- the grid statement tests.

CREATE TABLE "Przedmioty" (
    "ID"                 INTEGER NOT NULL PRIMARY KEY,
    "Nazwa"              VARCHAR(60),
    "Kategoria"          VARCHAR(50),
    "Wartosc Poczatkowa" NUMERIC(11,2),
    "Data Ewidencji"     DATE,
    "Godzina"            TIME,
    "MAX KWOTA"          NUMERIC(11,2),
    "Sztuki"             INTEGER,
    "Opis"               VARCHAR,
    "Zmieniono"          TIMESTAMP,
    "Notatka"            TEXT,
    "Symbol"             VARCHAR(5),
    "Uwagi"              VARCHAR(40)
);

CREATE TABLE "_PrzedmiotyD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

-- "Zmieniono" has no type word (date with time has none); "Opis" has no length limit.
INSERT INTO "_PrzedmiotyD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Max', '60'),
    ('Kategoria', 'Type', 'string'),
    ('Kategoria', 'Max', '50'),
    ('Kategoria', 'LookupTable', 'Kategorie'),
    ('Wartosc Poczatkowa', 'Type', 'currency'),
    ('Data Ewidencji', 'Type', 'date'),
    ('Godzina', 'Type', 'time'),
    ('MAX KWOTA', 'Type', 'currency'),
    ('Sztuki', 'Type', 'integer'),
    ('Opis', 'Type', 'string'),
    ('Notatka', 'Type', 'text'),
    ('Symbol', 'Type', 'string'),
    ('Symbol', 'Max', '5'),
    ('Uwagi', 'Type', 'string'),
    ('Uwagi', 'Max', '40');

CREATE TABLE "Kategorie" ("Wartosc" VARCHAR(50));
INSERT INTO "Kategorie" VALUES
    ('środki trwałe'), ('przedmioty niskocenne'), ('wart. niemat. i praw.');

-- Rows 4 and 5 are the same chair twice: equal in every column but the key.
INSERT INTO "Przedmioty" VALUES
    (1, 'Komputer Dell', 'środki trwałe', 4500.00, '2024-01-15', '08:30:00', 5000.00, 1,
     'Pokój 12', '2024-01-15 08:30:00', 'gwarancja', 'KD', 'u1'),
    (2, 'Komputer HP', 'środki trwałe', 5200.00, '2024-02-01', '09:00:00', 6000.00, 1,
     'Pokój 14', '2024-02-01 09:00:00', NULL, 'KH', 'u2'),
    (3, 'Żółw ozdobny', 'przedmioty niskocenne', 120.00, '2023-12-20', '10:15:00', 200.00, 2,
     'Sekretariat', '2023-12-20 10:15:00', NULL, 'ZO', NULL),
    (4, 'Krzesło', 'przedmioty niskocenne', 300.00, '2024-03-10', '11:00:00', 300.00, 4,
     'Sala', '2024-03-10 11:00:00', NULL, 'KR', NULL),
    (5, 'Krzesło', 'przedmioty niskocenne', 300.00, '2024-03-10', '11:00:00', 300.00, 4,
     'Sala', '2024-03-10 11:00:00', NULL, 'KR', NULL),
    (6, 'Zasilacz', 'wart. niemat. i praw.', 950.00, '2024-04-01', '12:00:00', 1000.00, 3,
     'Serwerownia', '2024-04-01 12:00:00', NULL, '50%x', NULL),
    (7, 'Kabel', 'przedmioty niskocenne', 45.50, '2024-04-02', '12:30:00', 50.00, 10,
     'Magazyn', '2024-04-02 12:30:00', NULL, '50ab', NULL),
    (8, 'Licencja O''Reilly', 'wart. niemat. i praw.', 15000.00, '2024-05-05', '13:00:00',
     15000.00, 1, 'Dział IT', '2024-05-05 13:00:00', NULL, 'LOR', NULL),
    (9, 'Serwer', 'środki trwałe', 123456789.00, '2024-06-30', '14:00:00', 123456789.00, 1,
     'Serwerownia', '2024-06-30 14:00:00', NULL, 'SRV', NULL);
