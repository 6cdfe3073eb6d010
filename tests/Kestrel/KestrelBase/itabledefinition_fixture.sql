-- A data table with its description, its history table, lookup tables and key tables for
-- the table-definition tests.

CREATE TABLE "Srodki" (
    "ID"        INTEGER NOT NULL PRIMARY KEY,
    "Nazwa"     VARCHAR(60),
    "Grupa"     VARCHAR(20),
    "Rodzaj"    VARCHAR(30),
    "Wartosc"   NUMERIC(11,2),
    "Ilosc"     SMALLINT,
    "Stawka"    DOUBLE PRECISION,
    "Kod"       VARCHAR(10),
    "Data"      DATE,
    "Godzina"   TIME,
    "Opis"      TEXT,
    "Nr"        INTEGER,
    "Status"    VARCHAR(20),
    "Znak"      VARCHAR(5),
    "Bez opisu" VARCHAR(10)
);

CREATE TABLE "_SrodkiD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_SrodkiD" VALUES
    ('ID', 'Alias', 'Identyfikator'),
    ('ID', 'Type', 'integer'),
    ('ID', 'Required', '1'),
    ('ID', 'PrimaryKey', '1'),
    ('ID', 'Min', '1'),
    ('ID', 'Max', '10'),
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Required', '7'),
    ('Nazwa', 'PrimaryKey', '0'),
    ('Nazwa', 'Min', '3'),
    ('Nazwa', 'Max', '60'),
    ('Nazwa', 'CharRestr', 'alpha'),
    ('Nazwa', 'Default', 'Nowy środek'),
    ('Nazwa', 'Attributes', 'LE'),
    ('Nazwa', 'ChooseDllFile', 'wybor.so'),
    ('Nazwa', 'ChooseDllFunc', 'wybierz'),
    ('Nazwa', 'VerifyDllFile', 'spr.so'),
    ('Nazwa', 'VerifyDllFunc', 'sprawdz'),
    ('Grupa', 'Alias', 'Grp'),
    ('Grupa', 'Type', 'string'),
    ('Grupa', 'LookupTable', 'Grupy'),
    ('Rodzaj', 'Type', 'string'),
    ('Rodzaj', 'LookupTable', 'L'),
    ('Rodzaj', 'LookupTableSuffixField', 'Grp'),
    ('Rodzaj', 'LookupFallbackTable', 'L_Inne'),
    ('Rodzaj', 'CharRestr', 'alnum'),
    ('Wartosc', 'Type', 'currency'),
    ('Wartosc', 'Min', '1.5'),
    ('Wartosc', 'Default', ''),
    ('Ilosc', 'Type', 'short'),
    ('Ilosc', 'Precision', '3'),
    ('Stawka', 'Type', 'float'),
    ('Stawka', 'Max', '99,5'),
    ('Stawka', 'Calculated', '1'),
    ('Kod', 'Type', 'string'),
    ('Kod', 'Max', '0x0A'),
    ('Kod', 'CharRestr', 'digit'),
    ('Data', 'Type', 'date'),
    ('Godzina', 'Type', 'time'),
    ('Opis', 'Type', 'text'),
    ('Opis', 'CharRestr', 'Alpha'),
    ('Nr', 'Type', 'autoinc'),
    ('Nr', 'Calculated', '1'),
    ('Nr', 'Precision', '5'),
    ('Status', 'Type', 'Integer'),
    ('Status', 'Required', 'tak'),
    ('Status', 'CondEnblField', 'Rodzaj'),
    ('Status', 'CondEnblVal', 'a,b,,c'),
    ('Status', 'CondReqField', 'Grupa'),
    ('Status', 'CondReqVal', 'a,'),
    ('Znak', 'Type', 'blob'),
    ('Znak', 'Alias', ''),
    ('#', 'HistoryTable', 'SrodkiH');

CREATE TABLE "SrodkiH" (
    "ID"      INTEGER NOT NULL,
    "Wersja"  INTEGER NOT NULL,
    "Nazwa"   VARCHAR(60)
);

CREATE TABLE "_SrodkiHD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000)
);

INSERT INTO "_SrodkiHD" VALUES
    ('Wersja', 'Type', 'integer'),
    ('#', 'EditableTable', '0');

-- Lookup tables: the groups, the family L_<group> and the fallback.
CREATE TABLE "Grupy" ("Nazwa" VARCHAR(20), "Opis" VARCHAR(40));
INSERT INTO "Grupy" VALUES ('Gr. 1', 'pierwsza'), ('B', 'druga'), ('Brak', 'bez tabeli');

CREATE TABLE "L" ("Wartosc" VARCHAR(30));
INSERT INTO "L" VALUES ('bez grupy');

CREATE TABLE "L_Gr__1" ("Wartosc" VARCHAR(30), "Uwagi" VARCHAR(30));
INSERT INTO "L_Gr__1" VALUES
    ('Stół', 'a'), ('krzesło', 'b'), ('Krzesło', 'c'), ('Biurko', 'd'), ('STÓŁ', 'e'),
    ('Ława', 'f');

CREATE TABLE "L_B" ("Wartosc" VARCHAR(30));
INSERT INTO "L_B" VALUES ('Szafa'), ('biurko'), ('Regał');

CREATE TABLE "L_Inne" ("Wartosc" VARCHAR(30));
INSERT INTO "L_Inne" VALUES ('Inne'), ('Ąmbona');

-- A table whose name holds a quote: it exists, yet a value typed by a user never names it.
CREATE TABLE "L_B'" ("Wartosc" VARCHAR(30));
INSERT INTO "L_B'" VALUES ('z cudzej tabeli');

-- Columns whose lookup suffixes lead to each other, and ones that lead nowhere.
CREATE TABLE "Petla" ("X" VARCHAR(10), "Y" VARCHAR(10), "Z" VARCHAR(10), "W" VARCHAR(10));

CREATE TABLE "_PetlaD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000)
);

INSERT INTO "_PetlaD" VALUES
    ('X', 'LookupTable', 'L'),
    ('X', 'LookupTableSuffixField', 'Y'),
    ('Y', 'LookupTable', 'Grupy'),
    ('Y', 'LookupTableSuffixField', 'X'),
    ('Z', 'LookupTable', 'L'),
    ('Z', 'LookupTableSuffixField', 'Nieznana'),
    ('W', 'LookupTable', 'L'),
    ('W', 'LookupTableSuffixField', 'Z');

-- Keys of every kind the row operations write into SQL.
CREATE TABLE "Klucze" (
    "Nr"    INTEGER NOT NULL,
    "Kod"   VARCHAR(20) NOT NULL,
    "Dzien" DATE NOT NULL,
    "Godz"  TIME NOT NULL,
    "Opis"  VARCHAR(40),
    PRIMARY KEY ("Nr", "Kod", "Dzien", "Godz")
);

INSERT INTO "Klucze" VALUES
    (1, 'A', '2024-01-31', '08:00:00', 'pierwszy'),
    (2, 'O''Brien', '2024-02-29', '13:05:00', 'przestępny'),
    (2, 'O''Brien', '2024-02-29', '13:05:01', 'sekundę później'),
    (3, 'C', '2023-12-31', '23:59:59', 'ostatni');

CREATE TABLE "_KluczeD" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000)
);

INSERT INTO "_KluczeD" VALUES
    ('Nr', 'Type', 'integer'),
    ('Nr', 'PrimaryKey', '1'),
    ('Kod', 'Type', 'string'),
    ('Kod', 'PrimaryKey', '1'),
    ('Dzien', 'Type', 'date'),
    ('Dzien', 'PrimaryKey', '1'),
    ('Godz', 'Type', 'time'),
    ('Godz', 'PrimaryKey', '1'),
    ('Opis', 'Type', 'string');

-- History tables that come back to a table already in the chain.
CREATE TABLE "HistA" ("ID" INTEGER);
CREATE TABLE "HistB" ("ID" INTEGER, "Kiedy" DATE);
CREATE TABLE "HistC" ("ID" INTEGER);
CREATE TABLE "_HistAD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
CREATE TABLE "_HistBD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
CREATE TABLE "_HistCD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_HistAD" VALUES ('#', 'HistoryTable', 'HistB');
INSERT INTO "_HistBD" VALUES ('#', 'HistoryTable', 'HistA');
INSERT INTO "_HistCD" VALUES ('#', 'HistoryTable', 'HistC');

-- Tables whose names are catalogue patterns of each other.
CREATE TABLE "Poz_1" ("a" INTEGER, "b" INTEGER);
CREATE TABLE "PozX1" ("c" INTEGER);
CREATE TABLE "Poz%" ("d" INTEGER);
CREATE TABLE "Pozycje" ("e" INTEGER);
