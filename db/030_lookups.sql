-- Lookup tables of the asset register. A column's list of values is the first column of its
-- lookup table. Each table has a description "_<table>D" in the settings-table layout:
-- sections are column names, "#" describes the table.

-- Asset categories and depreciation methods are compared with the program's own constants:
-- users may not add to them.
CREATE TABLE "KategorieSrodkow" (
    "Kategoria" VARCHAR(30) NOT NULL PRIMARY KEY
);

INSERT INTO "KategorieSrodkow" VALUES
    ('tavelon'),
    ('wart. niemat. i praw.'),
    ('pozostałe tavelon'),
    ('poz. wart. niem. i praw.'),
    ('przedmioty niskocenne');

CREATE TABLE "_KategorieSrodkowD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_KategorieSrodkowD" VALUES
    ('#', 'EditableTable', '0'),
    ('Kategoria', 'Type', 'string'), ('Kategoria', 'Max', '30'),
    ('Kategoria', 'PrimaryKey', '1'), ('Kategoria', 'Required', '1');

CREATE TABLE "MetodyAmortyzacji" (
    "Metoda" VARCHAR(20) NOT NULL PRIMARY KEY
);

INSERT INTO "MetodyAmortyzacji" VALUES
    ('brak'),
    ('liniowa'),
    ('degresywna'),
    ('jednorazowa'),
    ('30%-liniowa'),
    ('30%-degresywna'),
    ('kwotowa');

CREATE TABLE "_MetodyAmortyzacjiD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_MetodyAmortyzacjiD" VALUES
    ('#', 'EditableTable', '0'),
    ('Metoda', 'Type', 'string'), ('Metoda', 'Max', '20'),
    ('Metoda', 'PrimaryKey', '1'), ('Metoda', 'Required', '1');

-- The organisation's own vocabularies start empty.

CREATE TABLE "RodzajePrzedmiotow" (
    "Rodzaj" VARCHAR(40) NOT NULL PRIMARY KEY
);

CREATE TABLE "_RodzajePrzedmiotowD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_RodzajePrzedmiotowD" VALUES
    ('#', 'EditableTable', '1'),
    ('Rodzaj', 'Type', 'string'), ('Rodzaj', 'Max', '40'),
    ('Rodzaj', 'PrimaryKey', '1'), ('Rodzaj', 'Required', '1');

-- Departments: the balance reports list the first column.
CREATE TABLE "Wydzialy" (
    "Wydzial" VARCHAR(40) NOT NULL PRIMARY KEY
);

CREATE TABLE "_WydzialyD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_WydzialyD" VALUES
    ('#', 'EditableTable', '1'),
    ('Wydzial', 'Type', 'string'), ('Wydzial', 'Max', '40'),
    ('Wydzial', 'PrimaryKey', '1'), ('Wydzial', 'Required', '1');

-- Cost accounts, read by position: code, name, share in percent. One code may be listed
-- more than once, under different names, to split its items' costs.
CREATE TABLE "KontaKosztow" (
    "Konto"  VARCHAR(20) NOT NULL,
    "Nazwa"  VARCHAR(60) NOT NULL,
    "Udzial" INTEGER NOT NULL CHECK ("Udzial" BETWEEN 0 AND 100),
    PRIMARY KEY ("Konto", "Nazwa")
);

CREATE TABLE "_KontaKosztowD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_KontaKosztowD" VALUES
    ('#', 'EditableTable', '1'),
    ('Konto', 'Type', 'string'), ('Konto', 'Max', '20'),
    ('Konto', 'PrimaryKey', '1'), ('Konto', 'Required', '1'),
    ('Nazwa', 'Type', 'string'), ('Nazwa', 'Max', '60'),
    ('Nazwa', 'PrimaryKey', '1'), ('Nazwa', 'Required', '1'),
    ('Udzial', 'Type', 'integer'), ('Udzial', 'Required', '1'),
    ('Udzial', 'Min', '0'), ('Udzial', 'Max', '100');

CREATE TABLE "Kontrahenci" (
    "Kontrahent" VARCHAR(60) NOT NULL PRIMARY KEY
);

CREATE TABLE "_KontrahenciD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_KontrahenciD" VALUES
    ('#', 'EditableTable', '1'),
    ('Kontrahent', 'Type', 'string'), ('Kontrahent', 'Max', '60'),
    ('Kontrahent', 'PrimaryKey', '1'), ('Kontrahent', 'Required', '1');

CREATE TABLE "Dostawcy" (
    "Dostawca" VARCHAR(60) NOT NULL PRIMARY KEY
);

CREATE TABLE "_DostawcyD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_DostawcyD" VALUES
    ('#', 'EditableTable', '1'),
    ('Dostawca', 'Type', 'string'), ('Dostawca', 'Max', '60'),
    ('Dostawca', 'PrimaryKey', '1'), ('Dostawca', 'Required', '1');

CREATE TABLE "ZrodlaFinansowania" (
    "Zrodlo Finans." VARCHAR(40) NOT NULL PRIMARY KEY
);

CREATE TABLE "_ZrodlaFinansowaniaD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_ZrodlaFinansowaniaD" VALUES
    ('#', 'EditableTable', '1'),
    ('Zrodlo Finans.', 'Type', 'string'), ('Zrodlo Finans.', 'Max', '40'),
    ('Zrodlo Finans.', 'PrimaryKey', '1'), ('Zrodlo Finans.', 'Required', '1');

-- Locations: the first column is the value stored with the item; "Kod" is what place
-- barcodes and the collector carry, the one "L" column of each table.
CREATE TABLE "Budynki" (
    "Budynek" VARCHAR(40) NOT NULL PRIMARY KEY,
    "Kod"     VARCHAR(10) NOT NULL UNIQUE
);

CREATE TABLE "_BudynkiD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_BudynkiD" VALUES
    ('#', 'EditableTable', '1'),
    ('Budynek', 'Type', 'string'), ('Budynek', 'Max', '40'),
    ('Budynek', 'PrimaryKey', '1'), ('Budynek', 'Required', '1'),
    ('Kod', 'Type', 'string'), ('Kod', 'Max', '10'),
    ('Kod', 'Required', '1'), ('Kod', 'Attributes', 'L');

CREATE TABLE "Pomieszczenia" (
    "Pomieszczenie" VARCHAR(40) NOT NULL PRIMARY KEY,
    "Kod"           VARCHAR(10) NOT NULL UNIQUE
);

CREATE TABLE "_PomieszczeniaD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_PomieszczeniaD" VALUES
    ('#', 'EditableTable', '1'),
    ('Pomieszczenie', 'Type', 'string'), ('Pomieszczenie', 'Max', '40'),
    ('Pomieszczenie', 'PrimaryKey', '1'), ('Pomieszczenie', 'Required', '1'),
    ('Kod', 'Type', 'string'), ('Kod', 'Max', '10'),
    ('Kod', 'Required', '1'), ('Kod', 'Attributes', 'L');
