-- Demonstration assets. The register was opened on 2 January 2024: what the organisation
-- held then came in at its opening balance ("bilans otwarcia") with the depreciation
-- charged up to December 2023; later items were bought ("zakup"), taken over from another
-- unit ("przyjęcie") or borrowed from a contractor ("użyczenie od k.").

-- Written as of the days they tell, not of this load: the server's stamp of every write of an
-- asset (db/045_change_record.sql) is off meanwhile.
ALTER TABLE "Tavelon" DISABLE TRIGGER "Tavelon_Stempel";

INSERT INTO "Tavelon" (
    "ID Przedmiotu", "Ozn Inwent", "Nazwa", "Kategoria", "Rodzaj", "Wydzial", "Budynek",
    "Pomieszczenie", "Symbol GUS", "Konto Kosztow", "Zrodlo Finans.", "Dostawca",
    "Wartosc Poczatkowa", "Metoda Naliczania", "Stawka", "Wspolczynnik Degr",
    "Kwota amortyzacji", "Limit Kosztow", "Data Nabycia", "Data Rozp Uzytk", "Typ Operacji",
    "Data Danych")
VALUES
    (1, 'ST-001', 'Budynek biurowy', 'Środki trwałe', 'Budynki i budowle', 'Administracja',
     'Biurowiec', 'Sekretariat', '105', '402-02', 'Kredyt bankowy',
     'Przedsiębiorstwo Budowlane Fundament S.A.', 1850000.00, 'liniowa', 2.50, NULL, NULL,
     NULL, '2015-06-30', '2015-07-01', 'bilans otwarcia', '2024-01-02'),
    (2, 'ST-002', 'Działka gruntu pod biurowcem', 'Środki trwałe', 'Grunty', 'Administracja',
     'Biurowiec', 'Plac', '010', '402-02', 'Środki własne', NULL, 420000.00, 'brak', NULL,
     NULL, NULL, NULL, '2014-03-14', '2014-03-14', 'bilans otwarcia', '2024-01-02'),
    (3, 'ST-003', 'Zestaw komputerowy - jednostka centralna', 'Środki trwałe',
     'Sprzęt komputerowy', 'Księgowość', 'Biurowiec', 'Pokój 101', '491', '402-05',
     'Środki własne', 'Komputery i Sieci s.c.', 4899.00, 'liniowa', 30.00, NULL, NULL, NULL,
     '2022-09-12', '2022-09-12', 'bilans otwarcia', '2024-01-02'),
    -- One set: items that share an inventory number and their depreciation parameters.
    (4, 'ST-003', 'Zestaw komputerowy - monitor', 'Środki trwałe', 'Sprzęt komputerowy',
     'Księgowość', 'Biurowiec', 'Pokój 101', '491', '402-05', 'Środki własne',
     'Komputery i Sieci s.c.', 3601.00, 'liniowa', 30.00, NULL, NULL, NULL, '2022-09-12',
     '2022-09-12', 'bilans otwarcia', '2024-01-02'),
    (5, 'ST-005', 'Drukarka laserowa sieciowa', 'Środki trwałe', 'Urządzenia biurowe',
     'Administracja', 'Biurowiec', 'Sekretariat', '491', '402-02', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 3990.00, 'liniowa', 30.00, NULL, NULL, NULL,
     '2019-02-20', '2019-02-20', 'bilans otwarcia', '2024-01-02'),
    (6, 'ST-006', 'Kserokopiarka wielofunkcyjna', 'Środki trwałe', 'Urządzenia biurowe',
     'Administracja', 'Biurowiec', 'Sekretariat', '487', '402-02', 'Leasing',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 18450.00, 'liniowa', 14.00, NULL, NULL, NULL,
     '2021-05-10', '2021-05-10', 'bilans otwarcia', '2024-01-02'),
    (7, 'ST-007', 'Samochód osobowy', 'Środki trwałe', 'Środki transportu', 'Zarząd', 'Garaż',
     'Stanowisko 1', '741', '402-01', 'Leasing', 'Auto-Serwis Żuraw sp.j.', 164000.00,
     'liniowa', 20.00, NULL, NULL, 150000.00, '2022-03-01', '2022-03-01', 'bilans otwarcia',
     '2024-01-02'),
    (8, 'ST-008', 'Samochód dostawczy', 'Środki trwałe', 'Środki transportu', 'Magazyn', 'Garaż',
     'Stanowisko 1', '742', '402-03', 'Kredyt bankowy', 'Auto-Serwis Żuraw sp.j.',
     98500.00, '30%-liniowa', 20.00, NULL, NULL, NULL, '2023-04-18', '2023-04-18',
     'bilans otwarcia', '2024-01-02'),
    (9, 'ST-009', 'Klimatyzator ścienny', 'Środki trwałe', 'Urządzenia techniczne',
     'Administracja', 'Biurowiec', 'Sala konferencyjna', '446', '402-02', 'Środki własne',
     'Instalacje Grzewcze Płomyk', 8200.00, 'liniowa', 18.00, NULL, NULL, NULL, '2020-06-15',
     '2020-06-15', 'bilans otwarcia', '2024-01-02'),
    (10, 'ST-010', 'Centrala telefoniczna', 'Środki trwałe', 'Urządzenia techniczne',
     'Informatyka', 'Biurowiec', 'Serwerownia', '628', '402-05', 'Środki własne',
     'Komputery i Sieci s.c.', 12300.00, 'liniowa', 18.00, NULL, NULL, NULL, '2018-11-05',
     '2018-11-05', 'bilans otwarcia', '2024-01-02'),
    (11, 'ST-011', 'Wózek widłowy', 'Środki trwałe', 'Środki transportu', 'Magazyn',
     'Magazyn centralny', 'Hala magazynowa', '526', '402-03', 'Dotacja',
     'Auto-Serwis Żuraw sp.j.', 36000.00, 'kwotowa', NULL, NULL, 600.00, NULL, '2021-08-02',
     '2021-08-02', 'bilans otwarcia', '2024-01-02'),
    (12, 'ST-012', 'Regały magazynowe', 'Środki trwałe', 'Wyposażenie', 'Magazyn',
     'Magazyn centralny', 'Hala magazynowa', '806', '402-03', 'Środki własne',
     'Meblarnia Dębowa sp. z o.o.', 15600.00, 'liniowa', 14.00, NULL, NULL, NULL,
     '2019-10-01', '2019-10-01', 'bilans otwarcia', '2024-01-02'),
    (13, 'ST-013', 'Zestaw mebli do sali konferencyjnej', 'Środki trwałe', 'Meble',
     'Administracja', 'Biurowiec', 'Sala konferencyjna', '803', '402-02', 'Środki własne',
     'Meblarnia Dębowa sp. z o.o.', 11250.00, 'liniowa', 20.00, NULL, NULL, NULL,
     '2020-01-20', '2020-01-20', 'bilans otwarcia', '2024-01-02'),
    (14, 'ST-014', 'Agregat prądotwórczy', 'Środki trwałe', 'Urządzenia techniczne', 'Magazyn',
     'Magazyn centralny', 'Plac', '343', '402-03', 'Środki własne',
     'Instalacje Grzewcze Płomyk', 21400.00, 'liniowa', 14.00, NULL, NULL, NULL,
     '2021-11-23', '2021-11-23', 'bilans otwarcia', '2024-01-02'),
    (15, 'ST-015', 'Serwer plików', 'Środki trwałe', 'Sprzęt komputerowy', 'Informatyka',
     'Biurowiec', 'Serwerownia', '491', '402-05', 'Dotacja', 'Komputery i Sieci s.c.',
     27800.00, 'degresywna', 30.00, 2.00, NULL, NULL, '2024-01-22', '2024-01-22', 'zakup',
     '2024-01-22'),
    (16, 'ST-016', 'Projektor multimedialny', 'Środki trwałe', 'Urządzenia biurowe', 'Sprzedaż',
     'Biurowiec', 'Sala konferencyjna', '669', '402-04', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 6150.00, 'degresywna', 20.00, 2.00, NULL, NULL,
     '2024-02-07', '2024-02-07', 'zakup', '2024-02-07'),
    (17, 'ST-017', 'Kocioł gazowy kondensacyjny', 'Środki trwałe', 'Urządzenia techniczne',
     'Administracja', 'Biurowiec', 'Kotłownia', '443', '402-02', 'Dotacja',
     'Instalacje Grzewcze Płomyk', 32900.00, 'liniowa', 10.00, NULL, NULL, NULL,
     '2024-03-04', '2024-03-04', 'przyjęcie', '2024-03-04'),
    (18, 'ST-018', 'Sieć komputerowa budynku', 'Środki trwałe', 'Sprzęt komputerowy',
     'Informatyka', 'Biurowiec', 'Serwerownia', '629', '402-05', 'Środki własne',
     'Komputery i Sieci s.c.', 14760.00, 'liniowa', 10.00, NULL, NULL, NULL, '2024-04-15',
     '2024-04-15', 'zakup', '2024-04-15'),
    (19, 'WNiP-001', 'Licencja programu księgowego', 'Wartości niemat. i prawne',
     'Oprogramowanie', 'Księgowość', 'Biurowiec', 'Pokój 101', '000', '402-05',
     'Środki własne', 'Komputery i Sieci s.c.', 24600.00, 'liniowa', 50.00, NULL, NULL,
     NULL, '2022-12-01', '2022-12-01', 'bilans otwarcia', '2024-01-02'),
    (20, 'WNiP-002', 'Licencje systemu operacyjnego (10 stanowisk)',
     'Wartości niemat. i prawne', 'Oprogramowanie', 'Informatyka', 'Biurowiec', 'Serwerownia',
     '000', '402-05', 'Środki własne', 'Komputery i Sieci s.c.', 9840.00, 'liniowa', 50.00,
     NULL, NULL, NULL, '2024-01-22', '2024-01-22', 'zakup', '2024-01-22'),
    (21, 'WNiP-003', 'Serwis internetowy firmy', 'Wartości niemat. i prawne', 'Oprogramowanie',
     'Sprzedaż', 'Biurowiec', 'Pokój 201', '000', '402-04', 'Środki własne', NULL,
     18000.00, 'kwotowa', NULL, NULL, 500.00, NULL, '2023-05-31', '2023-06-01',
     'bilans otwarcia', '2024-01-02'),
    (22, 'WNiP-004', 'Autorskie prawa majątkowe do znaku graficznego',
     'Wartości niemat. i prawne', 'Prawa majątkowe', 'Zarząd', 'Biurowiec', 'Pokój 201', '000',
     '402-01', 'Środki własne', NULL, 12000.00, 'liniowa', 20.00, NULL, NULL, NULL,
     '2021-01-11', '2021-01-11', 'bilans otwarcia', '2024-01-02'),
    (23, 'WNiP-005', 'Oprogramowanie magazynowe', 'Wartości niemat. i prawne',
     'Oprogramowanie', 'Magazyn', 'Magazyn centralny', 'Hala magazynowa', '000', '402-03',
     'Dotacja', 'Komputery i Sieci s.c.', 15990.00, 'liniowa', 50.00, NULL, NULL, NULL,
     '2024-05-20', '2024-05-20', 'zakup', '2024-05-20'),
    (24, 'PST-001', 'Niszczarka dokumentów', 'Pozostałe środki trwałe', 'Urządzenia biurowe',
     'Księgowość', 'Biurowiec', 'Pokój 101', NULL, '402-05', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 1890.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2022-04-04', '2022-04-04', 'bilans otwarcia', '2024-01-02'),
    (25, 'PST-002', 'Ekspres ciśnieniowy', 'Pozostałe środki trwałe', 'Wyposażenie', 'Zarząd',
     'Biurowiec', 'Sekretariat', NULL, '402-01', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 2350.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2024-02-12', '2024-02-12', 'zakup', '2024-02-12'),
    (26, 'PST-003', 'Lodówka', 'Pozostałe środki trwałe', 'Wyposażenie', 'Administracja',
     'Biurowiec', 'Sekretariat', NULL, '402-02', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 1599.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2023-07-19', '2023-07-19', 'bilans otwarcia', '2024-01-02'),
    (27, 'PST-004', 'Odkurzacz przemysłowy', 'Pozostałe środki trwałe', 'Urządzenia techniczne',
     'Magazyn', 'Magazyn centralny', 'Hala magazynowa', NULL, '402-03', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 2790.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2024-03-25', '2024-03-25', 'zakup', '2024-03-25'),
    (28, 'PST-005', 'Telewizor do sali konferencyjnej', 'Pozostałe środki trwałe',
     'Urządzenia biurowe', 'Sprzedaż', 'Biurowiec', 'Sala konferencyjna', NULL, '402-04',
     'Środki własne', 'Komputery i Sieci s.c.', 3299.00, 'jednorazowa', NULL, NULL, NULL,
     NULL, '2024-03-04', '2024-03-04', 'przyjęcie', '2024-03-04'),
    (29, 'PST-006', 'Ekran projekcyjny elektryczny', 'Pozostałe środki trwałe',
     'Urządzenia biurowe', 'Sprzedaż', 'Biurowiec', 'Sala konferencyjna', NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'użyczenie od k.', '2024-04-02'),
    (30, 'PWNiP-001', 'Program antywirusowy - licencja roczna',
     'Pozostałe wart. niemat. i pr.', 'Oprogramowanie', 'Informatyka', 'Biurowiec',
     'Serwerownia', NULL, '402-05', 'Środki własne', 'Komputery i Sieci s.c.', 1450.00,
     'jednorazowa', NULL, NULL, NULL, NULL, '2024-01-22', '2024-01-22', 'zakup',
     '2024-01-22'),
    (31, 'PWNiP-002', 'Licencja na kroje pisma', 'Pozostałe wart. niemat. i pr.',
     'Prawa majątkowe', 'Sprzedaż', 'Biurowiec', 'Pokój 201', NULL, '402-04',
     'Środki własne', NULL, 980.00, 'jednorazowa', NULL, NULL, NULL, NULL, '2023-02-08',
     '2023-02-08', 'bilans otwarcia', '2024-01-02'),
    (32, 'PWNiP-003', 'Szablony dokumentów firmowych', 'Pozostałe wart. niemat. i pr.',
     'Prawa majątkowe', 'Administracja', 'Biurowiec', 'Sekretariat', NULL, '402-02',
     'Środki własne', NULL, 2200.00, 'jednorazowa', NULL, NULL, NULL, NULL, '2024-05-06',
     '2024-05-06', 'zakup', '2024-05-06'),
    (33, 'N-001', 'Krzesło obrotowe', 'Przedmioty niskocenne', 'Meble', 'Księgowość',
     'Biurowiec', 'Pokój 101', NULL, '402-05', 'Środki własne',
     'Meblarnia Dębowa sp. z o.o.', 689.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2023-09-11', '2023-09-11', 'bilans otwarcia', '2024-01-02'),
    (34, 'N-002', 'Biurko z nadstawką', 'Przedmioty niskocenne', 'Meble', 'Księgowość',
     'Biurowiec', 'Pokój 102', NULL, '402-05', 'Środki własne',
     'Meblarnia Dębowa sp. z o.o.', 1240.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2023-09-11', '2023-09-11', 'bilans otwarcia', '2024-01-02'),
    (35, 'N-003', 'Szafa aktowa zamykana', 'Przedmioty niskocenne', 'Meble',
     'Administracja', 'Biurowiec', 'Sekretariat', NULL, '402-02', 'Środki własne',
     'Meblarnia Dębowa sp. z o.o.', 1150.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2024-02-12', '2024-02-12', 'zakup', '2024-02-12'),
    (36, 'N-004', 'Telefon komórkowy', 'Przedmioty niskocenne', 'Sprzęt komputerowy',
     'Sprzedaż', 'Biurowiec', 'Pokój 201', NULL, '402-04', 'Środki własne',
     'Komputery i Sieci s.c.', 1399.00, 'jednorazowa', NULL, NULL, NULL, NULL, '2024-04-15',
     '2024-04-15', 'zakup', '2024-04-15'),
    (37, 'N-005', 'Czajnik elektryczny', 'Przedmioty niskocenne', 'Wyposażenie', 'Zarząd',
     'Biurowiec', 'Sekretariat', NULL, '402-01', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 149.99, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2022-10-03', '2022-10-03', 'bilans otwarcia', '2024-01-02'),
    (38, 'N-006', 'Lampa biurkowa', 'Przedmioty niskocenne', 'Wyposażenie', 'Księgowość',
     'Biurowiec', 'Pokój 102', NULL, '402-05', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 189.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2024-02-12', '2024-02-12', 'zakup', '2024-02-12'),
    (39, 'N-007', 'Tablica suchościeralna', 'Przedmioty niskocenne', 'Wyposażenie',
     'Sprzedaż', 'Biurowiec', 'Sala konferencyjna', NULL, '402-04', 'Środki własne',
     'Hurtownia Biurowa Ołówek sp. z o.o.', 459.00, 'jednorazowa', NULL, NULL, NULL, NULL,
     '2024-05-06', '2024-05-06', 'zakup', '2024-05-06'),
    (40, 'N-008', 'Wiertarko-wkrętarka', 'Przedmioty niskocenne', 'Urządzenia techniczne',
     'Magazyn', 'Magazyn centralny', 'Hala magazynowa', NULL, '402-03', 'Środki własne',
     NULL, 529.00, 'jednorazowa', NULL, NULL, NULL, NULL, '2024-03-04', '2024-03-04',
     'przyjęcie', '2024-03-04');

-- The borrowed item belongs to the contractor: no values, no depreciation, no document.
UPDATE "Tavelon" SET
    "Uzyczenie" = 'użyczony od k.',
    "Kontrahent" = 'Centrum Szkoleniowe Wiedza sp. z o.o.'
WHERE "Typ Operacji" = 'użyczenie od k.';

-- What every adding operation writes.
UPDATE "Tavelon" SET
    "Data Ewidencji" = "Data Nabycia",
    "Status" = 'nie wyróżniony',
    "Data Wprowadzenia" = "Data Danych",
    "Data Modyfikacji" = "Data Danych",
    "Czas Modyfikacji" = TIME '08:00:00' + "ID Przedmiotu" * INTERVAL '3 minutes',
    "Osoba Modyfikujaca" = 'Administrator',
    "Zrodlo Danych" = 'Administrator',
    "Dane Potwierdzone" = 'tak';

-- The balance valuation follows the tax valuation.
UPDATE "Tavelon" SET
    "Wartosc Pocz. Bil." = "Wartosc Poczatkowa",
    "Metoda Nal. Bil." = "Metoda Naliczania",
    "Stawka Bil." = "Stawka",
    "Wspolcz. Degr Bil." = "Wspolczynnik Degr",
    "Kwota amortyzacji bil." = "Kwota amortyzacji",
    "Podstawa Degr" = CASE WHEN "Metoda Naliczania" = 'degresywna'
                           THEN "Wartosc Poczatkowa" END,
    "Podstawa Degr Bil." = CASE WHEN "Metoda Naliczania" = 'degresywna'
                                THEN "Wartosc Poczatkowa" END;

-- One-off depreciation takes the whole value in the month of first use.
UPDATE "Tavelon" SET
    "Umorzenie Narast" = "Wartosc Poczatkowa",
    "Umorzenie Narast Bil." = "Wartosc Poczatkowa",
    "Data Peln Umorz" = "Data Rozp Uzytk"
WHERE "Metoda Naliczania" = 'jednorazowa';

-- Opening balance: depreciation charged monthly from the month after first use up to
-- December 2023 (30 % of the value at once for "30%-liniowa"), never above the value; the
-- month's amounts are December's.
UPDATE "Tavelon" t SET
    "Amort Za Miesiac" = m.accumulated - m.before,
    "Umorz Za Miesiac" = m.accumulated - m.before,
    "Amort Za Miesiac Bil." = m.accumulated - m.before,
    "Umorzenie Narast" = m.accumulated,
    "Umorzenie Narast Bil." = m.accumulated,
    "Data Ost Obliczen" = DATE '2023-12-01',
    "Data Peln Umorz" = CASE WHEN m.accumulated = t."Wartosc Poczatkowa"
                             THEN DATE '2023-12-01' END
FROM (
    SELECT s."ID Przedmiotu",
           LEAST(s."Wartosc Poczatkowa", s.initial + s.monthly * s.months) AS accumulated,
           LEAST(s."Wartosc Poczatkowa",
                 s.initial + s.monthly * GREATEST(s.months - 1, 0)) AS before
    FROM (
        SELECT "ID Przedmiotu", "Wartosc Poczatkowa",
               CASE WHEN "Metoda Naliczania" = 'kwotowa' THEN "Kwota amortyzacji"
                    ELSE ROUND("Wartosc Poczatkowa" * "Stawka" / 1200, 2) END AS monthly,
               CASE WHEN "Metoda Naliczania" = '30%-liniowa'
                    THEN ROUND("Wartosc Poczatkowa" * 0.3, 2) ELSE 0 END AS initial,
               (2023 - EXTRACT(YEAR FROM "Data Rozp Uzytk")) * 12
                   + 12 - EXTRACT(MONTH FROM "Data Rozp Uzytk") AS months
        FROM "Tavelon"
        WHERE "Typ Operacji" = 'bilans otwarcia'
          AND "Metoda Naliczania" IN ('liniowa', '30%-liniowa', 'kwotowa')
    ) s
) m
WHERE t."ID Przedmiotu" = m."ID Przedmiotu";

-- Documents as the category's strategy gives them, numbered from 1 in each type and year.
UPDATE "Tavelon" t SET "Typ Dokumentu" = s."Typ Dokumentu"
FROM "StrategiaDokumentow" s
WHERE s."Kategoria" = t."Kategoria" AND s."Typ Operacji" = t."Typ Operacji";

UPDATE "Tavelon" t SET "Nr Dokumentu" = n.number
FROM (
    SELECT "ID Przedmiotu",
           ROW_NUMBER() OVER (PARTITION BY "Typ Dokumentu", EXTRACT(YEAR FROM "Data Danych")
                              ORDER BY "Data Danych", "ID Przedmiotu") AS number
    FROM "Tavelon"
    WHERE "Typ Dokumentu" IS NOT NULL
) n
WHERE t."ID Przedmiotu" = n."ID Przedmiotu";

-- The first version of every item.
INSERT INTO "Historia" SELECT * FROM "Tavelon";

ALTER TABLE "Tavelon" ENABLE TRIGGER "Tavelon_Stempel";
