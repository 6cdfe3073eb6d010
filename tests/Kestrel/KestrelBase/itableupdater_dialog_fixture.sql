-- Tables for the updater's properties dialog: fields that enable, require or relist each other,
-- lookup tables to add values to, fields that depend on each other both ways, and a pair of
-- fields with an outside choice function beside fields with an outside verification function.

CREATE TABLE "Karty" (
    "ID"       INTEGER NOT NULL PRIMARY KEY,
    "Rodzaj"   VARCHAR(30),
    "Opis"     VARCHAR(40),
    "Uwagi"    VARCHAR(40),
    "Grupa"    VARCHAR(20),
    "Podgrupa" VARCHAR(30),
    "Pozycja"  VARCHAR(30),
    "Data"     DATE
);

CREATE TABLE "_KartyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_KartyD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Rodzaj', 'Type', 'string'),
    ('Rodzaj', 'LookupTable', 'Rodzaje'),
    ('Opis', 'Type', 'string'),
    ('Opis', 'CondEnblField', 'Rodzaj'),
    ('Opis', 'CondEnblVal', 'środek trwały,wyposażenie'),
    ('Uwagi', 'Type', 'string'),
    ('Uwagi', 'CondReqField', 'Rodzaj'),
    ('Uwagi', 'CondReqVal', 'inne'),
    ('Grupa', 'Type', 'string'),
    ('Grupa', 'LookupTable', 'Grupy'),
    ('Podgrupa', 'Type', 'string'),
    ('Podgrupa', 'LookupTable', 'L'),
    ('Podgrupa', 'LookupTableSuffixField', 'Grupa'),
    ('Podgrupa', 'LookupFallbackTable', 'L_Inne'),
    ('Pozycja', 'Type', 'string'),
    ('Pozycja', 'LookupTable', 'P'),
    ('Pozycja', 'LookupTableSuffixField', 'Grupa'),
    ('Data', 'Type', 'date');

-- Kinds: read only for the user.
CREATE TABLE "Rodzaje" ("Nazwa" VARCHAR(30));
INSERT INTO "Rodzaje" VALUES ('Środek trwały'), ('Wyposażenie'), ('Inne');
CREATE TABLE "_RodzajeD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_RodzajeD" VALUES ('Nazwa', 'Type', 'string'), ('#', 'EditableTable', '0');

-- Groups: the user may add one.
CREATE TABLE "Grupy" ("Nazwa" VARCHAR(20), "Opis" VARCHAR(40));
INSERT INTO "Grupy" VALUES ('Gr. 1', 'pierwsza'), ('B', 'druga'), ('Brak', 'bez tabeli');
CREATE TABLE "_GrupyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_GrupyD" VALUES
    ('Nazwa', 'Type', 'string'),
    ('Nazwa', 'Required', '1'),
    ('Opis', 'Type', 'string'),
    ('#', 'EditableTable', '1');

-- Subgroups per group, and the fallback for a group without its own table.
CREATE TABLE "L_Gr__1" ("Wartosc" VARCHAR(30));
INSERT INTO "L_Gr__1" VALUES ('Stół'), ('Biurko'), ('Krzesło');
CREATE TABLE "L_B" ("Wartosc" VARCHAR(30));
INSERT INTO "L_B" VALUES ('Szafa'), ('biurko'), ('Regał');
CREATE TABLE "L_Inne" ("Wartosc" VARCHAR(30));
INSERT INTO "L_Inne" VALUES ('Inne'), ('Ąmbona');
CREATE TABLE "_L_BD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_L_BD" VALUES ('Wartosc', 'Type', 'string');

-- Positions: only group "Gr. 1" has a table, and there is no fallback.
CREATE TABLE "P_Gr__1" ("Wartosc" VARCHAR(30));
INSERT INTO "P_Gr__1" VALUES ('p1');

-- Fields that depend on each other both ways: lists (A, B) and enabling (X, Y).
CREATE TABLE "Para" (
    "ID" INTEGER NOT NULL PRIMARY KEY,
    "A"  VARCHAR(5),
    "B"  VARCHAR(5),
    "X"  VARCHAR(5),
    "Y"  VARCHAR(5)
);
CREATE TABLE "_ParaD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_ParaD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('A', 'Type', 'string'),
    ('A', 'LookupTable', 'LA'),
    ('A', 'LookupTableSuffixField', 'B'),
    ('B', 'Type', 'string'),
    ('B', 'LookupTable', 'LB'),
    ('B', 'LookupTableSuffixField', 'A'),
    ('X', 'Type', 'string'),
    ('X', 'LookupTable', 'TakNie'),
    ('X', 'CondEnblField', 'Y'),
    ('X', 'CondEnblVal', 'tak'),
    ('Y', 'Type', 'string'),
    ('Y', 'LookupTable', 'TakNie'),
    ('Y', 'CondEnblField', 'X'),
    ('Y', 'CondEnblVal', 'tak');
CREATE TABLE "LA_1" ("W" VARCHAR(5));
CREATE TABLE "LA_2" ("W" VARCHAR(5));
CREATE TABLE "LB_1" ("W" VARCHAR(5));
CREATE TABLE "LB_2" ("W" VARCHAR(5));
INSERT INTO "LA_1" VALUES ('1'), ('2');
INSERT INTO "LA_2" VALUES ('1'), ('2');
INSERT INTO "LB_1" VALUES ('1'), ('2');
INSERT INTO "LB_2" VALUES ('2'), ('1'), ('3');
CREATE TABLE "TakNie" ("W" VARCHAR(5));
INSERT INTO "TakNie" VALUES ('tak'), ('nie');

-- A supplier and an amount chosen by one outside function; number and status verified by
-- another.
CREATE TABLE "Faktury" (
    "ID"       INTEGER NOT NULL PRIMARY KEY,
    "Dostawca" VARCHAR(1200),
    "Kwota"    NUMERIC(11,2),
    "Numer"    VARCHAR(20),
    "Status"   VARCHAR(20)
);
CREATE TABLE "_FakturyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_FakturyD" VALUES
    ('ID', 'Type', 'integer'),
    ('ID', 'PrimaryKey', '1'),
    ('Dostawca', 'Type', 'string'),
    ('Dostawca', 'ChooseDllFile', 'kestrel_test_plugin.dll'),
    ('Dostawca', 'ChooseDllFunc', 'wybierz_oba'),
    ('Kwota', 'Type', 'currency'),
    ('Kwota', 'ChooseDllFile', 'kestrel_test_plugin.dll'),
    ('Kwota', 'ChooseDllFunc', 'wybierz_oba'),
    ('Numer', 'Type', 'string'),
    ('Numer', 'VerifyDllFile', 'kestrel_test_plugin.dll'),
    ('Numer', 'VerifyDllFunc', 'sprawdz'),
    ('Status', 'Type', 'string'),
    ('Status', 'VerifyDllFile', 'kestrel_test_plugin.dll'),
    ('Status', 'VerifyDllFunc', 'sprawdz');

INSERT INTO "_TRANSLATIONS" VALUES ('uzywany', 'W użyciu');
