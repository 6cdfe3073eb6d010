-- A described table with a key, a floating-point price and a history table that holds every
-- version of its rows, for the record browser.

CREATE TABLE "Sprzety" (
    "ID"    INTEGER NOT NULL PRIMARY KEY,
    "Nazwa" VARCHAR(60),
    "Cena"  DOUBLE PRECISION,
    "Ilosc" INTEGER
);

INSERT INTO "Sprzety" VALUES
    (1, 'Biurko', 1234.5, 2),
    (2, '<b>x</b>', NULL, 5),
    (3, 'Szafa', 99.999, NULL);

CREATE TABLE "_SprzetyD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_SprzetyD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Max', '60'),
    ('Cena', 'Type', 'float'),
    ('Ilosc', 'Type', 'integer'),
    ('#', 'HistoryTable', 'SprzetyH');

CREATE TABLE "SprzetyH" (
    "ID"    INTEGER NOT NULL,
    "Nazwa" VARCHAR(60),
    "Cena"  DOUBLE PRECISION,
    "Ilosc" INTEGER
);

INSERT INTO "SprzetyH" VALUES
    (1, 'Biurko stare', 1000, 1),
    (1, 'Biurko', 1234.5, 2),
    (2, 'Stare x', NULL, 4),
    (3, 'Szafa', 99.999, NULL);

CREATE TABLE "_SprzetyHD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_SprzetyHD" VALUES
    ('ID', 'Type', 'integer'),
    ('Nazwa', 'Type', 'string'),
    ('Cena', 'Type', 'float'),
    ('Ilosc', 'Type', 'integer'),
    ('#', 'EditableTable', '0');

-- Without a key and without history.
CREATE TABLE "Notatki" ("Tresc" VARCHAR(60));
INSERT INTO "Notatki" VALUES ('pierwsza');
CREATE TABLE "_NotatkiD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_NotatkiD" VALUES ('Tresc', 'Type', 'string');
