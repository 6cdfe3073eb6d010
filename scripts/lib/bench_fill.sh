# shellcheck shell=bash
# The register and bench_assets filled to a size, for scripts/bench --scale and --latency.
# Needs psql_db and $root.

# A register of n assets, each with three confirmed history versions, its items in the
# buildings B0…B9 and rooms P0…P99 of the lookup tables; every column a balance report groups
# by filled, so that each report kind has rows: nine in ten items fixed assets ("tavelon"), the
# rest in the four other categories, a GUS symbol of every group 0-9 on the items of the two
# categories that carry one, twelve departments of the lookup table and five cost accounts (one
# split in two shares); and bench_assets of n rows for the grids, the export and the import.
fill_scale() {
    local n=$1
    sed "s/generate_series(1, 100000)/generate_series(1, $n)/" "$root/bench/bench_assets.sql" |
        { echo "DROP TABLE IF EXISTS bench_assets;"; cat; } | psql_db -q -f - >/dev/null
    psql_db -q -c 'TRUNCATE "Historia"' -c 'DELETE FROM "Tavelon"' \
        -c 'DELETE FROM "Budynki"' -c 'DELETE FROM "Pomieszczenia"' \
        -c 'DELETE FROM "Wydzialy"' -c 'DELETE FROM "KontaKosztow"' \
        -c "INSERT INTO \"Wydzialy\" SELECT unnest(ARRAY['Zarząd','Administracja','Księgowość',
            'Informatyka','Magazyn','Sprzedaż','Produkcja','Transport','Kadry','Marketing',
            'Serwis','Laboratorium'])" \
        -c "INSERT INTO \"KontaKosztow\" VALUES ('402-01','Amortyzacja - zarząd',100),
            ('402-02','Amortyzacja - administracja',100),('402-03','Amortyzacja - magazyn',100),
            ('402-04','Amortyzacja - sprzedaż',100),('402-05','Amortyzacja - informatyka',60),
            ('402-05','Amortyzacja - serwis',40)" \
        -c "INSERT INTO \"Budynki\" SELECT 'Budynek ' || i, 'B' || i FROM generate_series(0, 9) i" \
        -c "INSERT INTO \"Pomieszczenia\" SELECT 'Pokój ' || i, 'P' || i
            FROM generate_series(0, 99) i" \
        -c "INSERT INTO \"Spisy\" (\"Nazwa\", \"Data rozpoczęcia\") VALUES ('bench', CURRENT_DATE)
            ON CONFLICT DO NOTHING" \
        -c "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\",
                \"Ozn Inwent\",\"Nazwa\",\"Budynek\",\"Pomieszczenie\",\"Status\",
                \"Data Ewidencji\",\"Data Rozp Uzytk\",\"Data Danych\",\"Metoda Naliczania\",
                \"Wartosc Poczatkowa\",\"Stawka\",\"Umorzenie Narast\",\"Metoda Nal. Bil.\",
                \"Wartosc Pocz. Bil.\",\"Stawka Bil.\",\"Umorzenie Narast Bil.\",
                \"Symbol GUS\",\"Wydzial\",\"Konto Kosztow\")
            SELECT i,c.category,'tak','INW/' || i,'Przedmiot ' || i,'Budynek ' || (i % 10),
                'Pokój ' || (i % 100),'nie wyróżniony','2024-12-15','2024-12-15','2024-12-15',
                'liniowa',1000 + i % 9000,10,0,'liniowa',1000 + i % 9000,20,0,
                CASE WHEN c.category IN ('tavelon','wart. niemat. i praw.')
                    THEN (i % 10)::text || ((i / 10) % 10)::text || ((i / 100) % 9 + 1)::text END,
                (ARRAY['Zarząd','Administracja','Księgowość','Informatyka','Magazyn','Sprzedaż',
                    'Produkcja','Transport','Kadry','Marketing','Serwis',
                    'Laboratorium'])[i % 12 + 1],
                '402-0' || (i % 5 + 1)
            FROM generate_series(1, $n) AS i
            CROSS JOIN LATERAL (SELECT CASE i % 50 WHEN 0 THEN 'pozostałe tavelon'
                WHEN 1 THEN 'przedmioty niskocenne' WHEN 2 THEN 'poz. wart. niem. i praw.'
                WHEN 3 THEN 'wart. niemat. i praw.' WHEN 4 THEN 'wart. niemat. i praw.'
                ELSE 'tavelon' END AS category) AS c" \
        -c "INSERT INTO \"Historia\" (\"ID Przedmiotu\",\"Kategoria\",\"Status\",
                \"Wartosc Poczatkowa\",\"Umorzenie Narast\",\"Wartosc Pocz. Bil.\",
                \"Umorzenie Narast Bil.\",\"Data Ost Obliczen\",\"Data Danych\",
                \"Data Modyfikacji\",\"Czas Modyfikacji\",\"Typ Dokumentu\",\"Dane Potwierdzone\")
            SELECT t.\"ID Przedmiotu\",t.\"Kategoria\",t.\"Status\",t.\"Wartosc Poczatkowa\",
                round(t.\"Wartosc Poczatkowa\" * (v - 1) / 100, 2),t.\"Wartosc Pocz. Bil.\",
                round(t.\"Wartosc Pocz. Bil.\" * (v - 1) / 50, 2),
                CASE WHEN v > 1 THEN DATE '2024-12-01' + (v - 1) * INTERVAL '1 month' END,
                DATE '2024-12-15',DATE '2024-12-15' + (v - 1) * 30,TIME '08:00:00','PT','tak'
            FROM \"Tavelon\" t CROSS JOIN generate_series(1, 3) AS v" \
        -c 'VACUUM ANALYZE "Tavelon"' -c 'VACUUM ANALYZE "Historia"' -c CHECKPOINT >/dev/null
}

# The month's run's register: n assets of mixed methods with the balance valuation, registered
# in January 2025, never calculated; the history empty.
fill_depreciation() {
    local n=$1
    psql_db -q -c 'TRUNCATE "Historia"' -c 'DELETE FROM "Tavelon"' -c "
        INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\",
            \"Data Ewidencji\",\"Data Rozp Uzytk\",\"Metoda Naliczania\",\"Wartosc Poczatkowa\",
            \"Stawka\",\"Podstawa Degr\",\"Wspolczynnik Degr\",\"Kwota amortyzacji\",
            \"Umorzenie Narast\",\"Metoda Nal. Bil.\",\"Wartosc Pocz. Bil.\",\"Stawka Bil.\",
            \"Umorzenie Narast Bil.\")
        SELECT i,'tavelon','tak','2025-01-10','2025-01-10',
            (ARRAY['liniowa','degresywna','kwotowa','30%-liniowa','jednorazowa'])[1 + i % 5],
            1000 + i % 9000, 10, 1000 + i % 9000, 2, 25, 0, 'liniowa', 1000 + i % 9000, 20, 0
        FROM generate_series(1, $n) AS i" >/dev/null
}

# The month's run's register as fill_depreciation left it, compact, with a quiet checkpointer:
# before every timed run, ours and the server's, so that no run pays for the ones before it.
reset_depreciation() {
    psql_db -c 'UPDATE "Tavelon" SET "Umorzenie Narast"=0,"Amort Za Miesiac"=NULL,
                    "Umorz Za Miesiac"=NULL,"Data Ost Obliczen"=NULL,"Data Peln Umorz"=NULL,
                    "Umorzenie Narast Bil."=0,"Amort Za Miesiac Bil."=NULL,
                    "Osoba Modyfikujaca"=NULL' \
        -c 'TRUNCATE "Historia"' -c 'VACUUM FULL "Tavelon"' -c 'ANALYZE "Tavelon"' \
        -c CHECKPOINT >/dev/null
}
