-- The asset register: "Tavelon" holds the current version of every asset, "Historia" every
-- version ever written, copied by INSERT INTO "Historia" SELECT * FROM "Tavelon" WHERE ….
--
-- The order of the columns is fixed: the history copy, import (fields map in column order)
-- and the location code (parts in column order) depend on it. It is the order of the shared
-- column names (platform/schema_names.h), with "Nazwa" after "Ozn Inwent", the two location
-- columns after "Wydzial", the two source columns after "Konto Kosztow" and "Limit Kosztow"
-- after "Kwota amortyzacji". A new column goes to the end of both tables.
--
-- Amounts are NUMERIC(15,2), rates NUMERIC(5,2), coefficients NUMERIC(4,2): exact to the
-- grosz, read by both programs as currency. Keys are entered, never generated.

CREATE TABLE "Tavelon" (
    "ID Przedmiotu"          INTEGER NOT NULL PRIMARY KEY,
    "Ozn Inwent"             VARCHAR(30),
    "Nazwa"                  VARCHAR(100),
    "Kategoria"              VARCHAR(30) NOT NULL,
    "Rodzaj"                 VARCHAR(40),
    "Wydzial"                VARCHAR(40),
    "Budynek"                VARCHAR(40),
    "Pomieszczenie"          VARCHAR(40),
    "Symbol GUS"             VARCHAR(10),
    "Konto Kosztow"          VARCHAR(20),
    "Zrodlo Finans."         VARCHAR(40),
    "Dostawca"               VARCHAR(60),
    "Wartosc Poczatkowa"     NUMERIC(15,2),
    "Metoda Naliczania"      VARCHAR(20),
    "Stawka"                 NUMERIC(5,2),
    "Podstawa Degr"          NUMERIC(15,2),
    "Wspolczynnik Degr"      NUMERIC(4,2),
    "Kwota amortyzacji"      NUMERIC(15,2),
    "Limit Kosztow"          NUMERIC(15,2),
    "Wartosc Pocz. Bil."     NUMERIC(15,2),
    "Metoda Nal. Bil."       VARCHAR(20),
    "Stawka Bil."            NUMERIC(5,2),
    "Podstawa Degr Bil."     NUMERIC(15,2),
    "Wspolcz. Degr Bil."     NUMERIC(4,2),
    "Kwota amortyzacji bil." NUMERIC(15,2),
    "Data Ewidencji"         DATE,
    "Data Rozp Uzytk"        DATE,
    "Data Nabycia"           DATE,
    "Data Peln Umorz"        DATE,
    "Amort Za Miesiac"       NUMERIC(15,2),
    "Umorz Za Miesiac"       NUMERIC(15,2),
    "Umorzenie Narast"       NUMERIC(15,2),
    "Data Ost Obliczen"      DATE,
    "Amort Za Miesiac Bil."  NUMERIC(15,2),
    "Umorzenie Narast Bil."  NUMERIC(15,2),
    "Uzyczenie"              VARCHAR(20),
    "Kontrahent"             VARCHAR(60),
    -- A null status would drop the item out of every balance report.
    "Status"                 VARCHAR(30) NOT NULL DEFAULT 'nie wyróżniony',
    "Data Wprowadzenia"      DATE,
    "Data Modyfikacji"       DATE,
    "Czas Modyfikacji"       TIME(0),
    "Typ Operacji"           VARCHAR(30),
    "Typ Dokumentu"          VARCHAR(10),
    "Nr Dokumentu"           INTEGER,
    "Osoba Modyfikujaca"     VARCHAR(64),
    "Zrodlo Danych"          VARCHAR(64),
    "Data Danych"            DATE,
    "Dane Potwierdzone"      VARCHAR(3)
);

-- A grid brought up to date after an operation looks for the rows changed since it read them.
CREATE INDEX "Tavelon_Zmiana" ON "Tavelon" ("Data Modyfikacji", "Czas Modyfikacji");

-- The same columns, in the same order and of the same types; no key, since one asset has
-- many versions and a confirmation repeats its operation's document.
CREATE TABLE "Historia" (LIKE "Tavelon");

CREATE INDEX "Historia_ID_Przedmiotu" ON "Historia" ("ID Przedmiotu");
-- Document numbering looks for the highest number of a type in a year.
CREATE INDEX "Historia_Dokument" ON "Historia" ("Typ Dokumentu", "Data Danych");

-- Column descriptions. Attribute letters: K the item code (collector and scanner key),
-- S and N further fields of the collector's item record, U the field the collector sends
-- back, L the location columns, E the columns that the change of properties offers.
CREATE TABLE "_TavelonD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_TavelonD" VALUES
    ('#', 'HistoryTable', 'Historia'),
    ('#', 'EditableTable', '1'),
    ('ID Przedmiotu', 'Type', 'integer'), ('ID Przedmiotu', 'PrimaryKey', '1'),
    ('ID Przedmiotu', 'Required', '1'), ('ID Przedmiotu', 'Attributes', 'K'),
    ('Ozn Inwent', 'Type', 'string'), ('Ozn Inwent', 'Max', '30'),
    ('Ozn Inwent', 'Attributes', 'S'),
    ('Nazwa', 'Type', 'string'), ('Nazwa', 'Max', '100'), ('Nazwa', 'Attributes', 'NE'),
    ('Kategoria', 'Type', 'string'), ('Kategoria', 'Max', '30'),
    ('Kategoria', 'Required', '1'), ('Kategoria', 'LookupTable', 'KategorieSrodkow'),
    ('Rodzaj', 'Type', 'string'), ('Rodzaj', 'Max', '40'),
    ('Rodzaj', 'LookupTable', 'RodzajePrzedmiotow'), ('Rodzaj', 'Attributes', 'E'),
    ('Wydzial', 'Type', 'string'), ('Wydzial', 'Max', '40'),
    ('Wydzial', 'LookupTable', 'Wydzialy'), ('Wydzial', 'Attributes', 'E'),
    ('Budynek', 'Type', 'string'), ('Budynek', 'Max', '40'),
    ('Budynek', 'LookupTable', 'Budynki'), ('Budynek', 'Attributes', 'L'),
    ('Pomieszczenie', 'Type', 'string'), ('Pomieszczenie', 'Max', '40'),
    ('Pomieszczenie', 'LookupTable', 'Pomieszczenia'), ('Pomieszczenie', 'Attributes', 'L'),
    ('Symbol GUS', 'Type', 'string'), ('Symbol GUS', 'Max', '10'),
    ('Symbol GUS', 'CondEnblField', 'Kategoria'),
    ('Symbol GUS', 'CondEnblVal', 'tavelon,wart. niemat. i praw.'),
    ('Symbol GUS', 'ChooseDllFile', 'libtavelon_ui.so'),
    ('Symbol GUS', 'ChooseDllFunc', 'gus_dialog'),
    ('Konto Kosztow', 'Type', 'string'), ('Konto Kosztow', 'Max', '20'),
    ('Konto Kosztow', 'LookupTable', 'KontaKosztow'), ('Konto Kosztow', 'Attributes', 'E'),
    ('Zrodlo Finans.', 'Type', 'string'), ('Zrodlo Finans.', 'Max', '40'),
    ('Zrodlo Finans.', 'LookupTable', 'ZrodlaFinansowania'),
    ('Zrodlo Finans.', 'Attributes', 'E'),
    ('Dostawca', 'Type', 'string'), ('Dostawca', 'Max', '60'),
    ('Dostawca', 'LookupTable', 'Dostawcy'), ('Dostawca', 'Attributes', 'E'),
    ('Wartosc Poczatkowa', 'Type', 'currency'), ('Wartosc Poczatkowa', 'Required', '1'),
    ('Wartosc Poczatkowa', 'Min', '0'),
    ('Metoda Naliczania', 'Type', 'string'), ('Metoda Naliczania', 'Max', '20'),
    ('Metoda Naliczania', 'LookupTable', 'MetodyAmortyzacji'),
    ('Stawka', 'Type', 'currency'), ('Stawka', 'Min', '0'), ('Stawka', 'Max', '100'),
    ('Stawka', 'ChooseDllFile', 'libtavelon_ui.so'), ('Stawka', 'ChooseDllFunc', 'gus_dialog'),
    ('Podstawa Degr', 'Type', 'currency'), ('Podstawa Degr', 'Calculated', '1'),
    ('Wspolczynnik Degr', 'Type', 'currency'), ('Wspolczynnik Degr', 'Min', '0'),
    ('Wspolczynnik Degr', 'Max', '3'),
    ('Kwota amortyzacji', 'Type', 'currency'),
    ('Limit Kosztow', 'Type', 'currency'),
    ('Wartosc Pocz. Bil.', 'Type', 'currency'), ('Wartosc Pocz. Bil.', 'Required', '1'),
    ('Wartosc Pocz. Bil.', 'Min', '0'),
    ('Metoda Nal. Bil.', 'Type', 'string'), ('Metoda Nal. Bil.', 'Max', '20'),
    ('Metoda Nal. Bil.', 'LookupTable', 'MetodyAmortyzacji'),
    ('Stawka Bil.', 'Type', 'currency'), ('Stawka Bil.', 'Min', '0'),
    ('Stawka Bil.', 'Max', '100'),
    ('Podstawa Degr Bil.', 'Type', 'currency'), ('Podstawa Degr Bil.', 'Calculated', '1'),
    ('Wspolcz. Degr Bil.', 'Type', 'currency'), ('Wspolcz. Degr Bil.', 'Min', '0'),
    ('Wspolcz. Degr Bil.', 'Max', '3'),
    ('Kwota amortyzacji bil.', 'Type', 'currency'),
    ('Data Ewidencji', 'Type', 'date'),
    ('Data Rozp Uzytk', 'Type', 'date'),
    ('Data Nabycia', 'Type', 'date'),
    ('Data Peln Umorz', 'Type', 'date'),
    ('Amort Za Miesiac', 'Type', 'currency'), ('Amort Za Miesiac', 'Calculated', '1'),
    ('Umorz Za Miesiac', 'Type', 'currency'), ('Umorz Za Miesiac', 'Calculated', '1'),
    ('Umorzenie Narast', 'Type', 'currency'), ('Umorzenie Narast', 'Calculated', '1'),
    ('Umorzenie Narast', 'CondEnblField', 'Kategoria'),
    ('Umorzenie Narast', 'CondEnblVal', 'tavelon,wart. niemat. i praw.'),
    ('Data Ost Obliczen', 'Type', 'date'), ('Data Ost Obliczen', 'Calculated', '1'),
    ('Amort Za Miesiac Bil.', 'Type', 'currency'),
    ('Amort Za Miesiac Bil.', 'Calculated', '1'),
    ('Umorzenie Narast Bil.', 'Type', 'currency'),
    ('Umorzenie Narast Bil.', 'Calculated', '1'),
    ('Uzyczenie', 'Type', 'string'), ('Uzyczenie', 'Max', '20'),
    ('Kontrahent', 'Type', 'string'), ('Kontrahent', 'Max', '60'),
    ('Kontrahent', 'LookupTable', 'Kontrahenci'),
    ('Status', 'Type', 'string'), ('Status', 'Max', '30'),
    ('Data Wprowadzenia', 'Type', 'date'),
    ('Data Modyfikacji', 'Type', 'date'),
    ('Czas Modyfikacji', 'Type', 'time'),
    ('Typ Operacji', 'Type', 'string'), ('Typ Operacji', 'Max', '30'),
    ('Typ Dokumentu', 'Type', 'string'), ('Typ Dokumentu', 'Max', '10'),
    ('Nr Dokumentu', 'Type', 'integer'),
    ('Osoba Modyfikujaca', 'Type', 'string'), ('Osoba Modyfikujaca', 'Max', '64'),
    ('Zrodlo Danych', 'Type', 'string'), ('Zrodlo Danych', 'Max', '64'),
    ('Data Danych', 'Type', 'date'), ('Data Danych', 'Required', '1'),
    ('Dane Potwierdzone', 'Type', 'string'), ('Dane Potwierdzone', 'Max', '3'),
    ('Dane Potwierdzone', 'Attributes', 'U');

-- The history is described as the register is, but names no history of its own: the
-- readers would follow the chain.
CREATE TABLE "_HistoriaD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_HistoriaD"
    SELECT * FROM "_TavelonD" WHERE NOT ("Section" = '#' AND "Key" = 'HistoryTable');

-- A balance report's rows come in the order of the inventory numbers, read through a cursor.
CREATE INDEX "Tavelon_Ozn_Inwent" ON "Tavelon" ("Ozn Inwent", "ID Przedmiotu");
