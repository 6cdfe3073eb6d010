-- Tables the updater tests write into: one with a two-column key (the key columns apart, the
-- first one leading) and a history table, an empty one that numbers its rows, tables without a
-- key, a history table that does not match its table, and one that two programs number at once.

CREATE TABLE "Rzeczy" (
    "Kat"     VARCHAR(10) NOT NULL,
    "Nazwa"   VARCHAR(60),
    "ID"      INTEGER NOT NULL,
    "Nr"      INTEGER,
    "Wartosc" NUMERIC(11,2),
    "Dodano"  DATE,
    "Godz"    TIME,
    "Uwagi"   VARCHAR(40),
    "Suma"    NUMERIC(11,2),
    PRIMARY KEY ("Kat", "ID")
);

INSERT INTO "Rzeczy" VALUES
    ('A', 'Stół', 1, 1, 100.50, '2024-01-02', '08:30:00', NULL, NULL),
    ('B', 'Krzesło', 1, 2, 20.00, '2024-02-29', '23:59:59', 'drugie', NULL),
    ('X', 'Do usunięcia', 9, 3, 1.00, '2023-12-31', '12:00:00', NULL, NULL);

CREATE TABLE "_RzeczyD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_RzeczyD" VALUES
    ('Kat', 'Type', 'string'),
    ('Kat', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Required', '1'),
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Nr', 'Type', 'autoinc'),
    ('Wartosc', 'Type', 'currency'),
    ('Dodano', 'Type', 'date'),
    ('Godz', 'Type', 'time'),
    ('Uwagi', 'Type', 'string'),
    ('Suma', 'Type', 'currency'),
    ('Suma', 'Calculated', '1'),
    ('#', 'HistoryTable', 'RzeczyH');

CREATE TABLE "RzeczyH" (
    "Kat"     VARCHAR(10),
    "Nazwa"   VARCHAR(60),
    "ID"      INTEGER,
    "Nr"      INTEGER,
    "Wartosc" NUMERIC(11,2),
    "Dodano"  DATE,
    "Godz"    TIME,
    "Uwagi"   VARCHAR(40),
    "Suma"    NUMERIC(11,2)
);

-- Numbers start at 1 here.
CREATE TABLE "Puste" ("ID" INTEGER, "Nazwa" VARCHAR(20));
CREATE TABLE "_PusteD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_PusteD" VALUES
    ('ID', 'Type', 'autoinc'),
    ('ID', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string');

-- No key: with a history table, and without one.
CREATE TABLE "BezKlucza" ("Nazwa" VARCHAR(20), "Ile" INTEGER);
INSERT INTO "BezKlucza" VALUES ('jeden', 1);
CREATE TABLE "BezKluczaH" ("Nazwa" VARCHAR(20), "Ile" INTEGER);
CREATE TABLE "_BezKluczaD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_BezKluczaD" VALUES
    ('Nazwa', 'Type', 'string'),
    ('Ile', 'Type', 'integer'),
    ('#', 'HistoryTable', 'BezKluczaH');

CREATE TABLE "Luzne" ("Nazwa" VARCHAR(20), "Ile" INTEGER);
CREATE TABLE "_LuzneD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_LuzneD" VALUES
    ('Nazwa', 'Type', 'string'),
    ('Ile', 'Type', 'integer');

-- A history table with fewer columns than its table: every copy fails.
CREATE TABLE "Zle" ("ID" INTEGER NOT NULL PRIMARY KEY, "Nazwa" VARCHAR(20));
CREATE TABLE "ZleH" ("ID" INTEGER);
CREATE TABLE "_ZleD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_ZleD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Nazwa', 'Type', 'string'),
    ('#', 'HistoryTable', 'ZleH');

-- Readings that are no finite numbers, as the server stores them in a float column.
CREATE TABLE "Odczyty" ("ID" INTEGER NOT NULL PRIMARY KEY, "Wynik" DOUBLE PRECISION,
                        "Uwagi" VARCHAR(20));
INSERT INTO "Odczyty" VALUES (1, 'NaN', NULL), (2, 'Infinity', NULL), (3, '-Infinity', NULL);
CREATE TABLE "_OdczytyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_OdczytyD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Wynik', 'Type', 'float'),
    ('Uwagi', 'Type', 'string');
