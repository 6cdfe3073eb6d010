-- An open stocktake counted by two committees. Each committee chooses its collector
-- password itself: none is stored here.

INSERT INTO "Spisy" VALUES
    ('Inwentaryzacja roczna 2024', DATE '2024-12-02', TIME '08:00:00', NULL, NULL);

INSERT INTO "Komisje" VALUES
    ('Inwentaryzacja roczna 2024', 'Komisja nr 1 - Biurowiec', NULL,
     'Anna Kowalska,Piotr Wiśniewski,Jolanta Łęcka'),
    ('Inwentaryzacja roczna 2024', 'Komisja nr 2 - Magazyn i garaż', NULL,
     'Tomasz Zieliński,Katarzyna Wójcik');
