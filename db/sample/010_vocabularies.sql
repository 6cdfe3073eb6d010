-- Demonstration data: the vocabularies of a small organisation. Applied by scripts/run to a
-- new database after db/, never by the tests' databases.

-- The asset categories under Polish names, and the accounting form's choice of the other
-- reports. The program compares an item's category with the name shown for its constant, so
-- the list of categories, the document strategy, the report titles and every stored item use
-- these names, while the constants stay behind them for the program.
INSERT INTO "_TRANSLATIONS" VALUES
    ('tavelon', 'Środki trwałe'),
    ('wart. niemat. i praw.', 'Wartości niemat. i prawne'),
    ('pozostałe tavelon', 'Pozostałe środki trwałe'),
    ('poz. wart. niem. i praw.', 'Pozostałe wart. niemat. i pr.'),
    ('przedmioty niskocenne', 'Przedmioty niskocenne'),
    ('inne bilanse', 'Inne zestawienia');

UPDATE "KategorieSrodkow" k SET "Kategoria" = t."Displayed"
FROM "_TRANSLATIONS" t WHERE t."Stored" = k."Kategoria";

UPDATE "StrategiaDokumentow" s SET "Kategoria" = t."Displayed"
FROM "_TRANSLATIONS" t WHERE t."Stored" = s."Kategoria";

INSERT INTO "RodzajePrzedmiotow" VALUES
    ('Budynki i budowle'),
    ('Grunty'),
    ('Sprzęt komputerowy'),
    ('Urządzenia biurowe'),
    ('Urządzenia techniczne'),
    ('Środki transportu'),
    ('Meble'),
    ('Oprogramowanie'),
    ('Prawa majątkowe'),
    ('Wyposażenie');

INSERT INTO "Wydzialy" VALUES
    ('Zarząd'),
    ('Administracja'),
    ('Księgowość'),
    ('Informatyka'),
    ('Magazyn'),
    ('Sprzedaż');

-- The account 402-05 is shared by two departments: its items count once per listing.
INSERT INTO "KontaKosztow" VALUES
    ('402-01', 'Amortyzacja - zarząd', 100),
    ('402-02', 'Amortyzacja - administracja', 100),
    ('402-03', 'Amortyzacja - magazyn', 100),
    ('402-04', 'Amortyzacja - sprzedaż', 100),
    ('402-05', 'Amortyzacja - informatyka', 60),
    ('402-05', 'Amortyzacja - księgowość', 40);

INSERT INTO "Kontrahenci" VALUES
    ('Fundacja Zielony Ogród'),
    ('Centrum Szkoleniowe Wiedza sp. z o.o.'),
    ('Stowarzyszenie Przyjaciół Łąk');

INSERT INTO "Dostawcy" VALUES
    ('Hurtownia Biurowa Ołówek sp. z o.o.'),
    ('Komputery i Sieci s.c.'),
    ('Auto-Serwis Żuraw sp.j.'),
    ('Meblarnia Dębowa sp. z o.o.'),
    ('Przedsiębiorstwo Budowlane Fundament S.A.'),
    ('Instalacje Grzewcze Płomyk');

INSERT INTO "ZrodlaFinansowania" VALUES
    ('Środki własne'),
    ('Kredyt bankowy'),
    ('Dotacja'),
    ('Leasing');

INSERT INTO "Budynki" VALUES
    ('Biurowiec', 'BIU'),
    ('Magazyn centralny', 'MAG'),
    ('Garaż', 'GAR');

INSERT INTO "Pomieszczenia" VALUES
    ('Sekretariat', 'SEK'),
    ('Pokój 101', '101'),
    ('Pokój 102', '102'),
    ('Pokój 201', '201'),
    ('Sala konferencyjna', 'SK'),
    ('Serwerownia', 'SRW'),
    ('Kotłownia', 'KOT'),
    ('Hala magazynowa', 'HAL'),
    ('Plac', 'PLC'),
    ('Stanowisko 1', 'G1');

INSERT INTO "RaportyBilansowe" VALUES
    ('Środki trwałe', 'Środki trwałe'),
    ('Wartości niemat. i prawne', 'Wartości niematerialne i prawne'),
    ('Pozostałe środki trwałe', 'Pozostałe środki trwałe'),
    ('Pozostałe wart. niemat. i pr.', 'Pozostałe wartości niematerialne i prawne'),
    ('Przedmioty niskocenne', 'Przedmioty niskocenne');
