-- A table whose new rows are entered in the properties dialog: a numbered key, a required
-- name, a kind from a lookup table, a whole number, an amount and a date.

CREATE TABLE "Sprzety" (
    "ID"      INTEGER NOT NULL PRIMARY KEY,
    "Nazwa"   VARCHAR(40),
    "Rodzaj"  VARCHAR(30),
    "Ilosc"   INTEGER,
    "Cena"    NUMERIC(11,2),
    "Kupiono" DATE
);

CREATE TABLE "_SprzetyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_SprzetyD" VALUES
    ('ID', 'Type', 'autoinc'),
    ('ID', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Required', '1'),
    ('Rodzaj', 'Type', 'string'),
    ('Rodzaj', 'LookupTable', 'RodzajeSprzetu'),
    ('Ilosc', 'Type', 'integer'),
    ('Cena', 'Type', 'currency'),
    ('Kupiono', 'Type', 'date');

CREATE TABLE "RodzajeSprzetu" ("Nazwa" VARCHAR(30));
INSERT INTO "RodzajeSprzetu" VALUES ('Meble'), ('Komputery');
CREATE TABLE "_RodzajeSprzetuD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_RodzajeSprzetuD" VALUES ('Nazwa', 'Type', 'string');
